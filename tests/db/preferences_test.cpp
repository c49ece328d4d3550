// The document's preferences: set, replaced, removed by null, read back as one object.
#include <gtest/gtest.h>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

class PreferencesTest : public StoreTest {
protected:
    // The base SetUp runs first, since unlock_directly works on the store it prepares.
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }
};

TEST_F(PreferencesTest, SetReplaceAndRemoveByNull) {
    EXPECT_EQ(call("get_preferences").json, "{}");
    EXPECT_EQ(call("set_preference", R"({"key":"sort","value":"pinyin"})").json, "null");
    EXPECT_EQ(call("set_preference", R"({"key":"a\"b","value":"一"})").json, "null");
    // The keys come back in sorted order, not in the order they were set: a"b was stored after
    // sort yet is listed before it. The quote inside the key has to survive both the parsing and
    // the writing of the JSON.
    EXPECT_EQ(call("get_preferences").json, R"({"a\"b":"一","sort":"pinyin"})");
    EXPECT_EQ(call("set_preference", R"({"key":"sort","value":"default"})").json, "null");
    EXPECT_EQ(call("set_preference", R"({"key":"a\"b","value":null})").json, "null");
    // A missing value is taken like null, and removing a key that was never stored still succeeds.
    EXPECT_EQ(call("set_preference", R"({"key":"missing"})").json, "null");
    EXPECT_EQ(call("get_preferences").json, R"({"sort":"default"})");
}

TEST_F(PreferencesTest, BadKeysAndValuesAreRefusedAndChangeNothing) {
    // The long cases are one character above 64 for the key and one above 4096 for the value.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"key":"","value":"x"})", "偏好设置的名称无效"},
        {R"({"key":")" + std::string(65, 'k') + R"(","value":"x"})", "偏好设置的名称无效"},
        {R"({"key":"k","value":")" + std::string(4097, 'v') + R"("})", "偏好设置的值太长"},
        {R"({"key":"k","value":5})",
         "invalid args `value` for command `set_preference`: invalid type: integer `5`, expected a string"},
    };
    for (const auto& [args, text] : cases) EXPECT_EQ(err("set_preference", args), text) << args;
    // The table was empty before the loop, so a count of 0 shows that none of the refused calls
    // wrote a row.
    EXPECT_EQ(count("preferences"), 0);
}

}  // namespace
}  // namespace kinloom::testing

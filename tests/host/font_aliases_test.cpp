/*
 * Checks the fontconfig file that maps the document's font families to the faces chosen for this
 * machine. The first test looks only at the generated text and its XML escaping. The fixture then
 * writes that text to a temporary file, loads it into a private fontconfig configuration and runs
 * real matches against it. Its results depend on the installed fonts, so those tests are skipped
 * when no font roles can be resolved.
 */
#include "font_aliases.hpp"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kinloom::host {
namespace {

TEST(FontAliasesConfig, EscapesTheBasePathAndTheFaces) {
    // The inputs together hold all five characters that XML reserves. The last check makes sure
    // the raw spelling does not appear alongside the escaped one.
    std::string text = font_aliases_config("/etc/a&b<c>/fonts.conf", {"Sans \"A\" & B", "黑体<'x'>"});
    EXPECT_NE(text.find("<include ignore_missing=\"yes\">/etc/a&amp;b&lt;c&gt;/fonts.conf</include>"),
              std::string::npos);
    EXPECT_NE(text.find("<string>Sans &quot;A&quot; &amp; B</string>"), std::string::npos);
    EXPECT_NE(text.find("<string>黑体&lt;&apos;x&apos;&gt;</string>"), std::string::npos);
    EXPECT_EQ(text.find("Sans \"A\""), std::string::npos);
}

// The file loaded by fontconfig itself, as the web process will load it.
class FontAliasesOnThisMachine : public ::testing::Test {
protected:
    void SetUp() override {
        auto roles = resolve_font_roles();
        // Skipping returns from SetUp, but TearDown still runs, which is why it checks for a null
        // config and an empty path.
        if (!roles) GTEST_SKIP() << "no fonts installed";
        roles_ = *roles;
        // With a null argument this gives the path of the default configuration file, which the
        // generated text includes. The string belongs to the caller and is freed once the text has
        // been built from it.
        FcChar8* base = FcConfigFilename(nullptr);
        ASSERT_NE(base, nullptr);
        std::string text = font_aliases_config(reinterpret_cast<const char*>(base), roles_);
        FcStrFree(base);

        char path[] = "/tmp/kinloom-fonts-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // Stored as soon as the file exists, so TearDown removes it even if a later assertion ends
        // SetUp early.
        path_ = path;
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);

        config_ = FcConfigCreate();
        ASSERT_TRUE(FcConfigParseAndLoad(config_, reinterpret_cast<const FcChar8*>(path_.c_str()), FcTrue));
        // Parsing only reads the rules. The set of fonts to match against must be built before
        // FcFontMatch can use this config.
        ASSERT_TRUE(FcConfigBuildFonts(config_));
    }
    void TearDown() override {
        if (config_) FcConfigDestroy(config_);
        if (!path_.empty()) std::remove(path_.c_str());
    }

    // The configured family list and the matched family, for one request.
    std::pair<std::vector<std::string>, std::string> resolve(const char* family, int weight) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pattern, FC_WEIGHT, weight);
        // The order matters: the config's rules are applied first, then fontconfig's defaults fill
        // what is still unset, and only then can the pattern be matched. Substitution edits the
        // pattern itself, so the family list read next is the list after aliasing.
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        std::vector<std::string> families;
        FcChar8* name = nullptr;
        // The names point into the pattern, so they are copied before it is destroyed.
        for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            families.emplace_back(reinterpret_cast<const char*>(name));
        FcResult result;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        std::string matched;
        if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            matched = reinterpret_cast<const char*>(name);
        // FcFontMatch returns a new pattern that the caller owns, separate from the request.
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        return {families, matched};
    }

    FontRoles roles_;
    std::string path_;
    FcConfig* config_ = nullptr;
};

TEST_F(FontAliasesOnThisMachine, TheDocumentsFamiliesMatchTheirRoleAtEveryWeight) {
    struct Case {
        const char* family;
        bool chinese;
    };
    const Case cases[] = {{"-apple-system", false}, {"BlinkMacSystemFont", false}, {"SF Pro Text", false},
                          {"Segoe UI", false},      {"PingFang SC", true},         {"Microsoft YaHei", true}};
    for (const auto& c : cases) {
        for (int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_MEDIUM, FC_WEIGHT_SEMIBOLD, FC_WEIGHT_BOLD}) {
            const std::string& face = c.chinese ? roles_.chinese : roles_.interface;
            auto [families, matched] = resolve(c.family, weight);
            // WebKit keeps a font only when the match is the first family configured.
            EXPECT_EQ(families, std::vector<std::string>{face}) << c.family << " @" << weight;
            EXPECT_EQ(matched, face) << c.family << " @" << weight;
        }
    }
}

// A family the file does not alias must still pass through the user's own rules. More than one
// family in the list shows that the included configuration took effect, and an unknown name stays
// first with fallbacks after it.
TEST_F(FontAliasesOnThisMachine, EveryOtherFamilyKeepsTheUsersSetup) {
    auto [families, matched] = resolve("sans-serif", FC_WEIGHT_REGULAR);
    EXPECT_GT(families.size(), 1u);
    EXPECT_EQ(matched, roles_.interface);
    auto [unknown, fallback] = resolve("No Such Family", FC_WEIGHT_REGULAR);
    EXPECT_EQ(unknown.front(), "No Such Family");
    EXPECT_GT(unknown.size(), 1u);
}

}  // namespace
}  // namespace kinloom::host

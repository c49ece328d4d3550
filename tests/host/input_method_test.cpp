#include "input_method.hpp"

#include <gtest/gtest.h>

namespace kinloom::host {
namespace {

TEST(XimServerName, IsTheNameAfterAtIm) {
    EXPECT_EQ(xim_server_name("@im=fcitx"), "fcitx");
    EXPECT_EQ(xim_server_name("@im=ibus@lang=zh"), "ibus");
    EXPECT_EQ(xim_server_name(""), "");
    EXPECT_EQ(xim_server_name("@im="), "");
}

TEST(UseSimpleInputMethod, OnlyWhereXimWouldBeUsedWithoutAServer) {
    struct Case {
        InputMethodScene scene;
        bool simple;
    };
    const Case cases[] = {
        // A Chinese desktop with no ibus or fcitx: GTK would take XIM, nobody answers.
        {{.locale = "zh_CN.UTF-8"}, true},
        {{.gtk_im_module = "xim", .locale = "C.UTF-8"}, true},
        {{.locale = "ja_JP.UTF-8"}, true},
        // A server is running: XIM works.
        {{.locale = "zh_CN.UTF-8", .xmodifiers = "@im=fcitx", .xim_server_running = true}, false},
        {{.gtk_im_module = "xim", .xmodifiers = "@im=fcitx", .xim_server_running = true}, false},
        // Another method is installed or asked for: GTK does not use XIM.
        {{.locale = "zh_CN.UTF-8", .other_module_installed = true}, false},
        {{.gtk_im_module = "ibus", .locale = "zh_CN.UTF-8"}, false},
        // Other languages do not default to XIM.
        {{.locale = "en_US.UTF-8"}, false},
        {{.locale = "zhx"}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(use_simple_input_method(c.scene), c.simple)
            << c.scene.gtk_im_module << " / " << c.scene.locale << " / " << c.scene.xmodifiers;
}

}  // namespace
}  // namespace kinloom::host

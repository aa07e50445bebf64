// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/links.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/desktop/test_support.h"

namespace tinta::desktop {
namespace {

namespace fs = std::filesystem;

TEST(DesktopLink, AStoreLinkWithoutAnAppForItOpensTheListingsWebPage) {
    struct Case {
        const char* url;
        bool marketHandled;
        const char* opened;
    };
    const Case cases[] = {
        {"market://details?id=app.tinta.pro", false, "https://play.google.com/store/apps/details?id=app.tinta.pro"},
        {"market://details?id=app.tinta.pro", true, "market://details?id=app.tinta.pro"},
        // What an id could hold beyond a package name's letters stays inside the one link.
        {"market://details?id=a b;$(x)'\"", false, "https://play.google.com/store/apps/details?id=a%20b%3B%24%28x%29%27%22"},
        {"https://example.org/page", false, "https://example.org/page"},
        {"market://search?q=tinta", false, "market://search?q=tinta"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        auto handled = [&](const std::string& scheme) {
            asked.push_back(scheme);
            return c.marketHandled;
        };
        EXPECT_EQ(linkForDesktop(c.url, handled), c.opened) << c.url;
        if (std::string(c.url).starts_with("market://details"))
            EXPECT_EQ(asked, std::vector<std::string>{"market"}) << c.url;
    }
}

// The desktop's own answer: an app whose entry takes the scheme and is its default.
TEST(DesktopLink, AnAppMadeTheDefaultForASchemeTakesIt) {
    testing::TempDir dir;
    const fs::path data = dir.path() / "data", config = dir.path() / "config";
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    std::ofstream(data / "applications/store-test.desktop")
        << "[Desktop Entry]\nType=Application\nName=Store\nExec=true %u\nMimeType=x-scheme-handler/tintatest;\n";
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/tintatest=store-test.desktop\n";
    // Before GIO is first asked: it reads these folders once.
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir.path() / "none").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (dir.path() / "none").c_str(), 1);
    EXPECT_TRUE(schemeHasHandler("tintatest"));
    EXPECT_FALSE(schemeHasHandler("tintatest-nobody"));
}

}  // namespace
}  // namespace tinta::desktop

// SPDX-License-Identifier: GPL-3.0-or-later
// The generators give the start's filters a region that just holds what they draw, since
// librsvg's filters cost as much as their region. A region cut too tight clips a shadow or a
// glow: each of those drawings must come out as under a region with room to spare.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/art.h"
#include "engine/renderer/vector_raster.h"

namespace tinta {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The same drawing with the region of filter `id` made far larger than any canvas.
std::string withWideRegion(const std::string& svg, const std::string& id) {
    const std::regex tag("<filter id=\"" + id + "\"[^>]*>");
    static const std::regex region(R"(\s(filterUnits|x|y|width|height)="[^"]*")");
    std::string out;
    auto last = svg.cbegin();
    int found = 0;
    for (std::sregex_iterator it(svg.begin(), svg.end(), tag), end; it != end; ++it, ++found) {
        out.append(last, svg.cbegin() + it->position());
        std::string t = std::regex_replace(it->str(), region, "");
        t.insert(7, R"( filterUnits="userSpaceOnUse" x="-100000" y="-100000" width="200000" height="200000")");
        out += t;
        last = svg.cbegin() + it->position() + it->length();
    }
    out.append(last, svg.cend());
    EXPECT_EQ(found, 1) << "filter " << id;
    return out;
}

TEST(ArtFilterRegions, CutNothingThatTheirFiltersDraw) {
    const struct {
        const char* file;
        const char* filter;
    } cases[] = {
        {"art/menu/tile-adjust.svg", "knobShadow"},  {"art/menu/tile-adjust.svg", "handleShadow"},
        {"art/menu/tile-color.svg", "chip"},         {"art/menu/tile-effects.svg", "streakB"},
        {"art/menu/tile-magazine.svg", "page"},      {"art/menu/tile-artistic.svg", "pencilShadow"},
        {"art/menu/tile-frames.svg", "print"},       {"ads/banner.svg", "lift"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " #" + c.filter);
        const std::string text = readText(fs::path(TINTA_ASSET_DIR) / c.file);
        auto art = Art::fromSvg(text, c.file);
        auto wide = Art::fromSvg(withWideRegion(text, c.filter), c.file);
        ASSERT_TRUE(art.ok() && wide.ok());
        // The headless window's scale, the default window's, and a large one.
        for (double s : {409.0 / 720, 0.75, 1.5}) {
            int pw = int(std::ceil(art.value()->width() * s)), ph = int(std::ceil(art.value()->height() * s));
            auto a = rasteriseArt(*art.value(), s, s, pw, ph);
            auto b = rasteriseArt(*wide.value(), s, s, pw, ph);
            ASSERT_TRUE(a && b);
            int differing = 0;
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x) differing += a->pixel(x, y) != b->pixel(x, y);
            EXPECT_EQ(differing, 0) << "pixels differ at scale " << s;
        }
    }
}

}  // namespace
}  // namespace tinta

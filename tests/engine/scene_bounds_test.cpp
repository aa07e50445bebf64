// SPDX-License-Identifier: GPL-3.0-or-later
// Every number a scene or preset file gives is held to what the renderer can draw in a frame:
// beyond it the load stops with an error naming the file and the place, before any value is
// cast or drawn.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/library.h"
#include "engine/text_field.h"

namespace tinta {
namespace {

// A scene whose symbol "s" has one child with `keys` (JSON object members, no braces).
std::string child(const std::string& keys) { return R"({"symbols": {"s": {"children": [{)" + keys + "}]}}}"; }
// The keys follow the type inside the only filter of the only child, so a fault in them is
// reported under symbols.s.children[0].filters[0]. The bracket added here closes the filter list;
// child closes the rest.
std::string blur(const std::string& keys) { return child(R"("filters": [{"type": "blur", )" + keys + "}]"); }

// One refused input: the full scene text and the whole error message, which is compared for
// equality and not by a part of it.
struct OutOfRange {
    std::string json;
    std::string message;
};

TEST(SceneBounds, NumbersBeyondTheirRangeAreErrorsNamingThePlace) {
    // The file name in the message is the label handed to loadSceneText; nothing called
    // preset.json is read from disk. The preset case at the end has another place and spells its
    // message out.
    const std::string at = "preset.json: symbols.s.children[0]";
    // Two cases lie inside the range and still fail by a rule of their own: a quality of 1.5 is
    // not whole, and a font size of 0 is not positive. The matrix index counts all 20 numbers from
    // zero, so the third number of the third row is 2 * 5 + 2 = 12.
    const OutOfRange cases[] = {
        // Passes: a million overflowed the blur's reach, two thousand ran for ever, 3e9 was
        // refused only through an out-of-range cast.
        {blur(R"("quality": 1000000)"), at + ".filters[0].quality: expected a number from 0 to 4, found 1000000"},
        {blur(R"("quality": 2000)"), at + ".filters[0].quality: expected a number from 0 to 4, found 2000"},
        {blur(R"("quality": 3e9)"), at + ".filters[0].quality: expected a number from 0 to 4, found 3000000000"},
        {blur(R"("quality": 5)"), at + ".filters[0].quality: expected a number from 0 to 4, found 5"},
        {blur(R"("quality": -1)"), at + ".filters[0].quality: expected a number from 0 to 4, found -1"},
        {blur(R"("quality": 1.5)"), at + ".filters[0].quality: expected a whole number of passes, found 1.5"},
        {blur(R"("x": 1e9)"), at + ".filters[0].x: expected a number from 0 to 256, found 1000000000"},
        {blur(R"("y": 256.5)"), at + ".filters[0].y: expected a number from 0 to 256, found 256.5"},
        {child(R"("scale": 1e9)"), at + ".scale: expected a number from -100 to 100, found 1000000000"},
        {child(R"("scaleX": -101)"), at + ".scaleX: expected a number from -100 to 100, found -101"},
        {child(R"("scaleY": 1e308)"), at + ".scaleY: expected a number from -100 to 100, found 1e+308"},
        {child(R"("x": 1e300)"), at + ".x: expected a number from -100000 to 100000, found 1e+300"},
        {child(R"("y": -100001)"), at + ".y: expected a number from -100000 to 100000, found -100001"},
        {child(R"("rotation": 1e20)"), at + ".rotation: expected a number from -3600 to 3600, found 1e+20"},
        {child(R"("alpha": -0.5)"), at + ".alpha: expected a number from 0 to 100, found -0.5"},
        {child(R"("alpha": 1000)"), at + ".alpha: expected a number from 0 to 100, found 1000"},
        {child(R"("kind": "rect", "width": 1e12)"), at + ".width: expected a number from 0 to 32768, found 1000000000000"},
        {child(R"("kind": "rect", "height": -1)"), at + ".height: expected a number from 0 to 32768, found -1"},
        {child(R"("kind": "rect", "radius": 40000)"), at + ".radius: expected a number from 0 to 32768, found 40000"},
        {child(R"("kind": "rect", "strokeWidth": 1e6)"), at + ".strokeWidth: expected a number from 0 to 1024, found 1000000"},
        {child(R"("kind": "text", "font": {"size": 1e6})"), at + ".font.size: expected a number from 0 to 1024, found 1000000"},
        {child(R"("kind": "text", "font": {"size": 0})"), at + ".font.size: a font size must be positive"},
        {child(R"("filters": [{"type": "colorMatrix", "matrix": [1,0,0,0,0, 0,1,0,0,0, 0,0,1e39,0,0, 0,0,0,1,0]}])"),
         at + ".filters[0].matrix[12]: expected a number from -10000 to 10000, found 1e+39"},
        // Presets go through the same filters.
        {R"({"presets": [{"id": "Z1", "filters": [{"type": "blur", "quality": 99}]}]})",
         "preset.json: presets[0].filters[0].quality: expected a number from 0 to 4, found 99"},
    };
    for (const OutOfRange& c : cases) {
        SCOPED_TRACE(c.json);
        // A new library for each case, so that no result depends on what an earlier load left in
        // it.
        SceneLibrary lib;
        auto r = lib.loadSceneText(c.json, "preset.json", ".");
        // This must stop the test, because the next line reads the error, which a successful load
        // does not have. The trace above shows which scene was at fault.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, c.message);
        // A refused file must not leave its symbol defined. In the preset case this holds anyway,
        // as that text has no symbols.
        EXPECT_EQ(lib.symbol("s"), nullptr);
    }
}

// The ends of every range load, with the value as given.
TEST(SceneBounds, TheEndsOfEachRangeLoadAsGiven) {
    // One load holds both ends of several ranges, which shows that the limits themselves are
    // allowed: x is -100000 while y is 100000, and the two rotations are 3600 and -3600.
    SceneLibrary lib;
    auto r = lib.loadSceneText(R"({"symbols": {"s": {"children": [
        {"name": "a", "x": -100000, "y": 100000, "scale": -100, "rotation": 3600, "alpha": 100,
         "filters": [{"type": "blur", "x": 256, "y": 0, "quality": 4}, {"type": "blur", "x": 0.5, "quality": 0}]},
        {"name": "b", "kind": "rect", "width": 32768, "height": 0, "radius": 32768, "strokeWidth": 1024, "scaleY": 100},
        {"name": "c", "kind": "text", "font": {"size": 1024}, "alpha": 0, "rotation": -3600}
    ]}}})",
                               "edges.json", ".");
    ASSERT_TRUE(r.ok()) << r.error().message;
    auto s = lib.instantiate("s");
    ASSERT_TRUE(s);
    Node* a = s->find("a");
    ASSERT_TRUE(a);
    // Exact comparison is right here: these are whole numbers that a double holds exactly, and a
    // clamped or rescaled value would differ.
    EXPECT_EQ(a->x(), -100000);
    // The scene gives only "scale", so the horizontal scale must have been taken from it.
    EXPECT_EQ(a->scaleX(), -100);
    EXPECT_EQ(a->alpha(), 100);
    // The count is asserted first, since both filters are then reached by index.
    ASSERT_EQ(a->filters().size(), 2u);
    const auto& first = std::get<BlurFilter>(a->filters()[0]);
    EXPECT_EQ(first.blurX, 256);
    EXPECT_EQ(first.quality, 4);
    // Zero passes is a value in its own right and must not be replaced by a default.
    EXPECT_EQ(std::get<BlurFilter>(a->filters()[1]).quality, 0);
    Node* b = s->find("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->scaleY(), 100);
    // The cast gives null if the node was built as another kind, and the assertion stops the test
    // before the style is read.
    auto* c = dynamic_cast<TextField*>(s->find("c"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->style().size, 1024);
}

}  // namespace
}  // namespace tinta

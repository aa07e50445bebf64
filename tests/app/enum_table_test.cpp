// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "common/enum_table.h"
#include "common/gallery_flow_rows.h"

namespace tinta::app {
namespace {

// A table built as ARCHITECTURE.md's "add a screen" says a screen's flow row is added: a value
// before Count, a function making its row, an entry in the enum's order.
enum class SketchRowId { Menu, Sparkle, Count };
struct SketchRow {
    std::string searchButton;
};
SketchRow menuRow() { return {"btnMenu"}; }
SketchRow sparkleRow() { return {"btnSearchS"}; }

using Entry = EnumRow<SketchRowId, SketchRow>;
constexpr std::array kSketchRows = {Entry{SketchRowId::Menu, "Menu", menuRow}, Entry{SketchRowId::Sparkle, "Sparkle", sparkleRow}};
static_assert(coversEnum(kSketchRows));

// What the static_assert refuses: the new screen's entry forgotten, put before another, or an
// entry without its row or its name.
static_assert(!coversEnum(std::array{Entry{SketchRowId::Menu, "Menu", menuRow}}));
static_assert(!coversEnum(std::array{Entry{SketchRowId::Sparkle, "Sparkle", sparkleRow}, Entry{SketchRowId::Menu, "Menu", menuRow}}));
static_assert(!coversEnum(std::array{Entry{SketchRowId::Menu, "Menu", menuRow}, Entry{SketchRowId::Menu, "Menu", menuRow}}));
static_assert(!coversEnum(std::array{Entry{SketchRowId::Menu, "Menu", menuRow}, Entry{SketchRowId::Sparkle, "Sparkle", nullptr}}));
static_assert(!coversEnum(std::array{Entry{SketchRowId::Menu, "Menu", menuRow}, Entry{SketchRowId::Sparkle, nullptr, sparkleRow}}));

TEST(EnumTable, TheRowAppendedLastIsFoundByItsId) {
    const auto rows = makeRows(kSketchRows);
    EXPECT_EQ(rows[size_t(SketchRowId::Sparkle)].searchButton, "btnSearchS");
    EXPECT_EQ(rows[size_t(SketchRowId::Menu)].searchButton, "btnMenu");
}

TEST(EnumTable, EveryFlowRowIsItsScreensOwn) {
    // The last row of the app's table is the square slot's, not a neighbour's or a default.
    EXPECT_EQ(galleryFlowRow(FlowRowId::SlotSquare).holders.at(0).boxHeight, 1024);
    EXPECT_EQ(galleryFlowRow(FlowRowId::Slot).holders.at(0).boxHeight, 2000);
    EXPECT_EQ(galleryFlowRow(FlowRowId::ManualAdjust).searchButton, "btnSearch");
    EXPECT_STREQ(flowRowName(FlowRowId::SlotSquare), "SlotSquare");
}

}  // namespace
}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/preset_clips.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/app_context.h"

namespace tinta::app {

namespace {

// The clip's table, read once: one row per state from 2 to the last, in order.
std::vector<PresetState> readStates(const SceneLibrary& library, const std::string& symbol) {
    const Table* t = &needTable(library, symbol);
    // State 1 has no row, so a table for 22 states must have exactly 21. state(n) indexes with n -
    // 2 and no bounds check, and this count is what keeps n = 22, index 20, inside the vector.
    if (t->size() != size_t(PresetClip::kStates - 1))
        failBadTable(symbol, std::to_string(t->size()) + " rows for states 2 to " + std::to_string(PresetClip::kStates));
    int state = needColumn(*t, "state"), blend = needColumn(*t, "blend"), opacity = needColumn(*t, "opacity"),
        quality = needColumn(*t, "quality"), bx = needColumn(*t, "blurX"), by = needColumn(*t, "blurY"),
        top = needColumn(*t, "topFilters"), bottom = needColumn(*t, "bottomFilters");
    std::vector<PresetState> states;
    // Row r must describe state r + 2: row 0 is state 2 and row 20 is state 22.
    for (size_t r = 0; r < t->size(); ++r) {
        // Empty when the name is not a known blend mode; the check below must come before the
        // dereference in push_back.
        std::optional<BlendMode> mode = parseBlendMode(t->text(r, blend));
        // The whole cell is compared, so the filter order counts: blur first, then the matrix, as
        // enterState() builds the list.
        bool pencil = t->text(r, top) == "blur colorMatrix";
        // The rows are generated in state order and the pencil rows are the only ones that
        // filter the bottom layer; anything else is a fault of the table, not a look.
        if (t->integer(r, state) != int(r) + 2 || !mode || (!pencil && t->text(r, top) != "blur") ||
            t->text(r, bottom) != (pencil ? "colorMatrix" : "keep"))
            failBadTable(symbol, "rows[" + std::to_string(r) + "] is not a state of the clip");
        states.push_back({*mode, t->number(r, opacity), BlurFilter{t->number(r, bx), t->number(r, by), t->integer(r, quality)},
                          pencil});
    }
    return states;
}

}  // namespace

PresetClip::PresetClip(Node& node, AppContext& ctx) : Controller(node), clip_(nodeAs<Clip>(node)), ctx_(ctx) {}

void PresetClip::setup() {
    if (clip_.numStates() != kStates) failMissingNode(node(), "state " + std::to_string(kStates), "clip state");
    CONTENEDORL3_ = &need("CONTENEDORL3");
    CONTENEDORL4_ = &need("CONTENEDORL4");
    // Filled before the state scripts are set, because enterState() takes its row from here.
    states_ = readStates(ctx_.library, node().symbol());
    keep(clip_.setStateScript(1, [this] { setupState(); }));
    // n is captured by value so that each script keeps its own state number after the loop moves
    // on.
    for (int n = 2; n <= kStates; ++n) keep(clip_.setStateScript(n, [this, n] { enterState(n); }));
}

void PresetClip::setupState() {
    clip_.gotoAndStop(1);
    SATURA = BRILLO = CONTRASTE = HUE = 0;
    myBlur = BlurFilter{};
    colorFilter = ColorAdjustment{};
    mMatrix = {};
}

void PresetClip::enterState(int n) {
    const PresetState& s = state(n);
    CONTENEDORL4_->setBlendMode(s.blend);
    if (s.opacity != 0) CONTENEDORL4_->setAlpha(s.opacity);
    myBlur = s.blur;
    // A blur-only state stops here, which is the table's "keep": the bottom layer's filters and
    // the colour fields are not touched.
    if (!s.pencil) {
        CONTENEDORL4_->setFilters({myBlur});
        return;
    }
    BRILLO = kPencilBrillo;
    CONTRASTE = kPencilContraste;
    SATURA = kPencilSatura;
    HUE = kPencilHue;
    colorFilter.setSaturation(SATURA);
    colorFilter.setBrightness(BRILLO);
    colorFilter.setContrast(CONTRASTE);
    colorFilter.setHue(HUE);
    // Read only after all four setters, so that one matrix carries the whole adjustment to both
    // layers.
    mMatrix = colorFilter.matrix();
    mColorMatrix = ColorMatrixFilter{mMatrix};
    CONTENEDORL4_->setFilters({myBlur, mColorMatrix});
    CONTENEDORL3_->setFilters({mColorMatrix});
}

}  // namespace tinta::app

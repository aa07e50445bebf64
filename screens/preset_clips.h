// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/blend_mode.h"
#include "engine/clip.h"
#include "engine/filters.h"
#include "engine/node.h"
#include "screens/color_adjustment.h"

namespace tinta::app {

struct AppContext;

// One state of a preset clip, as its table row gives it.
struct PresetState {
    BlendMode blend = BlendMode::Normal;  // of the top layer
    double opacity = 0;                   // the top layer's multiplier; 0 leaves it as it was
    BlurFilter blur;                      // quality, width x, width y
    bool pencil = false;                  // the grey colour matrix after the blur, and on the bottom layer
};

// A 22-state clip that holds the photo twice, the bottom layer CONTENEDORL3 and the top layer
// CONTENEDORL4 over it, and gives it a look by the top layer's blend mode, opacity and filters
// and, in the pencil states, a colour matrix on both layers. A state only sets those
// properties: the look is composited whenever the clip is drawn, so a state change does no
// pixel work and a photo loaded later shows the current look at once. State 1, the set-up,
// runs once when the clip is made; every later state reads its row of the clip's table (a
// table of the scene files named like the clip's symbol).
class PresetClip : public Controller {
public:
    static constexpr int kStates = 22;
    // The pencil states' colour adjustment.
    static constexpr double kPencilSatura = -100, kPencilBrillo = -10, kPencilContraste = 10, kPencilHue = 0;

    PresetClip(Node& node, AppContext& ctx);
    void setup() override;

    Clip& clip() const { return clip_; }
    Node& bottomLayer() const { return *CONTENEDORL3_; }
    Node& topLayer() const { return *CONTENEDORL4_; }
    // State n's row (2..kStates), as read from the table.
    const PresetState& state(int n) const { return states_[size_t(n - 2)]; }

    // The clip's fields.
    double SATURA = 0, BRILLO = 0, CONTRASTE = 0, HUE = 0;
    BlurFilter myBlur;
    ColorAdjustment colorFilter;
    ColorAdjustment::Matrix mMatrix{};
    ColorMatrixFilter mColorMatrix;

private:
    void setupState();
    void enterState(int n);

    Clip& clip_;
    AppContext& ctx_;
    Node* CONTENEDORL3_ = nullptr;
    Node* CONTENEDORL4_ = nullptr;
    std::vector<PresetState> states_;
};

// The magazine screen's looks.
class NUEVOFM : public PresetClip {
public:
    using PresetClip::PresetClip;
};

// The artistic screen's pencil sketch.
class MC_CENTRADO_PENCILSKETCH2 : public PresetClip {
public:
    using PresetClip::PresetClip;
};

}  // namespace tinta::app

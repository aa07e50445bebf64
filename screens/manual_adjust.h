// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cmath>
#include <memory>

#include "common/gallery_flow.h"
#include "engine/filters.h"
#include "engine/text_field.h"
#include "screens/barra_nueva.h"
#include "screens/color_adjustment.h"
#include "common/app_context.h"

namespace tinta::app {

// The manual-adjust screen, hosted by AppRoot in its state "ajustemanual": four barraNueva
// sliders for the context's SATURA, BRILLO, CONTRASTE and HUE (they live across visits),
// polled every tick and applied to the photo node `container` as one colour matrix; resets;
// the gallery flow without suffix.
class ManualAdjust : public Controller {
public:
    static constexpr double kCentre = 425;  // knob position of the value 0
    static constexpr double kSpan = 850;    // knob travel of the full range

    ManualAdjust(Node& view, AppContext& ctx);
    ~ManualAdjust() override;
    // The screen's set-up, in its order.
    void setup() override;

    // Knob position to value: (pos - 425) / 850 * 100 * 2, rounded up to a whole number.
    static int sliderValue(double knobX);

    void onEnterFrame(Event&);
    void adjustColors();
    void freset1(Event&);
    void freset2(Event&);
    void freset3(Event&);
    void freset4(Event&);
    void fb8(Event&);
    void fretorno1(Event&);
    void quitarSalvo3(Event&);

    GalleryFlow& flow() const { return *flow_; }
    barraNueva& slider(int i) const { return *sliders_[i]; }
    const ColorAdjustment::Matrix& matrix() const { return mMatrix; }

private:
    void resetSlider(int i);
    void centreAll();

    AppContext& ctx_;
    AdjustValues& values_;
    ColorAdjustment colorFilter;
    ColorAdjustment::Matrix mMatrix{};
    ColorMatrixFilter mColorMatrix;
    std::array<barraNueva*, 4> sliders_{};
    std::array<TextField*, 4> readouts_{};  // the value beside each slider's name, if the art has one
    // The values read from the knobs at the last tick: while no knob moves, a tick has nothing to do.
    std::array<double, 4> polled_{NAN, NAN, NAN, NAN};
    std::unique_ptr<GalleryFlow> flow_;
};

}  // namespace tinta::app

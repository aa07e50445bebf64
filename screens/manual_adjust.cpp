// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/manual_adjust.h"

#include <cmath>
#include <string>

#include "common/gallery_flow_rows.h"

namespace tinta::app {
namespace {

// The context's value of each slider, in slider order.
constexpr double AdjustValues::*kValues[4] = {&AdjustValues::SATURA, &AdjustValues::BRILLO, &AdjustValues::CONTRASTE,
                                              &AdjustValues::HUE};

}  // namespace

int ManualAdjust::sliderValue(double knobX) {
    // The order of operations is part of the mapping: it decides where each value starts.
    return int(std::ceil((knobX - kCentre) / kSpan * 100 * 2));
}

ManualAdjust::ManualAdjust(Node& view, AppContext& ctx) : Controller(view), ctx_(ctx), values_(ctx.adjust) {}

ManualAdjust::~ManualAdjust() = default;

void ManualAdjust::setup() {
    Node& view = node();
    for (int i = 0; i < 4; ++i) {
        std::string name = "mySlider" + std::to_string(i + 1);
        sliders_[i] = needIn(view, name).controllerAs<barraNueva>();
        if (!sliders_[i]) failMissingNode(view, name, "a barraNueva slider");
        readouts_[i] = view.find<TextField>("value" + std::to_string(i + 1));
    }
    flow_ = std::make_unique<GalleryFlow>(ctx_, view, galleryFlowRow(FlowRowId::ManualAdjust));

    // 1. A fresh adjustment and an empty matrix.
    colorFilter = ColorAdjustment{};
    mMatrix = {};
    // 2. The per-tick update; keyed, so it can never run twice per tick.
    keep(view.on(EventType::Tick, this, &ManualAdjust::onEnterFrame));
    // 3. Controls.
    flow_->wireButtons();
    struct Wiring {
        const char* button;
        EventType trigger;
        void (ManualAdjust::*handler)(Event&);
    };
    static constexpr Wiring kControls[] = {
        {"b_reset1", EventType::Tap, &ManualAdjust::freset1},
        {"b_reset2", EventType::Tap, &ManualAdjust::freset2},
        {"b_reset3", EventType::Tap, &ManualAdjust::freset3},
        {"b_reset4", EventType::Press, &ManualAdjust::freset4},  // acts at the touch
        {"b8", EventType::Tap, &ManualAdjust::fb8},
        {"b_retorno", EventType::Tap, &ManualAdjust::fretorno1},
    };
    for (const Wiring& w : kControls) keep(needIn(view, w.button).on(w.trigger, this, w.handler));
    // 4. Nothing sets the alignment back: it holds for the rest of the run.
    ctx_.device.system().setStageAlign(device::StageAlign::TopLeft);
    // 5., 6., 7.
    flow_->makePhotoNode();
    flow_->init();
    if (Node* badge = flow_->badge()) keep(badge->on(EventType::Tap, this, &ManualAdjust::quitarSalvo3));
}

void ManualAdjust::onEnterFrame(Event&) {
    std::array<double, 4> now;
    for (int i = 0; i < 4; ++i) now[i] = sliderValue(sliders_[i]->knob().x());
    for (int i = 0; i < 4; ++i) values_.*kValues[i] = now[i];
    if (now == polled_) return;  // the values, the photo's matrix and the readouts are as they were
    polled_ = now;
    adjustColors();
    for (int i = 0; i < 4; ++i) {
        if (!readouts_[i]) continue;
        int v = int(values_.*kValues[i]);
        readouts_[i]->setText(v > 0 ? "+" + std::to_string(v) : std::to_string(v));
    }
}

void ManualAdjust::adjustColors() {
    colorFilter.setSaturation(values_.SATURA);
    colorFilter.setBrightness(values_.BRILLO);
    colorFilter.setContrast(values_.CONTRASTE);
    colorFilter.setHue(values_.HUE);
    mMatrix = colorFilter.matrix();
    mColorMatrix = ColorMatrixFilter{mMatrix};
    // Replacing the list in one step ends where "remove every filter, then add the new one"
    // does, and an unchanged list costs the renderer nothing on the ticks where no knob moved.
    flow_->photoNode().setFilters({mColorMatrix});
}

void ManualAdjust::resetSlider(int i) {
    flow_->photoNode().clearFilters();
    values_.*kValues[i] = 0;
    sliders_[i]->knob().setX(kCentre);
    adjustColors();
}

void ManualAdjust::centreAll() {
    for (int i = 0; i < 4; ++i) {
        values_.*kValues[i] = 0;
        sliders_[i]->knob().setX(kCentre);
    }
}

void ManualAdjust::freset1(Event&) { resetSlider(0); }
void ManualAdjust::freset2(Event&) { resetSlider(1); }
void ManualAdjust::freset3(Event&) { resetSlider(2); }
void ManualAdjust::freset4(Event&) { resetSlider(3); }

// No apply of its own: the next tick brings the neutral matrix.
void ManualAdjust::fb8(Event&) { centreAll(); }

void ManualAdjust::fretorno1(Event&) {
    flow_->photoNode().clearFilters();
    centreAll();
    adjustColors();
    ctx_.navigator.showMainMenu();  // destroys this screen: nothing may follow
}

void ManualAdjust::quitarSalvo3(Event&) { flow_->quitarSalvo(); }

}  // namespace tinta::app

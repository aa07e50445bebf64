// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/barra_nueva.h"

#include "engine/stage.h"

namespace tinta::app {

barraNueva::barraNueva(Node& node) : Controller(node) {}

void barraNueva::setup() {
    knob_ = &need("sliderKnob");
    track_ = &need("sliderTrack");
    knobWidth = knob_->displayedWidth();
    trackWidth = track_->displayedWidth();
    trackX = track_->x();
    // The knob's own width is taken off the travel: a track 200 wide with a knob 20 wide leaves
    // 180, starting at trackX.
    boundWidth = trackWidth - knobWidth;
    boundsRect = Rect{trackX, 0, boundWidth, 0};
    keep(knob_->on(EventType::Press, this, &barraNueva::startDragging));
    keep(knob_->on(EventType::Release, this, &barraNueva::stopDragging));
    // Leaving the knob ends the drag just as a release does.
    keep(knob_->on(EventType::PointerOut, this, &barraNueva::stopDragging));
}

void barraNueva::startDragging(Event&) {
    // A slider that is on no stage ignores the press.
    if (Stage* stage = node().stage()) stage->startDrag(knob_, boundsRect);
}

// Ends only this knob's drag: leaving another slider's knob must not stop it.
void barraNueva::stopDragging(Event&) {
    Stage* stage = node().stage();
    if (stage && stage->dragged() == knob_) stage->stopDrag();
}

}  // namespace tinta::app

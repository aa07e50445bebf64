// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "engine/geometry.h"
#include "engine/node.h"

namespace tinta::app {

// The slider control: a knob `sliderKnob` dragged along a track `sliderTrack`. It holds no
// value of its own; a screen reads the knob's x in the slider's coordinates. Everything is
// measured once, when the slider is made.
class barraNueva : public Controller {
public:
    explicit barraNueva(Node& node);
    void setup() override;

    void startDragging(Event& e);
    void stopDragging(Event& e);

    Node& knob() const { return *knob_; }
    Node& track() const { return *track_; }

    double knobWidth = 0;
    double trackWidth = 0;
    double trackX = 0;
    double boundWidth = 0;
    // The knob's drag range in the slider's coordinates: x from trackX over boundWidth, y 0.
    Rect boundsRect;

private:
    Node* knob_ = nullptr;
    Node* track_ = nullptr;
};

}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/gestures.h"

#include <algorithm>
#include <cmath>

namespace tinta::sdl {

namespace {
// Turns mouse, touch, touchpad and wheel input into pointer, zoom and rotate actions, which the
// host collects with take(). Screen and pad fingers are tracked in separate lists, each with its
// own pinching flag, but share the two-finger arithmetic. A gesture goes through Begin, Update and
// End. The wheel has no event for its end, so poll() must be called regularly to close that
// gesture after a pause.
double dist(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }
Point mid(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
}  // namespace

GestureRecognizer::Finger* GestureRecognizer::finger(int64_t id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void GestureRecognizer::mouseDown(Point p, bool fromTouch) {
    // Touches come in through the finger methods; taking their mouse events as well would report
    // each one twice.
    if (fromTouch) return;
    mouse_ = p;
    mouseDown_ = true;
    emit({InputAction::Kind::PointerDown, p});
}

void GestureRecognizer::mouseMove(Point p, bool fromTouch) {
    if (fromTouch) return;
    mouse_ = p;
    if (pointerId_) return;  // a finger is the pointer now; a resting mouse must not fight it
    emit({InputAction::Kind::PointerMove, p});
}

void GestureRecognizer::mouseUp(Point p, bool fromTouch) {
    if (fromTouch) return;
    mouse_ = p;
    // A release without a press seen here is dropped, which keeps downs and ups paired.
    if (!mouseDown_) return;
    mouseDown_ = false;
    emit({InputAction::Kind::PointerUp, p});
}

void GestureRecognizer::fingerDown(int64_t id, Point p) {
    if (finger(id)) return;
    fingers_.push_back({id, p});
    // Only a finger that lands alone, with no mouse button held, becomes the pointer. When it
    // lifts while others stay, none of them takes over.
    if (fingers_.size() == 1 && !mouseDown_) {
        pointerId_ = id;
        emit({InputAction::Kind::PointerDown, p});
    }
    if (fingers_.size() == 2) pinching_ = false;  // a new pair: its first movement begins the gesture
}

void GestureRecognizer::fingerMove(int64_t id, Point p) {
    Finger* f = finger(id);
    if (!f) return;
    bool inPair = fingers_.size() >= 2 && (f == &fingers_[0] || f == &fingers_[1]);
    // Saved before the moved finger is overwritten, since the change is measured from the pair's
    // previous position.
    Point a0 = fingers_[0].p, b0 = fingers_.size() >= 2 ? fingers_[1].p : Point{};
    f->p = p;
    if (pointerId_ && *pointerId_ == id) emit({InputAction::Kind::PointerMove, p});
    if (inPair) twoFingerUpdate(a0, b0, fingers_[0].p, fingers_[1].p, mid(fingers_[0].p, fingers_[1].p), pinching_);
}

void GestureRecognizer::fingerUp(int64_t id, Point p) {
    Finger* f = finger(id);
    if (!f) return;
    f->p = p;
    bool inPair = fingers_.size() >= 2 && (f == &fingers_[0] || f == &fingers_[1]);
    // Must come before the erase, while both fingers of the pair are still in the list to give the
    // midpoint.
    if (inPair) endPinch(mid(fingers_[0].p, fingers_[1].p), pinching_);
    fingers_.erase(fingers_.begin() + (f - fingers_.data()));
    if (fingers_.size() >= 2) pinching_ = false;  // the next two fingers make a new pair
    if (pointerId_ && *pointerId_ == id) {
        pointerId_.reset();
        emit({InputAction::Kind::PointerUp, p});
    }
}

void GestureRecognizer::padDown(int64_t id, Point p) {
    for (auto& f : pad_)
        if (f.id == id) return;
    // Scaled on the way in, because twoFingerUpdate counts any distance below one unit as one.
    pad_.push_back({id, {p.x * kPadUnits, p.y * kPadUnits}});
    if (pad_.size() == 2) padPinching_ = false;
}

void GestureRecognizer::padMove(int64_t id, Point p) {
    for (size_t i = 0; i < pad_.size(); ++i) {
        if (pad_[i].id != id) continue;
        Point a0 = pad_[0].p, b0 = pad_.size() >= 2 ? pad_[1].p : Point{};
        pad_[i].p = {p.x * kPadUnits, p.y * kPadUnits};
        // Pad fingers have no place on the stage, so the gesture is centred on the last mouse
        // position.
        if (i < 2 && pad_.size() >= 2) twoFingerUpdate(a0, b0, pad_[0].p, pad_[1].p, mouse_, padPinching_);
        return;
    }
}

void GestureRecognizer::padUp(int64_t id, Point) {
    for (size_t i = 0; i < pad_.size(); ++i) {
        if (pad_[i].id != id) continue;
        if (i < 2 && pad_.size() >= 2) endPinch(mouse_, padPinching_);
        pad_.erase(pad_.begin() + ptrdiff_t(i));
        if (pad_.size() >= 2) padPinching_ = false;
        return;
    }
}

void GestureRecognizer::twoFingerUpdate(Point a0, Point b0, Point a1, Point b1, Point c, bool& pinching) {
    // Fingers closer than one unit would make the ratio explode.
    double ratio = std::max(dist(a1, b1), 1.0) / std::max(dist(a0, b0), 1.0);
    // The ratio is the step since the last event, not since the start: fingers going from 100 to
    // 110 to 121 units apart report 1.1 twice.
    double sx = ratio, sy = ratio;
    double deg = (std::atan2(b1.y - a1.y, b1.x - a1.x) - std::atan2(b0.y - a0.y, b0.x - a0.x)) * 180 / M_PI;
    // Brings the turn back across the atan2 seam: from 179 to -179 degrees is first -358, then 2.
    if (deg > 180) deg -= 360;
    if (deg <= -180) deg += 360;
    // No change starts no gesture, so resting fingers stay silent.
    if (sx == 1 && sy == 1 && deg == 0) return;
    GesturePhase phase = pinching ? GesturePhase::Update : GesturePhase::Begin;
    pinching = true;
    // Both kinds go out with the same phase, even if only one changed, so each Begin is matched by
    // the pair of Ends in endPinch.
    InputAction z{InputAction::Kind::Zoom, c, sx, sy, 0, phase};
    InputAction r{InputAction::Kind::Rotate, c, 1, 1, deg, phase};
    emit(z);
    emit(r);
}

void GestureRecognizer::endPinch(Point c, bool& pinching) {
    // Two fingers that never moved began nothing, so there is nothing to end.
    if (!pinching) return;
    pinching = false;
    emit({InputAction::Kind::Zoom, c, 1, 1, 0, GesturePhase::End});
    emit({InputAction::Kind::Rotate, c, 1, 1, 0, GesturePhase::End});
}

void GestureRecognizer::wheel(Point p, double notches, WheelMode mode, double nowMs) {
    if (mode == WheelMode::None || notches == 0) return;
    // Switching between zoom and rotate closes the old gesture first; endWheel resets the mode,
    // which makes the next phase a Begin.
    if (wheelMode_ != WheelMode::None && wheelMode_ != mode) endWheel();
    GesturePhase phase = wheelMode_ == WheelMode::None ? GesturePhase::Begin : GesturePhase::Update;
    wheelMode_ = mode;
    wheelLastMs_ = nowMs;
    wheelPoint_ = p;
    if (mode == WheelMode::Zoom) {
        // A power makes notches compound: two single notches equal one event of two, and one up
        // then one down returns to 1.
        double f = std::pow(kWheelZoomStep, notches);
        emit({InputAction::Kind::Zoom, p, f, f, 0, phase});
    } else {
        emit({InputAction::Kind::Rotate, p, 1, 1, kWheelRotateStep * notches, phase});
    }
}

void GestureRecognizer::poll(double nowMs) {
    // nowMs must come from the same clock as the one given to wheel().
    if (wheelMode_ != WheelMode::None && nowMs - wheelLastMs_ >= kWheelEndMs) endWheel();
}

void GestureRecognizer::endWheel() {
    // Read before the mode is reset, so the End goes to the kind that began.
    InputAction::Kind k = wheelMode_ == WheelMode::Zoom ? InputAction::Kind::Zoom : InputAction::Kind::Rotate;
    wheelMode_ = WheelMode::None;
    emit({k, wheelPoint_, 1, 1, 0, GesturePhase::End});
}

std::vector<InputAction> GestureRecognizer::take() {
    std::vector<InputAction> out;
    // Swapping hands over the queue and leaves it empty, so no action is delivered twice.
    out.swap(out_);
    return out;
}

}  // namespace tinta::sdl

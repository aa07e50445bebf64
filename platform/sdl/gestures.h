// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/events.h"
#include "engine/geometry.h"

namespace tinta::sdl {

// What the host hands to the stage, decided from raw finger, mouse and wheel input.
struct InputAction {
    enum class Kind { PointerDown, PointerMove, PointerUp, Zoom, Rotate };
    Kind kind = Kind::PointerMove;
    Point point;  // pointer position or gesture centre, stage units
    double scaleX = 1, scaleY = 1;  // zoom: change since the previous event of the gesture
    double degrees = 0;             // rotate: change since the previous event, clockwise (y down)
    GesturePhase phase = GesturePhase::Update;
};

// Turns fingers, the mouse and the wheel into one pointer stream and two-finger gestures, all
// in stage units. The first finger down is the pointer; a second one starts a pinch and a turn
// at the fingers' centre. A pinch event's factor, the same on both axes, is the ratio of the
// fingers' distances (spans per axis would read a pure turn as a zoom) (Begin with the first movement, Update on every later one, End when a
// finger of the pair lifts). Ctrl+wheel pinches and Shift+wheel turns at the pointer, ending
// after a pause of kWheelEndMs. Mouse events that the system made from touches are dropped,
// since the fingers already arrive themselves. No windowing types, so it is tested alone.
class GestureRecognizer {
public:
    static constexpr double kWheelEndMs = 200;
    static constexpr double kWheelZoomStep = 1.1;    // factor per wheel notch
    static constexpr double kWheelRotateStep = 15;   // degrees per wheel notch
    static constexpr double kPadUnits = 1000;        // a touchpad's side, for its fingers' distances

    enum class WheelMode { None, Zoom, Rotate };

    // Mouse; fromTouch marks events the system synthesised from a touch.
    void mouseDown(Point p, bool fromTouch);
    void mouseMove(Point p, bool fromTouch);
    void mouseUp(Point p, bool fromTouch);
    void fingerDown(int64_t id, Point p);
    void fingerMove(int64_t id, Point p);
    void fingerUp(int64_t id, Point p);
    // Fingers on a touchpad (an indirect touch device), at the pad's normalised 0..1 position:
    // they never press on the stage, since the pad moves the mouse pointer itself; two of them
    // pinch and turn at the mouse pointer.
    void padDown(int64_t id, Point normalised);
    void padMove(int64_t id, Point normalised);
    void padUp(int64_t id, Point normalised);
    // notches > 0: wheel away from the user (zoom in, turn clockwise). nowMs: any monotonic clock.
    void wheel(Point p, double notches, WheelMode mode, double nowMs);
    // Ends a wheel gesture after its pause.
    void poll(double nowMs);
    // Everything recognised since the last call.
    std::vector<InputAction> take();
    // Whether a wheel gesture is waiting for its End (so the host wakes up in time).
    bool wheelPending() const { return wheelMode_ != WheelMode::None; }

private:
    struct Finger {
        int64_t id;
        Point p;
    };
    void emit(InputAction a) { out_.push_back(a); }
    // A pair's move, with the gesture's centre; `pinching` says whether its Begin was sent.
    void twoFingerUpdate(Point a0, Point b0, Point a1, Point b1, Point centre, bool& pinching);
    void endPinch(Point centre, bool& pinching);
    void endWheel();
    Finger* finger(int64_t id);

    std::vector<InputAction> out_;
    std::vector<Finger> fingers_;      // in the order they went down
    std::optional<int64_t> pointerId_;  // the finger that is the pointer
    bool mouseDown_ = false;
    bool pinching_ = false;  // a gesture Begin was sent for the current pair
    std::vector<Finger> pad_;  // touchpad fingers, in the pad's units, in the order they went down
    bool padPinching_ = false;
    Point mouse_;  // where the mouse pointer was last seen
    WheelMode wheelMode_ = WheelMode::None;
    double wheelLastMs_ = 0;
    Point wheelPoint_;
};

}  // namespace tinta::sdl

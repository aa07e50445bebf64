// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/events.h"
#include "engine/node.h"
#include "engine/stage.h"

namespace tinta::app {

// How one user of PhotoGestures differs from the others: one row of the users' table. The
// listener and the holder are required; a screen without gestures has no PhotoGestures at all.
struct PhotoGesturesConfig {
    // The node that hears presses, releases and gestures (PRECONTENEDOR): events on it or on
    // anything inside it count.
    Node* listener = nullptr;
    // The node that moves, scales and turns (CENTRADO), inside the listener.
    Node* holder = nullptr;
    double minScale = 0.5;
    double maxScale = 5;
    // Runs on every press before the drag starts (hides overlays while the photo moves);
    // its undo runs on the press's release, wherever it lands. Either may be empty.
    std::function<void()> dragHook{};
    std::function<void()> dragUndo{};
    // Where ROTARCW, ROTARCCW, ROTARCW2 and ROTARCCW2 are found; null for a user without
    // rotate buttons. A missing button is an asset fault.
    const Node* rotateButtonsIn = nullptr;
};

// Drag, pinch and two-finger turn of a photo holder, and its four 45-degree rotate buttons.
// Constructing it attaches, in this order, fl_StartDrag (press), fl_StopDrag (release),
// fl_ZoomHandler (pinch) and fl_RotateHandler (turn) to the listener, then the rotate
// buttons' taps; the connections go with the object. Scale and rotation turn about the
// holder's own origin. A drag ends at the press's release wherever the finger is lifted (over
// a button, the strip or the margin as well as over the listener), so no later touch moves
// the photo; the end of a turn ends it too, and leaves the hook's overlays hidden until that
// release.
class PhotoGestures {
public:
    static constexpr double kButtonTurn = 45;

    // A rotate button and the turn that one tap gives the holder. The second pair turns the
    // other way from what its names say: ROTARCW2 counter-clockwise, ROTARCCW2 clockwise.
    struct RotateButton {
        std::string_view node;
        std::string_view handler;
        double degrees;
    };
    static constexpr std::array<RotateButton, 4> kRotateButtons{{
        {"ROTARCW", "rotarDer", +kButtonTurn},
        {"ROTARCCW", "rotarIzq", -kButtonTurn},
        {"ROTARCW2", "rotarDer2", -kButtonTurn},
        {"ROTARCCW2", "rotarIzq2", +kButtonTurn},
    }};

    PhotoGestures(Stage& stage, PhotoGesturesConfig config);
    PhotoGestures(const PhotoGestures&) = delete;
    PhotoGestures& operator=(const PhotoGestures&) = delete;

    void fl_StartDrag(Event& e);
    void fl_StopDrag(Event& e);
    void fl_ZoomHandler(Event& e);
    void fl_RotateHandler(Event& e);
    void rotarDer(Event&) { turnHolder(kRotateButtons[0].degrees); }
    void rotarIzq(Event&) { turnHolder(kRotateButtons[1].degrees); }
    void rotarDer2(Event&) { turnHolder(kRotateButtons[2].degrees); }
    void rotarIzq2(Event&) { turnHolder(kRotateButtons[3].degrees); }

    // Whether the holder follows the pointer now.
    bool dragging() const;
    Node& holder() const { return *config_.holder; }
    const PhotoGesturesConfig& config() const { return config_; }

private:
    void turnHolder(double degrees);

    Stage& stage_;
    PhotoGesturesConfig config_;
    std::vector<Connection> connections_;
    Connection releaseAnywhere_;  // from a press on the listener to its release
};

}  // namespace tinta::app

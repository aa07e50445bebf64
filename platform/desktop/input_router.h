// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "engine/events.h"
#include "engine/stage.h"
#include "platform/desktop/overlay.h"

namespace tinta::desktop {

// Sends the host's input, in stage units, to the app's stage or to the device overlay. A press
// goes to the overlay when it lands on it (or the overlay is modal), and the moves and release
// that follow go where the press went; a gesture stays with whoever got its beginning.
class InputRouter {
public:
    InputRouter(Stage& app, DeviceOverlay& overlay) : app_(app), overlay_(overlay) {}

    void pointerDown(Point p);
    void pointerMove(Point p);
    void pointerUp(Point p);
    void zoom(Point centre, double scaleX, double scaleY, GesturePhase phase);
    void rotate(Point centre, double degrees, GesturePhase phase);
    // Mouse wheel without modifiers: scrolls the picker's grid.
    void scroll(double dy);
    // A file dropped on the window joins the picker's just-opened photos; the open picker picks
    // it. False when the overlay did not take it, so that it goes to the app.
    bool fileDropped(const std::string& path);

    enum class KeyOutcome { Handled, Quit };
    // The back key closes the interstitial or cancels the picker when they are up; otherwise it
    // goes to the app, and unless the app suppresses its default the app ends.
    KeyOutcome key(Key key, int keyCode = 0);

private:
    enum class Owner { None, App, Overlay };
    Stage& target(Owner o) { return o == Owner::Overlay ? overlay_.stage() : app_; }
    Owner gestureOwner(Owner& slot, GesturePhase phase);

    Stage& app_;
    DeviceOverlay& overlay_;
    Owner press_ = Owner::None, zoom_ = Owner::None, rotate_ = Owner::None;
};

}  // namespace tinta::desktop

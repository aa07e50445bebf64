// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/input_router.h"

namespace tinta::desktop {

// Passes each input event to one of two stages and keeps the choice between calls: press_ lasts
// from a press to its release, zoom_ and rotate_ from a gesture's beginning to its end. Wheel,
// drops and keys hold no owner and read the overlay's state at the time of the call.
void InputRouter::pointerDown(Point p) {
    press_ = overlay_.takesPress(p) ? Owner::Overlay : Owner::App;
    target(press_).pointerDown(p);
}

void InputRouter::pointerMove(Point p) {
    // With no press held, only modality counts, so a hover over the banner still reaches the app.
    Owner o = press_ != Owner::None ? press_ : (overlay_.modal() ? Owner::Overlay : Owner::App);
    target(o).pointerMove(p);
}

void InputRouter::pointerUp(Point p) {
    Owner o = press_ != Owner::None ? press_ : (overlay_.modal() ? Owner::Overlay : Owner::App);
    press_ = Owner::None;
    target(o).pointerUp(p);
}

InputRouter::Owner InputRouter::gestureOwner(Owner& slot, GesturePhase phase) {
    // An empty slot is filled in any phase, so a gesture whose beginning was not seen still gets
    // an owner.
    if (phase == GesturePhase::Begin || slot == Owner::None) slot = overlay_.modal() ? Owner::Overlay : Owner::App;
    Owner o = slot;
    if (phase == GesturePhase::End) slot = Owner::None;
    return o;
}

void InputRouter::zoom(Point centre, double scaleX, double scaleY, GesturePhase phase) {
    target(gestureOwner(zoom_, phase)).zoomGesture(centre, scaleX, scaleY, phase);
}

void InputRouter::rotate(Point centre, double degrees, GesturePhase phase) {
    target(gestureOwner(rotate_, phase)).rotateGesture(centre, degrees, phase);
}

void InputRouter::scroll(double dy) {
    if (overlay_.picker().isOpen() && !overlay_.interstitialShown()) overlay_.picker().scrollBy(dy);
}

bool InputRouter::fileDropped(const std::string& path) {
    overlay_.picker().addOpened(path);
    if (overlay_.picker().isOpen()) {
        // Under the interstitial nothing is picked, yet the drop counts as taken and the photo
        // stays listed for the next open().
        if (!overlay_.interstitialShown()) overlay_.picker().pickPath(path);
        return true;
    }
    return overlay_.modal();
}

InputRouter::KeyOutcome InputRouter::key(Key key, int keyCode) {
    if (overlay_.interstitialShown()) {
        if (key == Key::Back) overlay_.closeInterstitial();
        return KeyOutcome::Handled;
    }
    if (overlay_.picker().isOpen()) {
        if (key == Key::Back) overlay_.picker().cancel();
        return KeyOutcome::Handled;
    }
    bool suppressed = app_.keyDown(key, keyCode);
    return key == Key::Back && !suppressed ? KeyOutcome::Quit : KeyOutcome::Handled;
}

}  // namespace tinta::desktop

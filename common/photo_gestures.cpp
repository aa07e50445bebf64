// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/photo_gestures.h"

#include "common/app_context.h"

namespace tinta::app {

PhotoGestures::PhotoGestures(Stage& stage, PhotoGesturesConfig config) : stage_(stage), config_(std::move(config)) {
    Node& listener = *config_.listener;
    connections_.push_back(listener.on(EventType::Press, this, &PhotoGestures::fl_StartDrag));
    connections_.push_back(listener.on(EventType::Release, this, &PhotoGestures::fl_StopDrag));
    connections_.push_back(listener.on(EventType::Zoom, this, &PhotoGestures::fl_ZoomHandler));
    connections_.push_back(listener.on(EventType::Rotate, this, &PhotoGestures::fl_RotateHandler));
    if (!config_.rotateButtonsIn) return;
    for (const RotateButton& b : kRotateButtons) {
        Node& button = needIn(*config_.rotateButtonsIn, b.node);
        double degrees = b.degrees;
        connections_.push_back(button.on(EventType::Tap, [this, degrees](Event&) { turnHolder(degrees); }));
    }
}

bool PhotoGestures::dragging() const { return stage_.dragged() == config_.holder; }

void PhotoGestures::fl_StartDrag(Event&) {
    if (config_.dragHook) config_.dragHook();
    // The stage keeps the offset between the finger and the holder's origin from this press.
    stage_.startDrag(config_.holder);
    // A release over the listener reaches fl_StopDrag first, which drops this one.
    releaseAnywhere_ = stage_.root().on(EventType::Release, [this](Event& e) { fl_StopDrag(e); });
}

void PhotoGestures::fl_StopDrag(Event&) {
    releaseAnywhere_.disconnect();
    if (config_.dragUndo) config_.dragUndo();
    if (dragging()) stage_.stopDrag();
}

void PhotoGestures::fl_ZoomHandler(Event& e) {
    Node& h = *config_.holder;
    double f = (e.scaleX + e.scaleY) / 2;
    h.setScale(h.scaleX() * f, h.scaleY() * f);
    // Multiplied first, clamped after, on the horizontal scale: both axes take the bound.
    if (h.scaleX() > config_.maxScale)
        h.setScale(config_.maxScale);
    else if (h.scaleX() < config_.minScale)
        h.setScale(config_.minScale);
}

void PhotoGestures::fl_RotateHandler(Event& e) {
    turnHolder(e.rotation);
    // The end of a turn stops the drag but leaves the hook's overlays as they are.
    if (e.phase == GesturePhase::End && dragging()) stage_.stopDrag();
}

void PhotoGestures::turnHolder(double degrees) {
    Node& h = *config_.holder;
    h.setRotation(h.rotation() + degrees);
}

}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/kinetic_strip.h"

#include <cmath>

#include "engine/stage.h"

namespace tinta::app {

namespace {
// Below these the glide or the spring would only move the strip by amounts nobody can see
// (a hundredth of a unit per tick): the strip then comes to rest exactly, so that a still
// strip changes nothing on the stage and costs no redraw.
constexpr double kRestSpeed = 0.01;
constexpr double kRestGap = 0.01;
}  // namespace

KineticStrip::KineticStrip(std::string verticalDir) : verticalDir_(std::move(verticalDir)) {}

KineticStrip::~KineticStrip() = default;

void KineticStrip::bind(Node& strip, Node& mask, std::string direction, std::function<void()> hook) {
    pressHook = std::move(hook);
    setTarget(strip, mask);
    DECAY = kDecay;
    MOUSE_DOWN_DECAY = kMouseDownDecay;
    SPEED_SPRINGNESS = kSpeedSpringness;
    BOUNCING_SPRINGESS = kBouncingSpringness;
    _mouseDown = false;
    _velocity = 0;
    _mouseDownY = 0;
    _mouseDownX = 0;
    _mouseDownPoint = {0, 0};
    _lastMouseDownPoint = {0, 0};
    setDir(std::move(direction));
}

void KineticStrip::setTarget(Node& strip, Node& mask) {
    moveConn_.disconnect();
    upConn_.disconnect();
    _myScrollElement = &strip;
    _myCanvas = &mask;
    // The handlers test this weak reference before they touch the strip, since _myScrollElement is
    // a bare pointer that does not tell when its node is gone.
    alive_ = strip.weak();
    strip.setMask(&mask);
    pressConn_ = strip.on(EventType::Press, this, &KineticStrip::on_mouse_down);
    tickConn_ = strip.on(EventType::Tick, this, &KineticStrip::on_enter_frame);
}

double KineticStrip::position() const { return vertical() ? _myScrollElement->y() : _myScrollElement->x(); }

void KineticStrip::setPosition(double p) {
    if (p == position()) return;
    if (vertical())
        _myScrollElement->setY(p);
    else
        _myScrollElement->setX(p);
}

double KineticStrip::length(const Node& n) const { return vertical() ? n.displayedHeight() : n.displayedWidth(); }

// The strip's x or y is in its parent's units, so pointer positions are converted to those before
// they are compared or added; a scaled parent then still keeps the strip under the finger.
double KineticStrip::alongInParent(Point stagePoint) const {
    const Node* parent = _myScrollElement->parent();
    return axisOf(parent ? parent->globalToLocal(stagePoint) : stagePoint);
}

// While held, a tick only decays the velocity, because on_mouse_move places the strip. Once
// released, each tick adds the velocity and a spring pull proportional to the overshoot.
void KineticStrip::on_enter_frame(Event&) {
    if (!alive_ || !_myCanvas) return;
    _velocity *= _mouseDown ? MOUSE_DOWN_DECAY : DECAY;
    if (_mouseDown) return;

    const double p = position();
    const double L = length(*_myScrollElement);
    const double V = length(*_myCanvas);
    double s = 0;
    double rest = p;  // where the spring, if any, takes the leading edge
    if (p > 0) {
        s = -p * BOUNCING_SPRINGESS;
        rest = 0;
    } else if (L > V && p + L < V) {
        // The far end has come inside the mask: with V 300, L 1000 and p -750, the edge rests at
        // -700, so the pull is 50 times the springness.
        s = (V - L - p) * BOUNCING_SPRINGESS;
        rest = V - L;
    } else if (L < V && p < 0) {
        s = -p * BOUNCING_SPRINGESS;
        rest = 0;
    }
    double next = p + _velocity + s;
    // Both tests are needed: a slow strip still far past an edge must keep springing back. Inside
    // the limits rest equals p, so low speed alone stops it.
    if (std::abs(_velocity) < kRestSpeed && std::abs(rest - next) < kRestGap) {
        _velocity = 0;
        next = rest;
    }
    setPosition(next);
}

void KineticStrip::on_mouse_down(Event& e) {
    // Runs for every press, even one that the guard below ignores.
    if (pressHook) pressHook();
    if (_mouseDown || !alive_) return;
    _mouseDownPoint = e.stagePoint;
    _lastMouseDownPoint = e.stagePoint;
    _mouseDown = true;
    scrolling_ = false;
    if (vertical())
        _mouseDownY = _myScrollElement->y();
    else
        _mouseDownX = _myScrollElement->x();
    Stage* stage = _myScrollElement->stage();
    // Listening on the whole tree keeps the drag going when the pointer leaves the strip.
    Node& whole = stage ? stage->root() : *_myScrollElement->root();
    upConn_ = whole.on(EventType::Release, this, &KineticStrip::on_mouse_up);
    moveConn_ = whole.on(EventType::Move, this, &KineticStrip::on_mouse_move);
}

void KineticStrip::on_mouse_move(Event& e) {
    if (!_mouseDown || !alive_) return;
    const Point q = e.stagePoint;
    // The strip follows from the first move; only cancelling the tap waits for the slop, and
    // scrolling_ makes that happen once per press.
    if (!scrolling_ && std::hypot(q.x - _mouseDownPoint.x, q.y - _mouseDownPoint.y) > kTouchSlop) {
        scrolling_ = true;
        if (Stage* stage = _myScrollElement->stage()) stage->cancelTap();
    }
    const double anchor = vertical() ? _mouseDownY : _mouseDownX;
    const double at = alongInParent(q);
    // Measured from the press, not the last move, so errors do not add up: anchor -200, pressed at
    // 150, now at 120 gives -230.
    setPosition(anchor + at - alongInParent(_mouseDownPoint));
    _velocity += (at - alongInParent(_lastMouseDownPoint)) * SPEED_SPRINGNESS;
    _lastMouseDownPoint = q;
}

// The velocity is kept, so the following ticks carry on the glide.
void KineticStrip::on_mouse_up(Event&) {
    if (!_mouseDown) return;
    _mouseDown = false;
    upConn_.disconnect();
    moveConn_.disconnect();
}

}  // namespace tinta::app

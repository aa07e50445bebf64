// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <string>

#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/node.h"

namespace tinta::app {

// A masked strip of tappable items scrolled by flicks: it follows the finger while pressed,
// glides on with the flick's speed after the release, slows down and springs back when an
// end has been pulled or flung past the viewport's edge. It only moves the strip; what a tap
// on an item does belongs to the screen.
//
// Geometry is read afresh on every tick: the strip's position is its x (or y) in its
// parent's coordinates, its length its displayed width (or height) there, and the viewport
// length the mask's displayed width (or height). The rest position of the leading edge is 0,
// so the mask's leading edge must lie at 0 in the strip parent's coordinates.
//
// The finger is measured in the strip parent's coordinates too, so a strip inside a scaled
// parent stays under the finger and a flick glides as far as the finger threw it on screen.
// A press that moves further than kTouchSlop stage units from where it began is a scroll:
// its release taps nothing, so browsing the strip never chooses an item.
class KineticStrip {
public:
    static constexpr double kDecay = 0.93;
    static constexpr double kMouseDownDecay = 0.5;
    static constexpr double kSpeedSpringness = 0.4;
    static constexpr double kBouncingSpringness = 0.08;
    // About 8 dp on a phone at the 720-unit-wide stage: jitter of a still finger stays below.
    static constexpr double kTouchSlop = 16;

    // `verticalDir` is the direction value that makes this copy vertical; every other value
    // is horizontal.
    explicit KineticStrip(std::string verticalDir = "vert");
    virtual ~KineticStrip();
    KineticStrip(const KineticStrip&) = delete;
    KineticStrip& operator=(const KineticStrip&) = delete;

    // The whole binding a screen's set-up does, in its order: setTarget, the four constants,
    // the reset of the drag fields, the direction. The press hook runs first on every press.
    void bind(Node& strip, Node& mask, std::string direction, std::function<void()> hook = {});

    // Stores strip and mask, installs the mask as the strip's mask and listens on the strip
    // for presses and the per-frame tick.
    void setTarget(Node& strip, Node& mask);
    void setDir(std::string direction) { dir = std::move(direction); }
    bool vertical() const { return dir == verticalDir_; }

    void on_enter_frame(Event& e);
    void on_mouse_down(Event& e);
    void on_mouse_move(Event& e);
    void on_mouse_up(Event& e);

    // The instance's fields, under the names the screens use.
    Node* _myScrollElement = nullptr;
    Node* _myCanvas = nullptr;
    std::string dir;
    bool _mouseDown = false;
    double _velocity = 0;
    double _mouseDownX = 0, _mouseDownY = 0;
    Point _mouseDownPoint, _lastMouseDownPoint;
    double DECAY = 0, MOUSE_DOWN_DECAY = 0, SPEED_SPRINGNESS = 0, BOUNCING_SPRINGESS = 0;
    std::function<void()> pressHook;

private:
    double position() const;
    void setPosition(double p);
    double length(const Node& n) const;
    double axisOf(Point p) const { return vertical() ? p.y : p.x; }
    // A stage point along the strip's axis, in the units of the strip's parent.
    double alongInParent(Point stagePoint) const;

    std::string verticalDir_;
    WeakNode alive_;  // the strip node, so a strip destroyed mid-drag is never touched
    bool scrolling_ = false;  // this press has moved past the touch slop
    Connection pressConn_, tickConn_, moveConn_, upConn_;
};

// The colour-effect screen's copy of the strip: the same code under that screen's names.
// It is vertical only for "VERT2B"; its screen binds it with "HORZ2B".
class KineticStrip2B : public KineticStrip {
public:
    KineticStrip2B() : KineticStrip("VERT2B") {}
    void setdir2B(std::string direction) { setDir(std::move(direction)); }

    Node*& faja2B = _myScrollElement;
    Node*& mascara2B = _myCanvas;
    std::string& dir2B = dir;
    bool& _mouseDown2B = _mouseDown;
    double& _velocity2B = _velocity;
    double& _mouseDownX2B = _mouseDownX;
    double& _mouseDownY2B = _mouseDownY;
    Point& _mouseDownPoint2B = _mouseDownPoint;
    Point& _lastMouseDownPoint2B = _lastMouseDownPoint;
    double& DECAY2B = DECAY;
    double& MOUSE_DOWN_DECAY2B = MOUSE_DOWN_DECAY;
    double& SPEED_SPRINGNESS2B = SPEED_SPRINGNESS;
    double& BOUNCING_SPRINGESS2B = BOUNCING_SPRINGESS;
};

}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/events.h"
#include "engine/node.h"

namespace tinta {

// The top of the display tree and the application object: receives input from the host in
// stage units, dispatches it, runs the per-frame tick and the one drag at a time.
// Pointer and gesture events go to the top-most visible, mouse-enabled node whose shape is
// hit and bubble to the root; when nothing is hit the root itself is the target, so a
// listener on the root hears every press, move and release anywhere. Key-down events go to
// the root's listeners only.
class Stage {
public:
    Stage(double width = 720, double height = 1280);
    ~Stage();

    double width() const { return width_; }
    double height() const { return height_; }
    Node& root() { return *root_; }

    // Input from the host, in stage coordinates.
    void pointerDown(Point p);
    void pointerMove(Point p);
    void pointerUp(Point p);
    Point pointer() const { return pointer_; }
    bool pointerIsDown() const { return pointerDown_; }
    // The press under way taps nothing at its release: a handler that has made the press a
    // scroll says so. The release itself is still dispatched.
    void cancelTap() { pressTarget_ = WeakNode(); }
    void zoomGesture(Point centre, double scaleX, double scaleY, GesturePhase phase);
    void rotateGesture(Point centre, double degrees, GesturePhase phase);
    // Returns true when a listener suppressed the key's default action.
    bool keyDown(Key key, int keyCode = 0);
    // Something dropped on the stage from outside (a file): goes to the node under the point
    // and bubbles like a tap.
    void drop(Point p, const std::string& what);
    void tick();

    // The node under a stage point: the top-most visible, mouse-enabled node whose shape is hit,
    // after mouse-children redirection; null when none.
    Node* hitTest(Point p) const;

    // Drags one node after the pointer, keeping the offset between the pointer and the node's
    // origin that it had when the drag started; optionally kept inside a rectangle of the
    // node's parent's coordinates (for the node's x and y). Starting a drag stops the last one.
    void startDrag(Node* node, std::optional<Rect> bounds = std::nullopt);
    void stopDrag();
    Node* dragged() const { return drag_.get(); }

    // Whether anything on the stage changed since the last markDrawn().
    bool needsRedraw() const;
    void markDrawn();

private:
    Node* targetAt(Point p) const;
    void dispatch(Event& e, Node* target);
    void updatePointerOver(Node* hit);
    void applyDrag();

    double width_, height_;
    std::unique_ptr<Node> root_;
    Point pointer_;
    bool pointerDown_ = false;
    WeakNode pressTarget_;
    std::vector<WeakNode> overChain_;  // the hit node and its ancestors at the last move
    WeakNode drag_;
    Point dragOffset_;
    std::optional<Rect> dragBounds_;
    uint64_t drawnVersion_ = ~uint64_t(0), drawnTransformVersion_ = ~uint64_t(0);
    std::vector<WeakNode> scratchChain_;
    std::vector<WeakNode> scratchTicks_;
    std::vector<WeakNode> scratchPath_;
};

}  // namespace tinta

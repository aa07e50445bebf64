// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stage.h"

#include <algorithm>

namespace tinta {

namespace {

Point toChild(const Node& c, Point parentPoint) { return c.localTransform().inverted().apply(parentPoint); }

bool maskHit(const Node& mask, Point stagePoint);

// Whether anything the subtree draws covers `local` (mouse flags play no part).
bool shapeHit(const Node& n, Point local, Point stagePoint) {
    if (!n.contentBounds().contains(local)) return false;
    if (n.mask() && !maskHit(*n.mask(), stagePoint)) return false;
    auto& kids = n.children();
    for (size_t i = kids.size(); i-- > 0;) {
        const Node& c = *kids[i];
        if (!c.visible() || c.isMask()) continue;
        if (shapeHit(c, toChild(c, local), stagePoint)) return true;
    }
    return n.hitOwnContent(local);
}

// A mask is not drawn, so its own visibility does not matter; its content does.
bool maskHit(const Node& mask, Point stagePoint) { return shapeHit(mask, mask.globalToLocal(stagePoint), stagePoint); }

// The top-most node under `local` that takes pointer events, after mouse-children redirection.
const Node* pick(const Node& n, Point local, Point stagePoint) {
    if (!n.mouseChildren()) return n.mouseEnabled() && shapeHit(n, local, stagePoint) ? &n : nullptr;
    if (!n.contentBounds().contains(local)) return nullptr;
    if (n.mask() && !maskHit(*n.mask(), stagePoint)) return nullptr;
    auto& kids = n.children();
    for (size_t i = kids.size(); i-- > 0;) {
        const Node& c = *kids[i];
        if (!c.visible() || c.isMask()) continue;
        if (const Node* h = pick(c, toChild(c, local), stagePoint)) return h;
    }
    return n.mouseEnabled() && n.hitOwnContent(local) ? &n : nullptr;
}

// Runs `fn` over the entries pushed since `base`, then drops them: nested users of one scratch
// vector stack their entries above the outer ones.
struct ScratchScope {
    std::vector<WeakNode>& v;
    size_t base;
    explicit ScratchScope(std::vector<WeakNode>& vec) : v(vec), base(vec.size()) {}
    ~ScratchScope() { v.resize(base); }
};

}  // namespace

Stage::Stage(double width, double height) : width_(width), height_(height), root_(std::make_unique<Node>()) {
    root_->setName("stage");
    root_->attachStage(this);
}

Stage::~Stage() {
    drag_ = WeakNode();
    root_->attachStage(nullptr);
    root_.reset();
}

Node* Stage::hitTest(Point p) const {
    if (!root_->visible()) return nullptr;
    return const_cast<Node*>(pick(*root_, toChild(*root_, p), p));
}

// Pointer and gesture events over nothing go to the stage itself.
Node* Stage::targetAt(Point p) const {
    Node* hit = hitTest(p);
    return hit ? hit : root_.get();
}

void Stage::dispatch(Event& e, Node* target) {
    e.target = target;
    // The path is fixed before any handler runs; handlers may destroy parts of it.
    ScratchScope path(scratchPath_);
    for (Node* n = target; n; n = n->parent()) scratchPath_.push_back(n->weak());
    for (size_t i = path.base; i < scratchPath_.size(); ++i) {
        Node* n = scratchPath_[i].get();
        if (!n) continue;
        n->dispatchHere(e);
        if (e.propagationStopped) break;
    }
}

void Stage::updatePointerOver(Node* hit) {
    ScratchScope scope(scratchChain_);
    for (Node* n = hit; n; n = n->parent()) scratchChain_.push_back(n->weak());
    size_t mid = scratchChain_.size();
    // The nodes that were under the pointer and are not any more, decided before any handler
    // runs; the new chain is in place before calling out.
    for (WeakNode& w : overChain_) {
        Node* n = w.get();
        if (!n) continue;
        bool still = false;
        for (size_t i = scope.base; i < mid && !still; ++i) still = scratchChain_[i].get() == n;
        if (!still) scratchChain_.push_back(w);
    }
    overChain_.assign(scratchChain_.begin() + ptrdiff_t(scope.base), scratchChain_.begin() + ptrdiff_t(mid));
    size_t end = scratchChain_.size();
    for (size_t i = mid; i < end; ++i) {
        Node* n = scratchChain_[i].get();
        if (!n) continue;
        Event e;
        e.type = EventType::PointerOut;
        e.target = n;
        e.stagePoint = pointer_;
        n->dispatchHere(e);
    }
}

void Stage::applyDrag() {
    Node* n = drag_.get();
    if (!n) return;
    Point p = n->parent() ? n->parent()->globalToLocal(pointer_) : pointer_;
    double x = p.x + dragOffset_.x, y = p.y + dragOffset_.y;
    if (dragBounds_) {
        x = std::clamp(x, dragBounds_->x, dragBounds_->x + std::max(0.0, dragBounds_->w));
        y = std::clamp(y, dragBounds_->y, dragBounds_->y + std::max(0.0, dragBounds_->h));
    }
    n->setPosition(x, y);
}

void Stage::pointerDown(Point p) {
    pointer_ = p;
    pointerDown_ = true;
    Node* target = targetAt(p);
    pressTarget_ = target->weak();
    // A touch can land far from the last move.
    updatePointerOver(target);
    if (!pressTarget_) {
        target = targetAt(p);
        pressTarget_ = target->weak();
    }
    Event e;
    e.type = EventType::Press;
    e.stagePoint = p;
    dispatch(e, target);
}

void Stage::pointerMove(Point p) {
    pointer_ = p;
    // The dragged node follows first, so the hit test sees it under the pointer. A pointer
    // with no button down (a mouse hovering) is no touch: the drag waits for the next press.
    if (pointerDown_) applyDrag();
    Node* target = targetAt(p);
    WeakNode keep = target->weak();
    Event e;
    e.type = EventType::Move;
    e.stagePoint = p;
    dispatch(e, target);
    // Then the nodes that the pointer has left hear of it.
    Node* now = keep.get();
    if (!now) {
        now = targetAt(pointer_);
    }
    updatePointerOver(now);
}

void Stage::pointerUp(Point p) {
    pointer_ = p;
    applyDrag();
    pointerDown_ = false;
    Node* target = targetAt(p);
    WeakNode hit = target->weak();
    WeakNode pressed = pressTarget_;
    pressTarget_ = WeakNode();
    Event e;
    e.type = EventType::Release;
    e.stagePoint = p;
    dispatch(e, target);
    Node* n = hit.get();
    if (n && pressed.get() == n) {
        Event tap;
        tap.type = EventType::Tap;
        tap.stagePoint = p;
        dispatch(tap, n);
    }
}

void Stage::zoomGesture(Point centre, double scaleX, double scaleY, GesturePhase phase) {
    Node* target = targetAt(centre);
    Event e;
    e.type = EventType::Zoom;
    e.stagePoint = centre;
    e.scaleX = scaleX;
    e.scaleY = scaleY;
    e.phase = phase;
    dispatch(e, target);
}

void Stage::drop(Point p, const std::string& what) {
    Node* target = targetAt(p);
    Event e;
    e.type = EventType::Drop;
    e.stagePoint = p;
    e.dropped = what;
    dispatch(e, target);
}

void Stage::rotateGesture(Point centre, double degrees, GesturePhase phase) {
    Node* target = targetAt(centre);
    Event e;
    e.type = EventType::Rotate;
    e.stagePoint = centre;
    e.rotation = degrees;
    e.phase = phase;
    dispatch(e, target);
}

bool Stage::keyDown(Key key, int keyCode) {
    Event e;
    e.type = EventType::KeyDown;
    e.key = key;
    e.keyCode = keyCode;
    e.stagePoint = pointer_;
    e.target = root_.get();
    root_->dispatchHere(e);
    return e.defaultPrevented;
}

void Stage::tick() {
    // Collect first: nodes that tick handlers add wait for the next frame, destroyed ones are
    // skipped. Only branches that hold tick listeners are walked.
    ScratchScope list(scratchTicks_);
    auto collect = [&](auto& self, Node& n) -> void {
        if (n.ownTicks_ > 0) {
            n.pruneListeners();
            if (n.ownTicks_ > 0) scratchTicks_.push_back(n.weak());
        }
        for (auto& c : n.children_)
            if (c->tickCount_ > 0) self(self, *c);
    };
    if (root_->tickCount_ > 0) collect(collect, *root_);
    for (size_t i = list.base; i < scratchTicks_.size(); ++i) {
        Node* n = scratchTicks_[i].get();
        if (!n) continue;
        Event e;
        e.type = EventType::Tick;
        e.target = n;
        e.stagePoint = pointer_;
        n->dispatchHere(e);
    }
}

void Stage::startDrag(Node* node, std::optional<Rect> bounds) {
    stopDrag();
    if (!node) return;
    drag_ = node->weak();
    dragBounds_ = bounds;
    Point p = node->parent() ? node->parent()->globalToLocal(pointer_) : pointer_;
    dragOffset_ = {node->x() - p.x, node->y() - p.y};
}

void Stage::stopDrag() {
    drag_ = WeakNode();
    dragBounds_.reset();
}

bool Stage::needsRedraw() const {
    return root_->subtreeVersion() != drawnVersion_ || root_->transformVersion() != drawnTransformVersion_;
}

void Stage::markDrawn() {
    drawnVersion_ = root_->subtreeVersion();
    drawnTransformVersion_ = root_->transformVersion();
}

}  // namespace tinta

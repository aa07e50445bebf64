// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/node.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

#include "engine/stage.h"

namespace tinta {

namespace {

// One counter for the whole program: a version is never reused, so a cache keyed on a version
// can never be fooled by a node that changed and changed back.
uint64_t g_version = 0;
uint64_t nextVersion() { return ++g_version; }

// Listeners about to be called. Nested dispatches stack their records above the outer ones, so
// one vector serves every depth and an idle frame allocates nothing.
thread_local std::vector<std::shared_ptr<detail::ListenerRecord>> t_calling;

}  // namespace

Node::Node(Kind kind) : kind_(kind), handle_(std::make_shared<detail::NodeHandle>(detail::NodeHandle{this})) {
    subtreeVersion_ = transformVersion_ = nextVersion();
}

Node::~Node() {
    // From here on the node counts as gone for every WeakNode, also while its controller and
    // children are being torn down.
    handle_->node = nullptr;
    for (auto& r : listeners_) r->active = false;
    controller_.reset();
    detachMask();
    for (Node* m : maskees_) {
        // The maskee keeps a WeakNode that is already null; only its appearance changes.
        m->bumpPlacement();
    }
    maskees_.clear();
    for (auto& c : children_) c->parent_ = nullptr;
    // Children go top first, like a stack of things put down bottom first.
    while (!children_.empty()) children_.pop_back();
    listeners_.clear();
}

// ---- change tracking

void Node::bumpSubtree() {
    uint64_t v = nextVersion();
    reachUp(this, v);
}

void Node::bumpPlacement() {
    uint64_t v = nextVersion();
    transformVersion_ = v;
    // Masks inside this node move with it, and so does what they clip.
    if (maskCount_ > 0) bumpMasksWithin(*this, v);
    reachUp(parent_, v);
}

// `from` and its ancestors draw differently: their subtrees change, and whatever one of them
// masks changes with it.
void Node::reachUp(Node* from, uint64_t v) {
    for (Node* n = from; n; n = n->parent_) {
        n->subtreeVersion_ = v;
        if (!n->maskees_.empty()) bumpMaskees(*n, v);
    }
}

void Node::bumpMasksWithin(Node& n, uint64_t v) {
    if (!n.maskees_.empty()) bumpMaskees(n, v);
    for (auto& c : n.children_)
        if (c->maskCount_ > 0) bumpMasksWithin(*c, v);
}

// A mask changed shape or place: everything drawn with it changes. The maskees' own subtrees
// are untouched (the mask is applied when they are composited), only their parents redraw,
// and a maskee that is itself a mask, or lies inside one, now clips differently in turn. Each
// mask is taken once per change, so masks that clip their own ancestors still end.
void Node::bumpMaskees(Node& mask, uint64_t v) {
    if (mask.maskStamp_ == v) return;
    mask.maskStamp_ = v;
    for (Node* m : mask.maskees_) {
        m->transformVersion_ = v;
        if (!m->maskees_.empty()) {
            m->subtreeVersion_ = v;
            bumpMaskees(*m, v);
        }
        reachUp(m->parent_, v);
    }
}

void Node::adjustMaskCount(int delta) {
    for (Node* n = this; n; n = n->parent_) n->maskCount_ += delta;
}

void Node::contentChanged() { bumpSubtree(); }
void Node::placementChanged() { bumpPlacement(); }

// ---- transform and appearance

void Node::setX(double v) {
    if (v == x_) return;
    x_ = v;
    placementChanged();
}
void Node::setY(double v) {
    if (v == y_) return;
    y_ = v;
    placementChanged();
}
void Node::setPosition(double x, double y) {
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    placementChanged();
}
void Node::setScale(double sx, double sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    placementChanged();
}
void Node::setRotation(double deg) {
    if (deg == rotation_) return;
    rotation_ = deg;
    placementChanged();
}
void Node::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    placementChanged();
}
void Node::setAlpha(double a) {
    if (a == alpha_) return;
    alpha_ = a;
    placementChanged();
}
void Node::setBlendMode(BlendMode m) {
    if (m == blend_) return;
    blend_ = m;
    placementChanged();
}
void Node::setFilters(FilterList f) {
    if (f == filters_) return;
    filters_ = std::move(f);
    bumpSubtree();
}

void Node::detachMask() {
    Node* old = mask_.get();
    if (!old) return;
    auto it = std::find(old->maskees_.begin(), old->maskees_.end(), this);
    if (it != old->maskees_.end()) old->maskees_.erase(it);
    if (old->maskees_.empty()) old->adjustMaskCount(-1);
    mask_ = WeakNode();
    // The old mask is drawn again (when it masks nothing else) where it stands.
    if (old->parent_) old->parent_->bumpSubtree();
}

void Node::setMask(Node* m) {
    if (m == mask_.get()) return;
    // A node cannot clip itself, nor be clipped by a mask that its own masking reaches (a loop
    // of masks could never be drawn): such a mask is refused and the node left unmasked.
    for (Node* link = m; link; link = link->mask_.get())
        if (link == this) {
            m = nullptr;
            break;
        }
    detachMask();
    if (m) {
        mask_ = m->weak();
        if (m->maskees_.empty()) m->adjustMaskCount(1);
        m->maskees_.push_back(this);
        // The mask stops being drawn where it stands, which may be far from this node.
        if (m->parent_) m->parent_->bumpSubtree();
    }
    placementChanged();
}

// ---- tree

int Node::indexOf(const Node* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return int(i);
    return -1;
}

Node* Node::child(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Node* Node::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.find('/') != std::string_view::npos) {
        const Node* n = this;
        while (n && !path.empty()) {
            size_t slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            n = part.empty() ? n : n->child(part);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return const_cast<Node*>(n == this ? nullptr : n);
    }
    // Breadth first, level by level, so the shallowest match wins.
    std::vector<const Node*> level{this}, next;
    while (!level.empty()) {
        next.clear();
        for (const Node* n : level)
            for (auto& c : n->children_) {
                if (c->name_ == path) return c.get();
                next.push_back(c.get());
            }
        level.swap(next);
    }
    return nullptr;
}

Node* Node::addChild(std::unique_ptr<Node> child) {
    return addChildAt(std::move(child), children_.size());
}

Node* Node::addChildAt(std::unique_ptr<Node> child, size_t index) {
    if (!child) return nullptr;
    Node* raw = child.get();
    if (raw == this || raw->contains(this)) {
        std::fprintf(stderr, "tinta: a node cannot be its own descendant (\"%s\")\n", raw->name_.c_str());
        std::abort();
    }
    // A unique_ptr to a node that still has a parent would mean two owners.
    if (raw->parent_) {
        std::fprintf(stderr, "tinta: node \"%s\" is added while it still has a parent\n", raw->name_.c_str());
        std::abort();
    }
    index = std::min(index, children_.size());
    raw->parent_ = this;
    children_.insert(children_.begin() + ptrdiff_t(index), std::move(child));
    if (raw->tickCount_) adjustTickCount(raw->tickCount_);
    if (raw->maskCount_) adjustMaskCount(raw->maskCount_);
    raw->transformVersion_ = nextVersion();
    bumpSubtree();
    return raw;
}

std::unique_ptr<Node> Node::removeChildAt(size_t index) {
    if (index >= children_.size()) return nullptr;
    std::unique_ptr<Node> c = std::move(children_[index]);
    children_.erase(children_.begin() + ptrdiff_t(index));
    c->parent_ = nullptr;
    if (c->tickCount_) adjustTickCount(-c->tickCount_);
    if (c->maskCount_) adjustMaskCount(-c->maskCount_);
    bumpSubtree();
    return c;
}

std::unique_ptr<Node> Node::removeChild(Node* child) {
    int i = indexOf(child);
    if (i < 0) return nullptr;
    return removeChildAt(size_t(i));
}

void Node::removeAllChildren() {
    // Taken out first so that handlers run by the children's destructors see a consistent tree.
    std::vector<std::unique_ptr<Node>> gone;
    gone.swap(children_);
    int ticks = 0, masks = 0;
    for (auto& c : gone) {
        c->parent_ = nullptr;
        ticks += c->tickCount_;
        masks += c->maskCount_;
    }
    if (ticks) adjustTickCount(-ticks);
    if (masks) adjustMaskCount(-masks);
    bumpSubtree();
    while (!gone.empty()) gone.pop_back();
}

void Node::setChildIndex(Node* child, size_t index) {
    int from = indexOf(child);
    if (from < 0) return;
    index = std::min(index, children_.size() - 1);
    if (size_t(from) == index) return;
    auto c = std::move(children_[size_t(from)]);
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + ptrdiff_t(index), std::move(c));
    bumpSubtree();
}

bool Node::contains(const Node* n) const {
    for (; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

Stage* Node::stage() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return n->stage_;
}

void Node::attachStage(Stage* s) { stage_ = s; }

// ---- geometry

Affine Node::localTransform() const {
    if (rotation_ == 0) return {scaleX_, 0, 0, scaleY_, x_, y_};
    return Affine::translate(x_, y_) * Affine::rotateDegrees(rotation_) * Affine::scale(scaleX_, scaleY_);
}

Affine Node::transformTo(const Node* ancestor) const {
    Affine m;
    for (const Node* n = this; n && n != ancestor; n = n->parent_) m = n->localTransform() * m;
    return m;
}

Point Node::globalToLocal(Point stagePoint) const { return transformTo(nullptr).inverted().apply(stagePoint); }

Point Node::localToGlobal(Point local) const { return transformTo(nullptr).apply(local); }

Rect Node::contentBounds() const {
    // Any change that can move the bounds bumps subtreeVersion_, so the version keys the cache.
    if (boundsVersion_ == subtreeVersion_) return boundsCache_;
    Rect r = ownBounds();
    for (auto& c : children_) {
        if (!c->visible_ || c->isMask()) continue;
        r = r.united(c->localTransform().mapRect(c->contentBounds()));
    }
    boundsCache_ = r;
    boundsVersion_ = subtreeVersion_;
    return r;
}

double Node::displayedWidth() const { return localTransform().mapRect(contentBounds()).w; }
double Node::displayedHeight() const { return localTransform().mapRect(contentBounds()).h; }

bool Node::hitOwnContent(Point local) const { return ownBounds().contains(local); }

// ---- events

void Node::adjustTickCount(int delta) {
    for (Node* n = this; n; n = n->parent_) n->tickCount_ += delta;
}

void Node::pruneListeners() {
    int ticks = 0;
    auto dead = std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& r) {
        if (r->active) return false;
        if (r->type == EventType::Tick) ++ticks;
        return true;
    });
    if (dead == listeners_.end()) return;
    listeners_.erase(dead, listeners_.end());
    if (ticks) {
        ownTicks_ -= ticks;
        adjustTickCount(-ticks);
    }
}

Connection Node::on(EventType type, Listener fn, HandlerKey key) {
    pruneListeners();
    if (key) {
        for (auto& r : listeners_)
            if (r->active && r->type == type && r->key == key) return Connection();
    }
    auto rec = std::make_shared<detail::ListenerRecord>(type, key, std::move(fn));
    listeners_.push_back(rec);
    if (type == EventType::Tick) {
        ++ownTicks_;
        adjustTickCount(1);
    }
    return Connection(rec);
}

bool Node::hasListeners(EventType type) const {
    for (auto& r : listeners_)
        if (r->active && r->type == type) return true;
    return false;
}

void Node::dispatchHere(Event& e) {
    pruneListeners();
    size_t base = t_calling.size();
    for (auto& r : listeners_)
        if (r->type == e.type) t_calling.push_back(r);
    size_t end = t_calling.size();
    if (end == base) return;
    // Keeps the handle block alive so that a node destroyed by a handler is noticed.
    std::shared_ptr<detail::NodeHandle> self = handle_;
    for (size_t i = base; i < end; ++i) {
        detail::ListenerRecord* r = t_calling[i].get();
        if (!r->active) continue;
        e.currentTarget = this;
        r->fn(e);
        if (!self->node) break;
    }
    t_calling.resize(base);
}

// ---- controller

void Node::setController(std::unique_ptr<Controller> c) {
    // The old one goes first, so its connections are dropped before the new one wires its own.
    controller_.reset();
    controller_ = std::move(c);
}

Node& Controller::need(std::string_view path) const {
    Node* n = node_.find(path);
    if (!n) failMissingNode(node_, path, "");
    return *n;
}

void failMissingNode(const Node& owner, std::string_view path, std::string_view wanted) {
    std::string sym = owner.symbol().empty() ? std::string("(no symbol)") : owner.symbol();
    std::string type(wanted);
    if (!type.empty()) {
        int status = 0;
        char* plain = abi::__cxa_demangle(type.c_str(), nullptr, nullptr, &status);
        if (status == 0 && plain) type = plain;
        std::free(plain);
    }
    std::string where = "symbol " + sym + " (node \"" + owner.name() + "\")";
    if (type.empty())
        assetFault(where + " has no child \"" + std::string(path) + "\"");
    assetFault(where + ": child \"" + std::string(path) + "\" is missing or not a " + type);
}

void assetFault(const std::string& what) {
    std::fprintf(stderr, "tinta: asset fault: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace tinta

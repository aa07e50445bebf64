// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/blend_mode.h"
#include "engine/events.h"
#include "engine/filters.h"
#include "engine/geometry.h"

namespace tinta {

class Controller;
class Stage;

// What the renderer keeps per node (a cached layer); owned by the node.
struct NodeRenderCache {
    virtual ~NodeRenderCache() = default;
};

namespace detail {
struct NodeHandle {
    Node* node;
};
}  // namespace detail

// A pointer that turns null when its node is destroyed.
class WeakNode {
public:
    WeakNode() = default;
    explicit WeakNode(std::shared_ptr<detail::NodeHandle> h) : h_(std::move(h)) {}
    Node* get() const { return h_ ? h_->node : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const WeakNode& o) const { return get() == o.get(); }

private:
    std::shared_ptr<detail::NodeHandle> h_;
};

// A node of the retained display tree. A parent owns its children; everyone else holds plain
// pointers that are valid while the node lives (or a WeakNode where it may go first).
class Node {
public:
    enum class Kind { Container, Bitmap, Picture, Text, Shape, Clip };

    explicit Node(Kind kind = Kind::Container);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // The scene symbol this node was made from ("" for plain nodes).
    const std::string& symbol() const { return symbol_; }
    void setSymbol(std::string s) { symbol_ = std::move(s); }

    // Transform: position in the parent, scale, rotation in degrees clockwise about the origin.
    double x() const { return x_; }
    double y() const { return y_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    double rotation() const { return rotation_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y);
    void setScale(double v) { setScale(v, v); }
    void setScale(double sx, double sy);
    void setRotation(double deg);

    bool visible() const { return visible_; }
    void setVisible(bool v);
    // Multiplies the layer's alpha; may exceed 1, the composite alpha is clamped.
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    BlendMode blendMode() const { return blend_; }
    void setBlendMode(BlendMode m);
    const FilterList& filters() const { return filters_; }
    // Setting a list equal to the current one changes nothing.
    void setFilters(FilterList f);
    void clearFilters() { setFilters({}); }
    // The mask's drawn shape clips this node; a node used as a mask is not drawn itself. A mask
    // that would close a loop of masks is refused (the node is left unmasked).
    Node* mask() const { return mask_.get(); }
    void setMask(Node* m);
    bool isMask() const { return !maskees_.empty(); }

    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    // When false, hits on descendants make this node the target.
    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

    // Tree.
    Node* parent() const { return parent_; }
    size_t numChildren() const { return children_.size(); }
    Node* childAt(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    int indexOf(const Node* child) const;
    // Direct child by instance name.
    Node* child(std::string_view name) const;
    // By path "a/b/c" of direct children, or by a single name searched breadth-first among
    // all descendants (the shallowest match).
    Node* find(std::string_view path) const;
    template <class T>
    T* find(std::string_view path) const {
        return dynamic_cast<T*>(find(path));
    }
    Node* addChild(std::unique_ptr<Node> child);
    Node* addChildAt(std::unique_ptr<Node> child, size_t index);
    template <class T>
    T* add(std::unique_ptr<T> child) {
        T* raw = child.get();
        addChild(std::move(child));
        return raw;
    }
    std::unique_ptr<Node> removeChild(Node* child);
    std::unique_ptr<Node> removeChildAt(size_t index);
    void removeAllChildren();
    // Moves an existing child to a new index.
    void setChildIndex(Node* child, size_t index);
    // True for the node itself and all its descendants.
    bool contains(const Node* n) const;
    Node* root();
    // The stage this node is on, or null.
    Stage* stage() const;

    // Geometry.
    Affine localTransform() const;  // maps this node's coordinates into its parent's
    // Maps this node's coordinates into `ancestor`'s (null: the root's).
    Affine transformTo(const Node* ancestor) const;
    Point globalToLocal(Point stagePoint) const;
    Point localToGlobal(Point local) const;
    // The node's own content (not its children), in its own coordinates.
    virtual Rect ownBounds() const { return {}; }
    // Own content and visible children, in this node's coordinates.
    Rect contentBounds() const;
    // Width and height of the content as shown in the parent (scale and rotation included).
    double displayedWidth() const;
    double displayedHeight() const;
    // Whether the node's own content is hit at a point in its own coordinates.
    virtual bool hitOwnContent(Point local) const;

    // Events. Registering the same keyed handler again while it is connected has no effect
    // (the returned connection is then inert).
    Connection on(EventType type, Listener fn, HandlerKey key = {});
    template <class T>
    Connection on(EventType type, T* obj, void (T::*method)(Event&)) {
        return on(
            type, [obj, method](Event& e) { (obj->*method)(e); }, handlerKey(obj, method));
    }
    bool hasListeners(EventType type) const;
    // Runs this node's listeners for e.type (used by the stage's dispatch).
    void dispatchHere(Event& e);

    // Behaviour attached to the node (a symbol's controller); destroyed before the children.
    void setController(std::unique_ptr<Controller> c);
    Controller* controller() const { return controller_.get(); }
    template <class T>
    T* controllerAs() const {
        return dynamic_cast<T*>(controller_.get());
    }

    WeakNode weak() const { return WeakNode(handle_); }

    // Change tracking for the renderer. `subtreeVersion` changes whenever anything that this
    // node draws in its own coordinates changes (own content, filters, any descendant);
    // `version` changes whenever the node's appearance in its parent changes at all.
    uint64_t subtreeVersion() const { return subtreeVersion_; }
    uint64_t transformVersion() const { return transformVersion_; }
    mutable std::unique_ptr<NodeRenderCache> renderCache;
    // The raster the renderer last drew the node's own art, text or shape with; it lives as long
    // as the node shows it.
    mutable std::shared_ptr<const void> heldRaster;

protected:
    // Own content changed (pixels, text, art): the node must be redrawn.
    void contentChanged();
    // Transform, visibility, alpha, blend or mask changed: the parent's drawing changes.
    void placementChanged();

private:
    friend class Stage;
    void attachStage(Stage* s);
    void adjustTickCount(int delta);
    void bumpSubtree();
    void bumpPlacement();
    static void reachUp(Node* from, uint64_t version);
    static void bumpMasksWithin(Node& n, uint64_t version);
    static void bumpMaskees(Node& mask, uint64_t version);
    void adjustMaskCount(int delta);
    void pruneListeners();
    void detachMask();

    Kind kind_;
    std::string name_, symbol_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    bool visible_ = true, mouseEnabled_ = true, mouseChildren_ = true;
    BlendMode blend_ = BlendMode::Normal;
    FilterList filters_;
    WeakNode mask_;
    Node* parent_ = nullptr;
    Stage* stage_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::shared_ptr<detail::ListenerRecord>> listeners_;
    int tickCount_ = 0;  // tick listeners in this subtree, so the tick skips quiet branches
    std::unique_ptr<Controller> controller_;
    std::shared_ptr<detail::NodeHandle> handle_;
    uint64_t subtreeVersion_ = 0, transformVersion_ = 0;
    int ownTicks_ = 0;                 // tick records in listeners_, active or not yet pruned
    std::vector<Node*> maskees_;       // nodes that use this one as their mask
    int maskCount_ = 0;                // masks in this subtree, so a move reaches only their branches
    uint64_t maskStamp_ = 0;           // the last change this mask passed on to its maskees
    mutable Rect boundsCache_;
    mutable uint64_t boundsVersion_ = 0;
};

// Behaviour given to a node by code, registered for a symbol name.
class Controller {
public:
    explicit Controller(Node& node) : node_(node) {}
    virtual ~Controller() = default;
    // Runs once the node and everything inside it exist.
    virtual void setup() {}
    Node& node() const { return node_; }
    // A named descendant that the art must provide; a missing one is an asset fault that is
    // reported with the symbol and the name and ends the program.
    Node& need(std::string_view path) const;
    template <class T>
    T& need(std::string_view path) const;

protected:
    // Listeners this controller owns; they go with it.
    void keep(Connection c) { connections_.push_back(std::move(c)); }
    std::vector<Connection> connections_;

private:
    Node& node_;
};

[[noreturn]] void failMissingNode(const Node& owner, std::string_view path, std::string_view wanted);
// The one report of an asset fault (art, scene or table that the program cannot run without):
// "tinta: asset fault: " and what is wrong on one line, then the program ends.
[[noreturn]] void assetFault(const std::string& what);

template <class T>
T& Controller::need(std::string_view path) const {
    Node& n = need(path);
    T* t = dynamic_cast<T*>(&n);
    if (!t) failMissingNode(node_, path, typeid(T).name());
    return *t;
}

}  // namespace tinta

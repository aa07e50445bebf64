// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scene/library.h"

#include "engine/bitmap_node.h"
#include "engine/clip.h"
#include "engine/node.h"
#include "engine/picture_node.h"

namespace tinta {

// Loads the scene files still pending, on the first lookup that misses. True means something was
// read and the caller should search again; false means the miss is final.
bool SceneLibrary::readRest() const {
    if (rest_.empty()) return false;
    // The assets are the program's own: a fault in them ends it, naming the file and place.
    auto read = const_cast<SceneLibrary*>(this)->loadRest();
    if (!read) assetFault(read.error().message);
    return true;
}

const SymbolDef* SceneLibrary::symbol(std::string_view name) const {
    auto it = symbols_.find(name);
    if (it == symbols_.end() && readRest()) it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : it->second.get();
}

const Table* SceneLibrary::table(std::string_view name) const {
    auto it = tables_.find(name);
    if (it == tables_.end() && readRest()) it = tables_.find(name);
    return it == tables_.end() ? nullptr : &it->second;
}

const FilterList* SceneLibrary::preset(std::string_view id) const {
    auto it = presets_.find(id);
    if (it == presets_.end() && readRest()) it = presets_.find(id);
    return it == presets_.end() ? nullptr : &it->second;
}

Result<bool> SceneLibrary::registerController(std::string symbolName, ControllerFactory factory) {
    // While files are still unread an unknown name cannot be ruled out, so it is accepted without
    // loading them. Registering a symbol again replaces its factory.
    if (!symbols_.count(symbolName) && rest_.empty())
        return Error{"controller for \"" + symbolName + "\": no scene file defines that symbol"};
    controllers_[std::move(symbolName)] = std::move(factory);
    return true;
}

namespace {

// Sets only what the definition gives and leaves the rest as the node has it. A symbol's instance
// passes here twice, first with the symbol's body and then with its own overrides: a body alpha of
// 0.5 survives an instance that gives only x.
void applyCommon(Node& n, const NodeDef& d) {
    if (!d.name.empty()) n.setName(d.name);
    if (d.x || d.y) n.setPosition(d.x.value_or(n.x()), d.y.value_or(n.y()));
    if (d.scaleX || d.scaleY) n.setScale(d.scaleX.value_or(n.scaleX()), d.scaleY.value_or(n.scaleY()));
    if (d.rotation) n.setRotation(*d.rotation);
    if (d.alpha) n.setAlpha(*d.alpha);
    if (d.visible) n.setVisible(*d.visible);
    if (d.mouseEnabled) n.setMouseEnabled(*d.mouseEnabled);
    if (d.mouseChildren) n.setMouseChildren(*d.mouseChildren);
    if (d.blend) n.setBlendMode(*d.blend);
    if (d.filters) n.setFilters(*d.filters);
}

}  // namespace

void SceneLibrary::addChildren(Node& parent, const std::vector<NodeDef>& defs) {
    // An instance may already have children from its symbol's body; the search for masks covers
    // just those added by this call.
    size_t first = parent.numChildren();
    for (auto& c : defs)
        if (auto n = build(c)) parent.addChild(std::move(n));
    // Masks are looked up once all the children are built, so a node can name a sibling that comes
    // after it.
    std::vector<Node*> siblings;
    for (size_t k = first; k < parent.numChildren(); ++k) siblings.push_back(parent.childAt(k));
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].mask.empty() || first + i >= parent.numChildren()) continue;
        if (Node* m = maskSibling(siblings, defs[i].mask)) parent.childAt(first + i)->setMask(m);
    }
}

std::unique_ptr<Node> SceneLibrary::buildPlain(const NodeDef& d) {
    std::unique_ptr<Node> n;
    switch (d.kind) {
        case Node::Kind::Picture: {
            auto p = std::make_unique<PictureNode>(d.art);
            if (d.art && (d.width > 0 || d.height > 0) && d.art->width() > 0 && d.art->height() > 0) {
                // One given side keeps the art's proportions.
                double sx = d.width > 0 ? d.width / d.art->width() : 0;
                double sy = d.height > 0 ? d.height / d.art->height() : 0;
                // With art of 100 x 50 and only a width of 200, sx is 2 and sy is 0, so both
                // scales become 2. With both sides given each axis is stretched on its own.
                p->setScale(sx > 0 ? sx : sy, sy > 0 ? sy : sx);
            }
            n = std::move(p);
            break;
        }
        case Node::Kind::Text: {
            auto t = std::make_unique<TextField>();
            t->setBox(d.width, d.height);
            t->setStyle(d.textStyle);
            t->setText(d.text);
            n = std::move(t);
            break;
        }
        case Node::Kind::Shape: {
            auto s = std::make_unique<ShapeNode>();
            s->setSize(d.width, d.height);
            s->setStyle(d.shape);
            n = std::move(s);
            break;
        }
        default: n = std::make_unique<Node>(); break;
    }
    // This comes after the sizing, so a scale in the definition replaces the one derived from the
    // display size, axis by axis.
    applyCommon(*n, d);
    addChildren(*n, d.children);
    return n;
}

std::unique_ptr<Node> SceneLibrary::buildSymbol(const std::shared_ptr<const SymbolDef>& sym) {
    std::unique_ptr<Node> n;
    if (sym->isClip) {
        // A clip gets the shared definition and this library rather than children built here from
        // the body.
        n = std::make_unique<Clip>(sym, this);
        applyCommon(*n, sym->body);
    } else {
        n = buildPlain(sym->body);
    }
    // `finish` finds the controller by this name; nodes without one are passed over there.
    n->setSymbol(sym->name);
    return n;
}

// For an instance only the common properties and extra children of `d` count; its kind, art, text
// and size are not read. Null when no file defines the symbol. No controller is attached until
// `finish` runs.
std::unique_ptr<Node> SceneLibrary::build(const NodeDef& d) {
    if (d.symbol.empty()) return buildPlain(d);
    auto it = symbols_.find(d.symbol);
    if (it == symbols_.end() && readRest()) it = symbols_.find(d.symbol);
    if (it == symbols_.end()) return nullptr;
    auto n = buildSymbol(it->second);
    applyCommon(*n, d);
    addChildren(*n, d.children);
    return n;
}

std::unique_ptr<Node> SceneLibrary::instantiate(std::string_view symbolName) {
    auto it = symbols_.find(symbolName);
    if (it == symbols_.end() && readRest()) it = symbols_.find(symbolName);
    if (it == symbols_.end()) return nullptr;
    auto n = buildSymbol(it->second);
    if (n->name().empty()) n->setName(std::string(symbolName));
    // Set-ups run only now, with the whole subtree in place.
    finish(*n);
    return n;
}

void SceneLibrary::finish(Node& subtreeRoot) {
    // The subtree as it is now, children before parents; what set-ups add or destroy is not
    // visited again (nested clips finish their own new children).
    std::vector<WeakNode> order;
    auto walk = [&](auto& self, Node& n) -> void {
        for (auto& c : n.children()) self(self, *c);
        order.push_back(n.weak());
    };
    walk(walk, subtreeRoot);
    for (WeakNode& w : order) {
        Node* n = w.get();
        // A node destroyed by an earlier set-up reads as null here. One that already has a
        // controller is skipped, so finishing a subtree again does not set it up twice.
        if (!n || n->symbol().empty() || n->controller()) continue;
        auto f = controllers_.find(n->symbol());
        if (f == controllers_.end() || !f->second) continue;
        n->setController(f->second(*n));
        // A factory may return null, which leaves the node without a controller.
        if (Controller* c = n->controller()) c->setup();
    }
    // Scripts wait for a second pass so that every set-up above has run before the first of them.
    for (WeakNode& w : order) {
        Node* n = w.get();
        if (!n || n->kind() != Node::Kind::Clip) continue;
        auto* clip = static_cast<Clip*>(n);
        if (clip->started_) continue;
        // Marked before the script runs, so a `finish` reached from inside it does not start this
        // clip again. A clip that a set-up has moved off state 1 is marked too, but skips that
        // script.
        clip->started_ = true;
        if (clip->currentState() == 1) clip->runScript(1);
    }
}

}  // namespace tinta

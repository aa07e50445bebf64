// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/snapshot.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/bitmap_node.h"
#include "engine/picture_node.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"

namespace tinta {

namespace {

// Builds a detached copy of a node tree in two passes. The first recurses from the root:
// ownContentOf makes a node with the original's content, then Copier sets the common properties,
// records which copy stands for which original and adds the copied children. The second sets the
// masks, because a mask may sit anywhere in the tree and its copy may not exist until the walk has
// ended.
std::unique_ptr<Node> ownContentOf(const Node& n) {
    switch (n.kind()) {
        case Node::Kind::Bitmap:
            return std::make_unique<BitmapNode>(static_cast<const BitmapNode&>(n).pixels());
        case Node::Kind::Picture:
            return std::make_unique<PictureNode>(static_cast<const PictureNode&>(n).art());
        case Node::Kind::Text: {
            const auto& from = static_cast<const TextField&>(n);
            auto t = std::make_unique<TextField>();
            t->setBox(from.boxWidth(), from.boxHeight());
            t->setStyle(from.style());
            t->setText(from.text());
            return t;
        }
        case Node::Kind::Shape: {
            const auto& from = static_cast<const ShapeNode&>(n);
            auto s = std::make_unique<ShapeNode>();
            s->setSize(from.shapeWidth(), from.shapeHeight());
            s->setStyle(from.style());
            return s;
        }
        case Node::Kind::Container:
        case Node::Kind::Clip: break;
    }
    return std::make_unique<Node>();
}

struct Copier {
    // Keyed by the original's address. The map owns nothing: its values point into the tree being
    // built.
    std::unordered_map<const Node*, Node*> copies;
    std::vector<std::pair<Node*, const Node*>> masked;  // copy, and the original's mask

    std::unique_ptr<Node> copy(const Node& n) {
        auto c = ownContentOf(n);
        c->setName(n.name());
        c->setPosition(n.x(), n.y());
        c->setScale(n.scaleX(), n.scaleY());
        c->setRotation(n.rotation());
        c->setVisible(n.visible());
        c->setAlpha(n.alpha());
        c->setBlendMode(n.blendMode());
        c->setFilters(n.filters());
        copies[&n] = c.get();
        if (n.mask()) masked.emplace_back(c.get(), n.mask());
        // Children are added in their original order, which keeps the stacking.
        for (const auto& child : n.children()) c->addChild(copy(*child));
        return c;
    }
};

}  // namespace

std::unique_ptr<Node> snapshotForDrawing(const Node& root) {
    Copier copier;
    auto out = copier.copy(root);
    for (auto [node, mask] : copier.masked) {
        auto it = copier.copies.find(mask);
        // The walk never reached this mask, so it lies outside the subtree. Returning here also
        // destroys the partial copy, which out still owns.
        if (it == copier.copies.end()) return nullptr;
        node->setMask(it->second);
    }
    return out;
}

}  // namespace tinta

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "engine/art.h"
#include "engine/node.h"

namespace tinta {

// Shows a piece of artwork (SVG or raster) at its intrinsic size; transparent parts are not hit.
class PictureNode : public Node {
public:
    explicit PictureNode(ArtPtr art = nullptr) : Node(Kind::Picture), art_(std::move(art)) {}
    const ArtPtr& art() const { return art_; }
    // The renderer's word that the art's raster, missing from its last drawing, is ready.
    void artArrived() { contentChanged(); }
    Rect ownBounds() const override { return art_ ? Rect{0, 0, art_->width(), art_->height()} : Rect{}; }
    bool hitOwnContent(Point p) const override {
        return art_ && ownBounds().contains(p) && art_->covers(p);
    }

private:
    ArtPtr art_;
};

}  // namespace tinta

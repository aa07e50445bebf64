// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "engine/node.h"

namespace tinta {

// A filled rounded rectangle (0, 0, width, height): panels, backings and masks.
struct ShapeStyle {
    uint32_t fill = 0xff22232a;       // unpremultiplied ARGB, top colour of a gradient
    uint32_t fillBottom = 0;          // with gradient: bottom colour
    bool gradient = false;            // vertical linear gradient from fill to fillBottom
    uint32_t stroke = 0;              // 0: no stroke
    double strokeWidth = 0;
    double radius = 0;
    bool operator==(const ShapeStyle&) const = default;
};

class ShapeNode : public Node {
public:
    ShapeNode() : Node(Kind::Shape) {}
    double shapeWidth() const { return w_; }
    double shapeHeight() const { return h_; }
    void setSize(double w, double h) {
        w_ = w;
        h_ = h;
        contentChanged();
    }
    const ShapeStyle& style() const { return style_; }
    void setStyle(ShapeStyle s) {
        if (s == style_) return;
        style_ = s;
        contentChanged();
    }
    Rect ownBounds() const override { return {0, 0, w_, h_}; }

private:
    double w_ = 0, h_ = 0;
    ShapeStyle style_;
};

}  // namespace tinta

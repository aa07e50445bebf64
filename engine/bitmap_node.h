// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/pixel_buffer.h"

namespace tinta {

// Where a buffer's stored pixel (x, y) lands in its upright picture: its EXIF orientation as
// a transform, so that a turned photo is drawn (and saved) turned instead of being copied.
inline Affine uprightFromStored(const PixelBuffer& px) {
    const double w = px.width(), h = px.height();
    switch (px.orientation()) {
        case 2: return {-1, 0, 0, 1, w, 0};   // mirrored
        case 3: return {-1, 0, 0, -1, w, h};  // half a turn
        case 4: return {1, 0, 0, -1, 0, h};   // flipped
        case 5: return {0, 1, 1, 0, 0, 0};    // transposed
        case 6: return {0, 1, -1, 0, h, 0};   // a quarter turn clockwise
        case 7: return {0, -1, -1, 0, h, w};  // transversed
        case 8: return {0, -1, 1, 0, 0, w};   // a quarter turn anticlockwise
        default: return {};
    }
}

// Shows a shared, immutable pixel buffer at one unit per pixel, upright by the buffer's
// orientation; never copies it.
class BitmapNode : public Node {
public:
    explicit BitmapNode(PixelBufferPtr pixels = nullptr) : Node(Kind::Bitmap), pixels_(std::move(pixels)) {}
    const PixelBufferPtr& pixels() const { return pixels_; }
    void setPixels(PixelBufferPtr p) {
        pixels_ = std::move(p);
        contentChanged();
    }
    Rect ownBounds() const override {
        return pixels_ ? Rect{0, 0, double(pixels_->uprightWidth()), double(pixels_->uprightHeight())} : Rect{};
    }

private:
    PixelBufferPtr pixels_;
};

}  // namespace tinta

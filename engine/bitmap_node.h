#pragma once
#include "engine/node.h"
#include "engine/pixel_buffer.h"

namespace tinta {

// Shows a shared, immutable pixel buffer at one unit per pixel; never copies it.
class BitmapNode : public Node {
public:
    explicit BitmapNode(PixelBufferPtr pixels = nullptr) : Node(Kind::Bitmap), pixels_(std::move(pixels)) {}
    const PixelBufferPtr& pixels() const { return pixels_; }
    void setPixels(PixelBufferPtr p) {
        pixels_ = std::move(p);
        contentChanged();
    }
    Rect ownBounds() const override {
        return pixels_ ? Rect{0, 0, double(pixels_->width()), double(pixels_->height())} : Rect{};
    }

private:
    PixelBufferPtr pixels_;
};

}  // namespace tinta

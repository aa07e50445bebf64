#pragma once
#include <memory>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/pixel_buffer.h"
#include "engine/renderer/surface.h"

namespace tinta {

// Draws display subtrees onto premultiplied ARGB32 surfaces. Vector art and text go through
// cairo, pango and librsvg at the device scale; bitmaps, filters and blend modes through our
// own kernels. Caches (mip chains per pixel buffer, rasterised art, layers of filtered nodes)
// belong to the renderer and the nodes' render slots, never to the app.
class Renderer {
public:
    Renderer();
    ~Renderer();

    // Draws `node` (with its own transform) composited onto `target`, where `device` maps
    // the node's parent's coordinates to target pixels. The target is not cleared.
    void draw(const Node& node, SurfaceView target, const Affine& device);
    // The node's subtree in the node's own coordinates (its own position, scale and rotation
    // left out; its filters, alpha and everything inside applied) onto a new opaque-white
    // bitmap of w x h pixels, one unit per pixel, cut to it.
    std::shared_ptr<PixelBuffer> renderToBitmap(const Node& node, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tinta

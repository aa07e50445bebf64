// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/pixel_buffer.h"
#include "engine/renderer/kernels.h"
#include "engine/renderer/surface.h"

namespace tinta {

// What the renderer did since the last reset, for tests and benchmarks.
struct RenderStats {
    uint64_t layersRendered = 0;  // layers drawn and filtered afresh
    uint64_t layersReused = 0;    // cached layers composited again without drawing their content
    uint64_t rasterised = 0;      // vector art, text and shapes rasterised (raster cache misses)
    uint64_t bitmapsDrawn = 0;    // bitmap and raster-art draws (each mip level drawn counts once)
    uint64_t artWaiting = 0;      // art left out of a drawing because its raster was not ready
};

// Draws display subtrees onto premultiplied ARGB32 surfaces. Vector art and text go through
// cairo, pango and librsvg at the device scale; bitmaps, filters and blend modes through our
// own kernels. Caches (mip chains per pixel buffer, rasterised art, layers of filtered nodes)
// belong to the renderer and the nodes' render slots, never to the app.
class ArtService;
class ArtRaster;

class Renderer {
public:
    Renderer();
    ~Renderer();

    // Draws `node` (with its own transform) composited onto `target`, where `device` maps
    // the node's parent's coordinates to target pixels. The target is not cleared.
    void draw(const Node& node, SurfaceView target, const Affine& device);
    // The same, touching only the pixels inside `clip`, which get what a drawing of the whole
    // target gives them (a frame redraws just what changed, see DamageTracker).
    void draw(const Node& node, SurfaceView target, const Affine& device, const kernels::PixelRect& clip);
    // Fills the target with `clearColour` (unpremultiplied ARGB), then draws `root`.
    void drawFrame(const Node& root, SurfaceView target, const Affine& device, uint32_t clearColour);
    // The same inside `clip` only.
    void drawFrame(const Node& root, SurfaceView target, const Affine& device, uint32_t clearColour,
                   const kernels::PixelRect& clip);
    // The node's subtree in the node's own coordinates (its own position, scale and rotation
    // left out; its filters, alpha and everything inside applied) onto a new opaque-white
    // bitmap of w x h pixels, one unit per pixel, cut to it. Never reuses cached layers.
    std::shared_ptr<PixelBuffer> renderToBitmap(const Node& node, int width, int height);

    // Art on screen comes from `service` (null: made during the drawing, as saves always are):
    // a picture whose raster is not ready draws nothing and waits. The service must outlive
    // the renderer's use of it.
    void setArtService(ArtService* service);
    // After the service's tick(): marks the waiting pictures whose rasters are ready as
    // changed, so the next frame draws them; returns how many.
    size_t artArrived();
    // Pictures drawn since their last arrival whose rasters are still not ready (a frame that
    // drew any is not complete).
    size_t artWaiting() const;
    // Asks the art service, ahead of need, for the art of `root`'s visible subtree as a save
    // draws it (root's own coordinates, one unit per pixel; vector art rasterised, raster art
    // decoded) and returns the rasters, ready or not, for the caller to hold. Empty without a
    // service.
    std::vector<std::shared_ptr<const ArtRaster>> prefetchForSave(const Node& root);
    // For a renderer without a service (a save's, on a worker): rasters to draw instead of
    // rasterising the same art at the same scale again, every one ready (looked at on the
    // thread that asked for them, before they are handed over).
    void useRasters(std::vector<std::shared_ptr<const ArtRaster>> ready);

    // With layer caching off every layer is drawn afresh and no node's cache is touched (for
    // one-off drawings beside the screen's renderer, and for measuring).
    void setLayerCaching(bool on);
    bool layerCaching() const;

    const RenderStats& stats() const;
    void resetStats();
    // The bytes of the rasters of art, text and shapes alive now: each stays as long as a node
    // that drew it does.
    size_t rasterCacheBytes() const;
    // Forgets the shared rasters (nodes keep theirs) and drops the pooled layer memory (cached
    // layers stay with their nodes).
    void trimCaches();
    // Drops the rasters and cached layers that the hidden parts of `root` hold (masks aside):
    // a hidden part asks for them again only once it is shown.
    void releaseHidden(const Node& root);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tinta

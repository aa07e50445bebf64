// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/art.h"
#include "engine/geometry.h"
#include "engine/pixel_buffer.h"

namespace tinta {

// How art is drawn at one device transform: the scale from art units to raster pixels and
// the raster's size. Axis-aligned art is rasterised at its exact scale and put down on whole
// pixels; turned art at a scale bucket of 2^(1/4) and sampled with what remains of the
// transform. Art larger than the raster limit is rasterised smaller and sampled up.
struct RasterPlan {
    double sx = 0, sy = 0;
    int pw = 0, ph = 0;
    bool aligned = false;
    bool valid() const { return pw > 0 && ph > 0; }
};
RasterPlan planRaster(double w, double h, const Affine& device);

// One piece of art made ready for drawing: vector art rasterised at one scale, or raster art's
// pixels decoded. Shared by everyone who asked for the same thing; holding it keeps it (and
// the art) alive.
class ArtRaster {
public:
    const ArtPtr& art() const { return art_; }
    // App thread: whether the work is done and was published by ArtService::tick().
    bool ready() const { return ready_; }
    // Once ready: the pixels (premultiplied ARGB32), null when the art could not be read.
    const PixelBufferPtr& pixels() const { return pixels_; }
    // The scale the pixels are at (1 for decoded raster art).
    double sx() const { return sx_; }
    double sy() const { return sy_; }

private:
    friend class ArtService;
    ArtPtr art_;
    double sx_ = 1, sy_ = 1;
    int pw_ = 0, ph_ = 0;
    bool decode_ = false;  // raster art's pixels rather than a raster at a scale
    bool ready_ = false;
    PixelBufferPtr pixels_;
};
using ArtRasterPtr = std::shared_ptr<const ArtRaster>;

// Decodes and rasterises art on worker threads of its own, so that the thread that asks never
// parses, decodes or rasterises art and never waits for it.
//
// - request() returns the raster for (art, scale, size): the one alive already (ready or on
//   its way) or a new one queued for the workers. It never blocks. Holding the result keeps
//   the raster; when every holder has dropped it before a worker started on it, it is never
//   made (a screen that was left costs nothing more).
// - Workers finish in any order; what they finished becomes ready() only in tick(), on the
//   asking thread, which also says how many became ready. The wake-up callback runs on a
//   worker each time something waits for tick(), so a loop asleep at rest can wake.
// - Priority: Visible work (art on screen now) goes before Ahead work (prefetch: art next to
//   the viewport, the state a save will draw); a later Visible request for the same raster
//   moves it ahead.
// - With no threads, request() does the work at once on the calling thread and the raster is
//   ready when it returns (tools and one-off drawings that must be complete).
//
// All calls but the wake-up come from one thread (the app thread).
class ArtService {
public:
    enum class Priority { Visible, Ahead };

    explicit ArtService(unsigned threads);
    // Drops the queued work and joins the workers.
    ~ArtService();
    ArtService(const ArtService&) = delete;
    ArtService& operator=(const ArtService&) = delete;

    void setWakeup(std::function<void()> wake);

    // Vector art rasterised as `plan` says (raster art is decoded instead; the plan is unused).
    ArtRasterPtr request(const ArtPtr& art, const RasterPlan& plan, Priority priority = Priority::Visible);
    // Raster art's pixels decoded (vector art: rasterised at its own size).
    ArtRasterPtr requestPixels(const ArtPtr& art, Priority priority = Priority::Visible);
    // The same as request() with the plan the renderer makes for `device`: what a prefetch
    // calls so that the renderer later finds the very raster it asked for.
    ArtRasterPtr prefetch(const ArtPtr& art, const Affine& device);

    // Publishes what the workers finished; returns how many rasters became ready.
    size_t tick();
    // Requests queued or being worked on and not yet published by tick().
    size_t outstanding() const;
    unsigned threads() const;
    // The ids of the art whose rasters someone holds now, made or on their way.
    std::vector<uint64_t> artInUse() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tinta

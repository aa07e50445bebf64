// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/pixel_buffer.h"
#include "engine/result.h"

typedef struct _cairo cairo_t;

namespace tinta {

// Immutable artwork from the assets: an SVG drawing or a raster picture (PNG), with an
// intrinsic size in art units. Shared by every picture node that shows it.
//
// Art opened from a file knows only its size until it is first drawn: the SVG is parsed, or
// the PNG decoded, by whichever thread draws it (the art service's workers on screen), and
// nothing of the content stays in the Art itself. librsvg handles are not safe to use from
// two threads at once, so every thread parses its own handle of an SVG and keeps the ones it
// used last (see draw()) until they are released (releaseHandles()); each thread's handles have
// a lock of their own, which only a release ever contends.
class Art {
public:
    // Reads the whole file now (the SVG parsed, the PNG decoded): a fault in the content is an
    // error at once.
    static Result<std::shared_ptr<const Art>> load(const std::string& path);
    // Reads only what gives the size (the SVG's root element, the PNG's header); the content is
    // read when the art is first drawn. A file that cannot be read then draws nothing.
    static Result<std::shared_ptr<const Art>> open(const std::string& path);
    static Result<std::shared_ptr<const Art>> fromSvg(const std::string& svgText, const std::string& nameForErrors);
    static std::shared_ptr<const Art> fromPixels(PixelBufferPtr pixels);
    ~Art();

    double width() const { return width_; }
    double height() const { return height_; }
    bool isVector() const { return kind_ == Kind::Svg; }
    // A number no other Art of this run has (keys of rasters; an address may be reused).
    uint64_t id() const { return id_; }
    // The file it came from (empty for art made in memory), for messages.
    const std::string& path() const { return path_; }
    // Raster art's pixels: those it was made from, or the file decoded afresh on every call
    // (callers share the result; the Art keeps none). Null for vector art or a bad file.
    PixelBufferPtr decodePixels() const;
    // Draws the art in art units onto a cairo context (current transform applies). Vector art
    // is drawn with the calling thread's own librsvg handle, parsed on its first use there.
    void draw(cairo_t* cr) const;
    // Drops the parsed librsvg handles that every thread keeps but, of each piece of art whose id
    // is in `keep`, the one used last: art drawn again later is parsed again then, on the thread
    // that draws it. Callable from any thread; a thread drawing at the time finishes first.
    static void releaseHandles(std::vector<uint64_t> keep = {});
    // The handles kept now over all threads: of `of`, or of all art.
    static size_t handlesKept(const Art* of = nullptr);
    // Whether the art covers a point in art units, for hit testing: more than 5% coverage at
    // one pixel per unit (transparent pixels miss). Made from the pixels given to
    // setHitCoverage(), else made here on first use.
    bool covers(Point p) const;
    // Pixels of the whole art at one pixel per art unit (premultiplied ARGB32), as a worker
    // made them for drawing: the coverage hit tests read, so that the thread that hit tests
    // never rasterises or decodes the art. The first coverage made is kept; later ones are
    // ignored. Safe from any thread; never waits.
    void setHitCoverage(const PixelBuffer& oneToOne) const;
    bool hasHitCoverage() const { return hit_.load(std::memory_order_acquire) != nullptr; }

    Art(const Art&) = delete;
    Art& operator=(const Art&) = delete;

private:
    enum class Kind { Svg, Raster };
    Art();
    Kind kind_ = Kind::Raster;
    double width_ = 0, height_ = 0;
    uint64_t id_ = 0;
    std::string path_;
    std::string svgText_;  // art made from text in memory (otherwise read from path_)
    PixelBufferPtr pixels_;  // art made from pixels in memory
    struct HitMask;
    // 1:1 coverage, one bit a pixel: published once, by whichever thread made it first.
    mutable std::atomic<const HitMask*> hit_{nullptr};

    friend struct ArtHandles;
};

using ArtPtr = std::shared_ptr<const Art>;

}  // namespace tinta

#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "engine/geometry.h"
#include "engine/pixel_buffer.h"
#include "engine/result.h"

typedef struct _cairo cairo_t;

namespace tinta {

// Immutable artwork from the assets: an SVG drawing or a raster picture (PNG), with an
// intrinsic size in art units. Shared by every picture node that shows it.
class Art {
public:
    static Result<std::shared_ptr<const Art>> load(const std::string& path);
    static Result<std::shared_ptr<const Art>> fromSvg(const std::string& svgText, const std::string& nameForErrors);
    static std::shared_ptr<const Art> fromPixels(PixelBufferPtr pixels);
    ~Art();

    double width() const { return width_; }
    double height() const { return height_; }
    bool isVector() const { return svg_ != nullptr; }
    // Raster art's pixels (null for vector art).
    const PixelBufferPtr& pixels() const { return pixels_; }
    // Draws the art in art units onto a cairo context (current transform applies).
    void draw(cairo_t* cr) const;
    // Coverage in 0..1 at a point in art units, for hit testing (transparent pixels miss).
    double alphaAt(Point p) const;

    Art(const Art&) = delete;
    Art& operator=(const Art&) = delete;

private:
    Art() = default;
    double width_ = 0, height_ = 0;
    void* svg_ = nullptr;  // RsvgHandle
    PixelBufferPtr pixels_;
    mutable std::once_flag hitOnce_;
    mutable PixelBufferPtr hitMask_;  // 1:1 raster of vector art, made on first hit test
};

using ArtPtr = std::shared_ptr<const Art>;

}  // namespace tinta

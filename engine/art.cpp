#include "engine/art.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tinta {

namespace {

// librsvg handles are not safe to render from two threads at once; renders are short.
std::mutex g_svgMutex;

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

cairo_surface_t* wrap(const PixelBuffer& pb) {
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pb.data())), CAIRO_FORMAT_ARGB32, pb.width(),
        pb.height(), pb.stride() * 4);
}

}  // namespace

Art::~Art() {
    if (svg_) g_object_unref(static_cast<RsvgHandle*>(svg_));
}

Result<ArtPtr> Art::fromSvg(const std::string& svgText, const std::string& nameForErrors) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgText.data()), svgText.size(), &err);
    if (!h) {
        std::string msg = nameForErrors + ": not a readable SVG";
        if (err) {
            msg += std::string(": ") + err->message;
            g_error_free(err);
        }
        return Error{msg};
    }
    rsvg_handle_set_dpi(h, 96);
    double w = 0, h2 = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &h2)) {
        // No absolute width and height: the viewBox gives the size in art units.
        gboolean hasW, hasH, hasVb;
        RsvgLength lw, lh;
        RsvgRectangle vb;
        rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasVb, &vb);
        if (hasVb) {
            w = vb.width;
            h2 = vb.height;
        }
    }
    if (!(w > 0) || !(h2 > 0)) {
        g_object_unref(h);
        return Error{nameForErrors + ": the SVG has no size (give it width and height or a viewBox)"};
    }
    std::shared_ptr<Art> art(new Art());
    art->svg_ = h;
    art->width_ = w;
    art->height_ = h2;
    return ArtPtr(std::move(art));
}

ArtPtr Art::fromPixels(PixelBufferPtr pixels) {
    std::shared_ptr<Art> art(new Art());
    if (pixels) {
        art->width_ = pixels->width();
        art->height_ = pixels->height();
    }
    art->pixels_ = std::move(pixels);
    return art;
}

Result<ArtPtr> Art::load(const std::string& path) {
    if (endsWith(path, ".svg")) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return Error{path + ": cannot open the file"};
        std::ostringstream ss;
        ss << in.rdbuf();
        return fromSvg(ss.str(), path);
    }
    if (endsWith(path, ".png")) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        cairo_status_t st = cairo_surface_status(s);
        if (st != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return Error{path + ": cannot read the PNG (" + cairo_status_to_string(st) + ")"};
        }
        cairo_surface_flush(s);
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        cairo_format_t fmt = cairo_image_surface_get_format(s);
        const unsigned char* src = cairo_image_surface_get_data(s);
        auto pb = PixelBuffer::create(w, h);
        if (!pb || !src) {
            cairo_surface_destroy(s);
            return Error{path + ": the PNG is empty or too large"};
        }
        for (int y = 0; y < h; ++y) {
            const uint32_t* in = reinterpret_cast<const uint32_t*>(src + ptrdiff_t(y) * stride);
            uint32_t* out = pb->row(y);
            if (fmt == CAIRO_FORMAT_ARGB32) {
                std::memcpy(out, in, size_t(w) * 4);
            } else if (fmt == CAIRO_FORMAT_RGB24) {
                for (int x = 0; x < w; ++x) out[x] = in[x] | 0xff000000u;
            } else {
                // Other formats (A8, A1) are rare in PNGs: draw them through cairo.
                cairo_surface_t* dst = wrap(*pb);
                cairo_t* cr = cairo_create(dst);
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_surface(cr, s, 0, 0);
                cairo_paint(cr);
                cairo_destroy(cr);
                cairo_surface_destroy(dst);
                break;
            }
        }
        cairo_surface_destroy(s);
        return fromPixels(std::move(pb));
    }
    return Error{path + ": unsupported art file (expected .svg or .png)"};
}

void Art::draw(cairo_t* cr) const {
    if (svg_) {
        RsvgRectangle vp{0, 0, width_, height_};
        std::lock_guard lock(g_svgMutex);
        rsvg_handle_render_document(static_cast<RsvgHandle*>(svg_), cr, &vp, nullptr);
        return;
    }
    if (!pixels_) return;
    cairo_surface_t* s = wrap(*pixels_);
    cairo_save(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    cairo_rectangle(cr, 0, 0, width_, height_);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

double Art::alphaAt(Point p) const {
    if (!(p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_)) return 0;
    const PixelBuffer* pb = pixels_.get();
    if (svg_) {
        std::call_once(hitOnce_, [this] {
            int w = std::max(1, int(std::ceil(width_))), h = std::max(1, int(std::ceil(height_)));
            auto mask = PixelBuffer::filled(w, h, 0);
            if (!mask) return;
            cairo_surface_t* s = wrap(*mask);
            cairo_t* cr = cairo_create(s);
            draw(cr);
            cairo_destroy(cr);
            cairo_surface_flush(s);
            cairo_surface_destroy(s);
            hitMask_ = std::move(mask);
        });
        pb = hitMask_.get();
    }
    if (!pb) return 0;
    int x = std::min(pb->width() - 1, int(p.x)), y = std::min(pb->height() - 1, int(p.y));
    return alphaOf(pb->pixel(x, y)) / 255.0;
}

}  // namespace tinta

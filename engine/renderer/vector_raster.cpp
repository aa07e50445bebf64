// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/renderer/vector_raster.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace tinta {

namespace {

// Runs `draw` on a cairo context that writes straight into the new buffer's memory, so nothing is
// copied afterwards. Returns null when the buffer cannot be made, and `draw` is then not called.
template <class Draw>
std::shared_ptr<PixelBuffer> rasterise(int pw, int ph, Draw&& draw) {
    auto buf = PixelBuffer::filled(pw, ph, 0);
    if (!buf) return nullptr;
    // Cairo wants the stride in bytes, while the buffer counts it in pixels. The surface only
    // borrows the memory, so it has to be gone before the buffer can live on alone.
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(buf->data()),
                                                             CAIRO_FORMAT_ARGB32, pw, ph, buf->stride() * 4);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    return buf;
}

void setSource(cairo_t* cr, uint32_t argbColour) {
    // Cairo takes colour channels that are not multiplied by alpha and premultiplies them itself
    // as it draws.
    cairo_set_source_rgba(cr, redOf(argbColour) / 255.0, greenOf(argbColour) / 255.0, blueOf(argbColour) / 255.0,
                          alphaOf(argbColour) / 255.0);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the arcs overlap, and a negative one, which
    // the inset stroke can ask for, becomes a square corner.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Without a new sub-path cairo would join any current point to the first arc with a line. The
    // arcs run clockwise from the top right corner, and cairo adds the straight sides between
    // them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace

std::shared_ptr<PixelBuffer> rasteriseArt(const Art& art, double sx, double sy, int pw, int ph) {
    return rasterise(pw, ph, [&](cairo_t* cr) {
        cairo_scale(cr, sx, sy);
        art.draw(cr);
    });
}

std::shared_ptr<PixelBuffer> rasteriseText(const std::string& text, const TextStyle& style, double boxW, double boxH,
                                           double sx, double sy, int pw, int ph) {
    return rasterise(pw, ph, [&](cairo_t* cr) {
        cairo_scale(cr, sx, sy);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        // Unhinted metrics: the layout is the same at every scale, so zooming does not reflow it.
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(pango_layout_get_context(layout), opts);
        cairo_font_options_destroy(opts);
        // The layout was created before its context got these options, so it must be told to drop
        // what it worked out with the old ones.
        pango_layout_context_changed(layout);

        PangoFontDescription* desc = pango_font_description_from_string(style.family.c_str());
        // An absolute size is in the box's own units and does not depend on the font map's
        // resolution. Size and weight are set after parsing, so they override any that the family
        // string carries.
        pango_font_description_set_absolute_size(desc, std::max(1.0, style.size) * PANGO_SCALE);
        pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);

        // Pango reads a negative width as no wrapping at all, so the box counts as at least one
        // unit wide.
        pango_layout_set_width(layout, int(std::max(1.0, boxW) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, style.align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                           : style.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_LEFT);
        pango_layout_set_text(layout, text.c_str(), int(text.size()));

        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        double textH = double(logical.height) / PANGO_SCALE;
        // Text 24 high in a box of 40 starts at 8. Text 60 high starts at -10 and sticks out
        // equally above and below.
        cairo_move_to(cr, 0, (boxH - textH) / 2);
        setSource(cr, style.color);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    });
}

void prepareText(const TextStyle& style) { rasteriseText("Ag", style, 64, 32, 1, 1, 64, 32); }

std::shared_ptr<PixelBuffer> rasteriseShape(const ShapeStyle& style, double w, double h, double sx, double sy, int pw,
                                            int ph) {
    return rasterise(pw, ph, [&](cairo_t* cr) {
        cairo_scale(cr, sx, sy);
        roundedRect(cr, 0, 0, w, h, style.radius);
        if (style.gradient) {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
            auto stop = [&](double at, uint32_t c) {
                cairo_pattern_add_color_stop_rgba(g, at, redOf(c) / 255.0, greenOf(c) / 255.0, blueOf(c) / 255.0,
                                                  alphaOf(c) / 255.0);
            };
            // The gradient runs from the top at 0 to the bottom at h in units; the scale set above
            // stretches it along with the shape.
            stop(0, style.fill);
            stop(1, style.fillBottom);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        } else {
            setSource(cr, style.fill);
            cairo_fill(cr);
        }
        if (style.stroke != 0 && style.strokeWidth > 0) {
            double sw = std::min(style.strokeWidth, std::min(w, h) / 2);
            // Cairo centres a stroke on its path, so the path moves in by half the width. For 100
            // x 40 with stroke 4 and radius 10 it is 96 x 36 at (2, 2) with radius 8, and the
            // outer edge meets the rectangle again. The fill has used up the first path, so a new
            // one is needed.
            roundedRect(cr, sw / 2, sw / 2, w - sw, h - sw, style.radius - sw / 2);
            cairo_set_line_width(cr, sw);
            setSource(cr, style.stroke);
            cairo_stroke(cr);
        }
    });
}

}  // namespace tinta

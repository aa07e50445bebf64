// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a premultiplied ARGB32 picture as a PNG, for the tools that show what the app draws.
#include <cairo.h>

#include <cstdint>
#include <string>

#include "engine/pixel_buffer.h"

namespace tinta::tools {

inline bool writePng(const PixelBuffer& image, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.data())), CAIRO_FORMAT_ARGB32, image.width(),
        image.height(), image.stride() * 4);
    cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    return st == CAIRO_STATUS_SUCCESS;
}

}  // namespace tinta::tools

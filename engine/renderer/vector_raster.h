// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>

#include "engine/art.h"
#include "engine/pixel_buffer.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"

namespace tinta {

// Rasterisers of the kinds that cairo draws: each makes a new transparent buffer of
// `pw` x `ph` pixels and draws the content scaled by (sx, sy) from units to pixels.
std::shared_ptr<PixelBuffer> rasteriseArt(const Art& art, double sx, double sy, int pw, int ph);
// One line laid out in the box (wrapped at its width if longer), aligned horizontally as the
// style says and centred vertically.
std::shared_ptr<PixelBuffer> rasteriseText(const std::string& text, const TextStyle& style, double boxW, double boxH,
                                           double sx, double sy, int pw, int ph);
// Draws a few letters in `style` and drops them: what text needs that threads share (the font
// configuration, the font's files and faces) is then loaded, and the first text another thread
// draws pays only for what is its own (its font map). Any thread.
void prepareText(const TextStyle& style);
// A rounded rectangle of w x h units; the stroke lies inside the rectangle.
std::shared_ptr<PixelBuffer> rasteriseShape(const ShapeStyle& style, double w, double h, double sx, double sy, int pw,
                                            int ph);

}  // namespace tinta

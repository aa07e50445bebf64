// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/renderer/kernels.h"

namespace tinta {

using kernels::PixelRect;

// Integer pixel rectangles (half-open) and where the renderer's nodes fall in device pixels:
// shared by the tree walk that draws and the one that finds what changed between frames.
namespace pixel_rect {
inline bool isEmpty(const PixelRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }
inline int64_t area(const PixelRect& r) { return isEmpty(r) ? 0 : int64_t(r.x1 - r.x0) * (r.y1 - r.y0); }
PixelRect intersect(const PixelRect& a, const PixelRect& b);
// The smallest rectangle holding both (an empty one adds nothing).
PixelRect unite(const PixelRect& a, const PixelRect& b);
inline PixelRect grow(const PixelRect& r, int dx, int dy) { return {r.x0 - dx, r.y0 - dy, r.x1 + dx, r.y1 + dy}; }
inline PixelRect shifted(const PixelRect& r, int dx, int dy) { return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; }
bool contains(const PixelRect& outer, const PixelRect& inner);
// Rounded outwards; empty for an empty or non-finite rectangle, huge coordinates clamped.
PixelRect roundOut(const Rect& r);
}  // namespace pixel_rect

// Whether the node draws through a layer of its own (filters, blend, alpha or a mask).
bool needsLayer(const Node& n);
// How far the node's own blurs spread its content, in device pixels per axis.
void blurReach(const Node& n, int& rx, int& ry);
// Maps the mask's coordinates into the masked node's (they may sit anywhere in one tree).
Affine maskToNode(const Node& n, const Node& mask);
// Own content and visible children, without the node's own filters and mask; `device`
// includes the node's own transform.
Rect contentDeviceBounds(const Node& n, const Affine& device);
// What the node draws: its content grown by its blurs and cut by its mask.
Rect deviceBounds(const Node& n, const Affine& device);

}  // namespace tinta

// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/renderer/bounds.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace tinta {

namespace pixel_rect {

namespace {
// Device coordinates are clamped to this before they become pixel indices.
constexpr double kHuge = double(1 << 28);
// Keeps the later int conversion in range: at most 2^28 either side of zero, so a width of up to
// 2^29 still fits an int.
double clampCoord(double v) { return std::clamp(v, -kHuge, kHuge); }
}  // namespace

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    // Disjoint inputs leave inverted edges, as [0, 4) and [10, 12) give x0 = 10, x1 = 4; these
    // become the all-zero rectangle.
    if (isEmpty(r)) return {};
    return r;
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    // Skipped because an empty rectangle's coordinates would still stretch the min and max below.
    if (isEmpty(a)) return isEmpty(b) ? PixelRect{} : b;
    if (isEmpty(b)) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool contains(const PixelRect& outer, const PixelRect& inner) {
    return isEmpty(inner) ||
           (inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1);
}

PixelRect roundOut(const Rect& r) {
    if (r.empty() || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return {};
    return {int(std::floor(clampCoord(r.x))), int(std::floor(clampCoord(r.y))), int(std::ceil(clampCoord(r.right()))),
            int(std::ceil(clampCoord(r.bottom())))};
}

}  // namespace pixel_rect

// DamageTracker never searches such a node child by child, so a new effect that mixes the
// children's pixels must be tested here too.
bool needsLayer(const Node& n) {
    return !n.filters().empty() || n.blendMode() != BlendMode::Normal || n.alpha() != 1.0 || n.mask() != nullptr;
}

void blurReach(const Node& n, int& rx, int& ry) {
    rx = ry = 0;
    for (const Filter& f : n.filters())
        if (auto* b = std::get_if<BlurFilter>(&f)) {
            // Reaches add up since each blur spreads the last one's result: width 5 at quality 3
            // reaches 6, two of them 12.
            rx += kernels::blurReach(b->blurX, b->quality);
            ry += kernels::blurReach(b->blurY, b->quality);
        }
}

Affine maskToNode(const Node& n, const Node& mask) { return n.transformTo(nullptr).inverted() * mask.transformTo(nullptr); }

Rect contentDeviceBounds(const Node& n, const Affine& device) {
    Rect r = device.mapRect(n.ownBounds());
    for (const auto& c : n.children()) {
        // A mask child only cuts the node that uses it, through deviceBounds().
        if (!c->visible() || c->isMask()) continue;
        r = r.united(deviceBounds(*c, device * c->localTransform()));
    }
    return r;
}

Rect deviceBounds(const Node& n, const Affine& device) {
    Rect r = contentDeviceBounds(n, device);
    // Growing an empty rectangle by the blur would make it cover pixels.
    if (r.empty()) return r;
    int rx, ry;
    blurReach(n, rx, ry);
    if (rx || ry) r = {r.x - rx, r.y - ry, r.w + 2 * rx, r.h + 2 * ry};
    // Cut after growing, since the mask also limits the blurred edge.
    if (const Node* m = n.mask()) r = r.intersected(deviceBounds(*m, device * maskToNode(n, *m)));
    return r;
}

}  // namespace tinta

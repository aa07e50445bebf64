// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/renderer/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/art.h"
#include "engine/renderer/art_service.h"
#include "engine/bitmap_node.h"
#include "engine/picture_node.h"
#include "engine/renderer/bounds.h"
#include "engine/renderer/kernels.h"
#include "engine/renderer/mip_chain.h"
#include "engine/renderer/raster_cache.h"
#include "engine/renderer/surface_pool.h"
#include "engine/renderer/vector_raster.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"

namespace tinta {

namespace {

// A layer this small (in pixels) is kept whole even when the target shows only part of it,
// so that it can scroll into view without being drawn again.
constexpr int64_t kWholeLayerPixels = int64_t(1) << 20;
// Bitmaps from this size up are kept as layers on screen when shown at half size or less.
constexpr int64_t kKeptBitmapPixels = int64_t(1) << 20;
// Device coordinates are clamped to this before they become pixel indices.
constexpr double kHuge = double(1 << 28);
// Bilinear samples reach a pixel beyond a bitmap's rounded bounds: a node is drawn wherever that
// fringe meets the clip, or a frame drawn in part would lose the fringe at the part's edge.
constexpr int kSampleReach = 1;

using namespace pixel_rect;

double clampCoord(double v) { return std::clamp(v, -kHuge, kHuge); }
PixelRect wholeOf(const SurfaceView& s) { return {0, 0, s.width, s.height}; }

SurfaceView sub(const SurfaceView& s, const PixelRect& r) {
    return {s.pixels + ptrdiff_t(r.y0) * s.stride + r.x0, r.x1 - r.x0, r.y1 - r.y0, s.stride};
}

uint32_t premultiply(uint32_t c) {
    uint32_t a = alphaOf(c);
    auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
    return argb(a, mul(redOf(c)), mul(greenOf(c)), mul(blueOf(c)));
}

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int ceilDiv(int a, int b) { return -floorDiv(-a, b); }

// Wide blurs leave no detail that a smaller layer could not hold: a layer whose every blur is
// at least 12 pixels wide on both axes is drawn and filtered at 1/2 of the size (keeping at
// least 6 pixels of blur width), or at 1/4 or 1/8 where 8 pixels remain, and enlarged
// afterwards. (The magazine looks' 12-pixel blurs over a pinched photo fit a frame this way.)
int reducedScale(const FilterList& filters) {
    double narrowest = 0;
    bool any = false;
    for (const Filter& f : filters)
        if (auto* b = std::get_if<BlurFilter>(&f)) {
            if (b->quality <= 0) continue;
            double w = std::min(b->blurX, b->blurY);
            narrowest = any ? std::min(narrowest, w) : w;
            any = true;
        }
    if (!any || narrowest < 12) return 1;
    int f = 2;
    while (f < 8 && narrowest / (f * 2) >= 8) f *= 2;
    return f;
}

// Whether any visible node below `n` draws through a layer of its own.
bool hasNestedLayers(const Node& n) {
    for (const auto& c : n.children()) {
        if (!c->visible() || c->isMask()) continue;
        if (needsLayer(*c) || hasNestedLayers(*c)) return true;
    }
    return false;
}

// Rows per band of a layer that is drawn once and not kept (see drawLayered).
constexpr int kBandRows = 64;

// One filter over a layer drawn at 1/`reduction` of the size (blur widths shrink with it). The
// kernels themselves pass over what changes nothing: identity matrices, blurs under two taps.
void applyFilter(SurfaceView s, const Filter& filter, int reduction = 1) {
    if (auto* cm = std::get_if<ColorMatrixFilter>(&filter))
        kernels::colorMatrix(s, *cm);
    else if (auto* b = std::get_if<BlurFilter>(&filter))
        kernels::boxBlur(s, b->blurX / reduction, b->blurY / reduction, b->quality);
}

bool sameLinear(const Affine& a, const Affine& b) { return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d; }

// The finished layer of a node with filters, blend, alpha or mask: filtered, alpha applied and
// masked, ready to be composited again while the node's content and linear transform stay.
struct LayerCache : NodeRenderCache {
    const void* owner = nullptr;
    uint64_t version = 0;
    Affine device;        // the node's device transform it was drawn with
    double bakedAlpha = 1;
    const Node* mask = nullptr;
    uint64_t maskVersion = 0;
    double maskAlpha = 1;
    Affine maskRel;
    PixelRect whole;      // the whole finished layer, in target pixels at `device`
    PixelRect valid;      // the part of it that was finished (all of it, or what was visible)
    PixelBlock block;
    SurfaceView image;    // `valid`'s pixels inside `block`
};

}  // namespace

struct Renderer::Impl {
    RenderStats stats;
    SurfacePool pool;
    RasterCache rasters;
    bool layerCaching = true;
    ArtService* artService = nullptr;
    // Picture nodes drawn without their art, which was not ready yet, with what they wait for.
    std::vector<std::pair<WeakNode, ArtRasterPtr>> waiting;
    std::vector<ArtRasterPtr> given;  // ready rasters made ahead, for drawing without a service

    struct Ctx {
        bool cacheLayers = true;
        // The whole target (or layer) being drawn, of which the clip may be a part: what a layer
        // finishes depends on it and never on the clip, so a part redrawn alone has the pixels
        // it has in a full drawing.
        PixelRect frame;
        // Inside a layer that is kept, a photo's pixels are kept with it already.
        bool keepBitmaps = true;
        // A drawing beside the screen's (layer caching off) keeps its rasters here while it
        // lasts, so that nodes showing the same content share them.
        std::vector<std::shared_ptr<const HeldRaster>>* oneOff = nullptr;
        // Art comes from the art service and is drawn once it is ready (on screen); otherwise it
        // is made here and now, so the drawing is complete (saves).
        bool serviceArt = false;
    };

    // A large bitmap shown much smaller (a photo fitted to its box) is sampled from its mip
    // chain on every draw; on screen it is kept as a finished layer, like a filtered node, so
    // a frame in which only something else moved (a strip being flicked) just copies it.
    // One that is being pinched or turned is drawn straight from its mip chain instead, until
    // it holds still: a layer of it would be drawn afresh every frame and copied once more.
    bool keepAsLayer(const Node& n, const Affine& device, const Ctx& ctx) {
        if (!ctx.cacheLayers || !ctx.keepBitmaps || n.kind() != Node::Kind::Bitmap) return false;
        const auto& px = static_cast<const BitmapNode&>(n).pixels();
        if (!px || int64_t(px->width()) * px->height() < kKeptBitmapPixels) return false;
        if (!(std::max(std::hypot(device.a, device.b), std::hypot(device.c, device.d)) <= 0.5)) return false;
        if (turnedSinceLastFrame(n, device)) {
            markMoving(n, device);
            return false;
        }
        return true;
    }

    // Whether a node's kept layer (or the mark of its last frame) was drawn with another scale
    // or rotation: it is being pinched or turned, and will be again next frame.
    bool turnedSinceLastFrame(const Node& n, const Affine& device) const {
        auto* c = dynamic_cast<LayerCache*>(n.renderCache.get());
        return c && c->owner == this && !sameLinear(c->device, device);
    }

    // Keeps only the transform of this frame, so the next one can tell whether it still moves;
    // the layer's pixels go back to the pool.
    void markMoving(const Node& n, const Affine& device) {
        auto* c = dynamic_cast<LayerCache*>(n.renderCache.get());
        if (!c || c->owner != this) {
            auto fresh = std::make_unique<LayerCache>();
            fresh->owner = this;
            c = fresh.get();
            n.renderCache = std::move(fresh);
        }
        pool.release(std::move(c->block));
        c->version = ~uint64_t(0);  // never the node's: the mark holds no pixels to reuse
        c->image = {};
        c->whole = c->valid = {};
        c->device = device;
    }

    void drawNode(const Node& n, SurfaceView t, PixelRect clip, const Affine& parent, const Ctx& ctx) {
        if (!n.visible() || n.isMask()) return;
        drawNodeAt(n, t, clip, parent * n.localTransform(), ctx);
    }

    // `device` already includes the node's own transform.
    void drawNodeAt(const Node& n, SurfaceView t, PixelRect clip, const Affine& device, const Ctx& ctx) {
        if (!(n.alpha() > 0) || isEmpty(clip)) return;
        PixelRect cut;
        if (masksLikeAClip(n, device, cut)) {
            if (ctx.serviceArt && artService) prefetchBeside(n, device, cut);
            if (keepAsLayer(n, device, ctx))
                drawLayered(n, t, intersect(clip, cut), device, ctx, /*masked=*/false);
            else
                drawContent(n, t, intersect(clip, cut), device, ctx);
        } else if (needsLayer(n) || keepAsLayer(n, device, ctx)) {
            drawLayered(n, t, clip, device, ctx);
        } else {
            drawContent(n, t, clip, device, ctx);
        }
    }

    // A strip scrolled in a viewport: the art of the items within one viewport's length of it,
    // on either side, is asked for ahead of need, so that it is made before it scrolls in. The
    // pictures hold what they asked for until they draw it.
    void prefetchBeside(const Node& n, const Affine& device, const PixelRect& view) {
        const int w = view.x1 - view.x0, h = view.y1 - view.y0;
        const PixelRect near{view.x0 - w, view.y0 - h, view.x1 + w, view.y1 + h};
        auto ask = [&](auto& self, const Node& item, const Affine& d) -> void {
            if (item.kind() == Node::Kind::Picture) {
                const ArtPtr& art = static_cast<const PictureNode&>(item).art();
                if (art && art->isVector() && !item.heldRaster)
                    if (ArtRasterPtr r = artService->prefetch(art, d)) item.heldRaster = std::move(r);
            }
            for (const auto& c : item.children())
                if (c->visible() && !c->isMask()) self(self, *c, d * c->localTransform());
        };
        for (const auto& c : n.children()) {
            if (!c->visible() || c->isMask()) continue;
            const Affine cd = device * c->localTransform();
            const PixelRect at = roundOut(deviceBounds(*c, cd));
            if (isEmpty(intersect(at, near)) || !isEmpty(intersect(at, view))) continue;
            ask(ask, *c, cd);
        }
    }

    // A mask that is an opaque, square-cornered rectangle on whole device pixels (a strip's
    // viewport) keeps or drops whole pixels: it is a clip, and the node needs no layer for it
    // (when nothing else asks for one).
    static bool masksLikeAClip(const Node& n, const Affine& device, PixelRect& cut) {
        const Node* m = n.mask();
        if (!m || !n.filters().empty() || n.blendMode() != BlendMode::Normal || n.alpha() != 1.0) return false;
        if (m->kind() != Node::Kind::Shape || m->numChildren() || !m->filters().empty() || m->mask() ||
            m->alpha() != 1.0 || m->blendMode() != BlendMode::Normal)
            return false;
        const auto& shape = static_cast<const ShapeNode&>(*m);
        const ShapeStyle& st = shape.style();
        if (alphaOf(st.fill) != 255 || (st.gradient && alphaOf(st.fillBottom) != 255) || st.radius != 0 ||
            (alphaOf(st.stroke) != 0 && st.strokeWidth > 0))
            return false;
        const Affine md = device * maskToNode(n, *m);
        if (md.b != 0 || md.c != 0 || !(md.a > 0) || !(md.d > 0)) return false;
        const Rect r = md.mapRect(shape.ownBounds());
        if (r.empty() || r.x != std::floor(r.x) || r.y != std::floor(r.y) || r.right() != std::floor(r.right()) ||
            r.bottom() != std::floor(r.bottom()))
            return false;
        cut = roundOut(r);
        return !isEmpty(cut);
    }

    // ---- content

    void drawContent(const Node& n, SurfaceView t, PixelRect clip, const Affine& device, const Ctx& ctx) {
        switch (n.kind()) {
            case Node::Kind::Bitmap:
                if (auto& px = static_cast<const BitmapNode&>(n).pixels())
                    drawBitmap(*px, t, clip, px->orientation() == 1 ? device : device * uprightFromStored(*px));
                break;
            case Node::Kind::Picture:
                if (auto& art = static_cast<const PictureNode&>(n).art()) drawArt(n, art, t, clip, device, ctx);
                break;
            case Node::Kind::Text: drawText(static_cast<const TextField&>(n), t, clip, device, ctx); break;
            case Node::Kind::Shape: drawShape(static_cast<const ShapeNode&>(n), t, clip, device, ctx); break;
            default: break;
        }
        for (const auto& c : n.children()) {
            if (!c->visible() || c->isMask()) continue;
            Affine cd = device * c->localTransform();
            if (isEmpty(intersect(grow(roundOut(deviceBounds(*c, cd)), kSampleReach, kSampleReach), clip))) continue;
            drawNodeAt(*c, t, clip, cd, ctx);
        }
    }

    // Samples from the mip level whose step is between one and two of its pixels: detail finer
    // than the target's pixels is averaged away by the 2x2 boxes of the chain instead of
    // aliasing. (Blending in the next coarser level as well measured worse against an area
    // average, and costs a second pass.) Whole-pixel placements at one unit per pixel are
    // plain source-over copies.
    void drawBitmap(const PixelBuffer& px, SurfaceView t, PixelRect clip, const Affine& device) {
        if (device.determinant() == 0 || !std::isfinite(device.determinant())) return;
        ConstSurfaceView base{px.data(), px.width(), px.height(), px.stride()};
        if (device.a == 1 && device.b == 0 && device.c == 0 && device.d == 1 && device.tx == std::floor(device.tx) &&
            device.ty == std::floor(device.ty) && std::abs(device.tx) < kHuge && std::abs(device.ty) < kHuge) {
            int ox = int(device.tx), oy = int(device.ty);
            PixelRect r = intersect(PixelRect{ox, oy, ox + px.width(), oy + px.height()}, clip);
            if (isEmpty(r)) return;
            ConstSurfaceView from{base.pixels + ptrdiff_t(r.y0 - oy) * base.stride + (r.x0 - ox), r.x1 - r.x0,
                                  r.y1 - r.y0, base.stride};
            kernels::composite(sub(t, r), from, BlendMode::Normal);
            ++stats.bitmapsDrawn;
            return;
        }
        if (drawTurnedWhole(px, t, clip, device)) return;
        PixelRect r = intersect(grow(roundOut(device.mapRect({0, 0, double(px.width()), double(px.height())})), kSampleReach, kSampleReach), clip);
        if (isEmpty(r)) return;
        Affine inv = device.inverted();
        double step = std::max(std::hypot(inv.a, inv.b), std::hypot(inv.c, inv.d));
        int k = 0;
        ConstSurfaceView level = base;
        if (step >= 2.0) {
            MipChain& chain = MipChain::of(px);
            k = std::min(int(std::floor(std::log2(step))), chain.maxLevel());
            level = chain.level(k);
        }
        double s = std::ldexp(1.0, -k);
        kernels::drawImage(t, r, level, Affine::scale(s, s) * inv);
        ++stats.bitmapsDrawn;
    }

    // A photo turned or mirrored by its orientation and placed on whole pixels at one unit per
    // pixel (a save at the photo's own size) is a plain copy of its pixels in another order:
    // exactly the pixels a turned copy of the buffer would give.
    bool drawTurnedWhole(const PixelBuffer& px, SurfaceView t, PixelRect clip, const Affine& device) {
        auto unit = [](double v) { return v == 0 || v == 1 || v == -1; };
        if (!unit(device.a) || !unit(device.b) || !unit(device.c) || !unit(device.d) ||
            std::abs(device.determinant()) != 1 || device.tx != std::floor(device.tx) ||
            device.ty != std::floor(device.ty) || !(std::abs(device.tx) < kHuge) || !(std::abs(device.ty) < kHuge))
            return false;
        PixelRect r = intersect(roundOut(device.mapRect({0, 0, double(px.width()), double(px.height())})), clip);
        if (isEmpty(r)) return true;
        // Device pixel centre (x + 0.5, y + 0.5) reads the stored pixel whose centre maps there.
        const Affine inv = device.inverted();
        const int w = r.x1 - r.x0;
        std::vector<uint32_t> row(static_cast<size_t>(w));
        for (int y = r.y0; y < r.y1; ++y) {
            const Point p = inv.apply({r.x0 + 0.5, y + 0.5});
            int sx = int(std::floor(p.x)), sy = int(std::floor(p.y));
            const int dx = int(inv.a), dy = int(inv.b);  // one device pixel right, in stored pixels
            for (int i = 0; i < w; ++i, sx += dx, sy += dy) row[size_t(i)] = px.row(sy)[sx];
            kernels::composite(sub(t, PixelRect{r.x0, y, r.x1, y + 1}), ConstSurfaceView{row.data(), w, 1, w},
                               BlendMode::Normal);
        }
        ++stats.bitmapsDrawn;
        return true;
    }

    void drawArt(const Node& n, const ArtPtr& art, SurfaceView t, PixelRect clip, const Affine& device, const Ctx& ctx) {
        if (ctx.serviceArt && artService) {
            drawServiceArt(n, art, t, clip, device);
            return;
        }
        char key[48];
        if (!art->isVector()) {
            for (const ArtRasterPtr& r : given)
                if (r->art() == art && r->pixels() && r->sx() == 1 && r->sy() == 1) {
                    drawBitmap(*r->pixels(), t, clip, device);
                    return;
                }
            std::snprintf(key, sizeof key, "P|%llu", static_cast<unsigned long long>(art->id()));
            auto held = rasters.find(key);
            if (!held) {
                auto px = art->decodePixels();
                if (!px) return;
                held = std::make_shared<const HeldRaster>(HeldRaster{std::move(px), art});
                rasters.insert(key, held);
            }
            hold(n, held, ctx);
            drawBitmap(*held->raster, t, clip, device);
            return;
        }
        if (!given.empty()) {
            const RasterPlan plan = planRaster(art->width(), art->height(), device);
            for (const ArtRasterPtr& r : given)
                if (r->art() == art && r->pixels() && r->sx() == plan.sx && r->sy() == plan.sy &&
                    r->pixels()->width() == plan.pw && r->pixels()->height() == plan.ph) {
                    drawPlanned(*r->pixels(), plan, t, clip, device);
                    return;
                }
        }
        std::snprintf(key, sizeof key, "A|%llu", static_cast<unsigned long long>(art->id()));
        drawRaster(n, key, art->width(), art->height(), t, clip, device, ctx,
                   [&](double sx, double sy, int pw, int ph) { return rasteriseArt(*art, sx, sy, pw, ph); }, art);
    }

    void hold(const Node& n, const std::shared_ptr<const HeldRaster>& held, const Ctx& ctx) {
        if (ctx.cacheLayers)
            n.heldRaster = held;
        else if (ctx.oneOff)
            ctx.oneOff->push_back(held);
    }

    // Art on screen: drawn from the service's raster once it is ready; until then the node
    // draws nothing, waits, and is marked changed when its raster arrives (artArrived()).
    void drawServiceArt(const Node& n, const ArtPtr& art, SurfaceView t, PixelRect clip, const Affine& device) {
        RasterPlan plan;
        ArtRasterPtr r;
        if (art->isVector()) {
            plan = planRaster(art->width(), art->height(), device);
            if (!plan.valid()) return;
            r = artService->request(art, plan);
        } else {
            r = artService->requestPixels(art);
        }
        if (!r) return;
        n.heldRaster = r;
        if (!r->ready()) {
            ++stats.artWaiting;
            for (auto& [w, wr] : waiting)
                if (w.get() == &n && wr == r) return;
            waiting.emplace_back(n.weak(), r);
            return;
        }
        if (!r->pixels()) return;
        if (!art->isVector()) {
            drawBitmap(*r->pixels(), t, clip, device);
            return;
        }
        drawPlanned(*r->pixels(), plan, t, clip, device);
    }

    // A raster made by `plan` put down with what remains of the transform.
    void drawPlanned(const PixelBuffer& raster, const RasterPlan& plan, SurfaceView t, PixelRect clip,
                     const Affine& device) {
        Affine m = device * Affine::scale(1 / plan.sx, 1 / plan.sy);
        if (plan.aligned) {
            m.a = m.d = 1;
            m.tx = std::round(m.tx);
            m.ty = std::round(m.ty);
        }
        drawBitmap(raster, t, clip, m);
    }

    void drawText(const TextField& f, SurfaceView t, PixelRect clip, const Affine& device, const Ctx& ctx) {
        if (f.text().empty() || alphaOf(f.style().color) == 0) return;
        const TextStyle& s = f.style();
        char head[160];
        std::snprintf(head, sizeof head, "T|%s|%.9g|%d|%08x|%d|%.9g|%.9g|", s.family.c_str(), s.size, int(s.bold),
                      s.color, int(s.align), f.boxWidth(), f.boxHeight());
        drawRaster(f, head + f.text(), f.boxWidth(), f.boxHeight(), t, clip, device, ctx,
                   [&](double sx, double sy, int pw, int ph) {
                       return rasteriseText(f.text(), s, f.boxWidth(), f.boxHeight(), sx, sy, pw, ph);
                   });
    }

    void drawShape(const ShapeNode& n, SurfaceView t, PixelRect clip, const Affine& device, const Ctx& ctx) {
        const ShapeStyle& s = n.style();
        // A shape that paints nothing (a strip's hit area) costs no raster however long it is.
        bool paints = alphaOf(s.fill) != 0 || (s.gradient && alphaOf(s.fillBottom) != 0) ||
                      (alphaOf(s.stroke) != 0 && s.strokeWidth > 0);
        if (!paints) return;
        char key[200];
        std::snprintf(key, sizeof key, "S|%08x|%08x|%d|%08x|%.9g|%.9g|%.9g|%.9g", s.fill, s.fillBottom,
                      int(s.gradient), s.stroke, s.strokeWidth, s.radius, n.shapeWidth(), n.shapeHeight());
        drawRaster(n, key, n.shapeWidth(), n.shapeHeight(), t, clip, device, ctx,
                   [&](double sx, double sy, int pw, int ph) {
                       return rasteriseShape(s, n.shapeWidth(), n.shapeHeight(), sx, sy, pw, ph);
                   });
    }

    // Rasterises `w` x `h` units at the device scale (shared by key), then draws the raster with
    // what remains of the transform. Axis-aligned content is rasterised at its exact scale and put
    // down on whole pixels, so it stays crisp; rotated content at a scale bucket of 2^(1/4). On
    // screen the node holds its raster until it draws another or goes; a drawing beside the
    // screen keeps its rasters only while it lasts.
    template <class Make>
    void drawRaster(const Node& n, const std::string& key, double w, double h, SurfaceView t, PixelRect clip,
                    const Affine& device, const Ctx& ctx, Make&& make, std::shared_ptr<const void> pin = {}) {
        const RasterPlan plan = planRaster(w, h, device);
        if (!plan.valid()) return;
        char scale[64];
        std::snprintf(scale, sizeof scale, "@%a,%a", plan.sx, plan.sy);
        std::string fullKey = key + scale;
        auto held = rasters.find(fullKey);
        if (!held) {
            auto made = make(plan.sx, plan.sy, plan.pw, plan.ph);
            if (!made) return;
            ++stats.rasterised;
            held = std::make_shared<const HeldRaster>(HeldRaster{std::move(made), std::move(pin)});
            rasters.insert(fullKey, held);
        }
        hold(n, held, ctx);
        drawPlanned(*held->raster, plan, t, clip, device);
    }

    // ---- layers

    // Finishes the layer's part `visible` of the target band by band: `make` fills each band of
    // `area` (given with the target rectangle it covers), then alpha and blend mode apply as for
    // a whole layer. The bands start at the left of the layer's part in the frame, whatever the
    // clip, so that the samples of a part drawn alone fall as in a full drawing.
    template <class Make>
    void drawBanded(const Node& n, SurfaceView t, const PixelRect& area, const PixelRect& visible, double bakedAlpha,
                    double opacity, Make&& make) {
        PooledSurface band(pool, area.x1 - area.x0, std::min(kBandRows, area.y1 - area.y0));
        if (!band.view().pixels) return;
        for (int y = area.y0; y < area.y1; y += kBandRows) {
            PixelRect at{area.x0, y, area.x1, std::min(y + kBandRows, area.y1)};
            SurfaceView bv = band.view();
            bv.height = at.y1 - at.y0;
            make(bv, at);
            PixelRect out = intersect(at, visible);
            if (isEmpty(out)) continue;
            SurfaceView part = sub(bv, shifted(out, -at.x0, -at.y0));
            if (bakedAlpha != 1.0) kernels::multiplyAlpha(part, bakedAlpha);
            kernels::composite(sub(t, out), part, n.blendMode(), opacity);
        }
        ++stats.layersRendered;
    }

    // The context for drawing into a layer surface, which is then the whole frame.
    static Ctx within(Ctx c, const SurfaceView& s) {
        c.frame = wholeOf(s);
        return c;
    }

    void drawLayered(const Node& n, SurfaceView t, PixelRect clip, const Affine& device, const Ctx& ctx,
                     bool masked = true) {
        int rx, ry;
        blurReach(n, rx, ry);
        const Node* mask = masked ? n.mask() : nullptr;
        Affine maskRel = mask ? maskToNode(n, *mask) : Affine{};
        PixelRect content = roundOut(contentDeviceBounds(n, device));
        if (isEmpty(content)) return;
        PixelRect whole = grow(content, rx, ry);
        if (mask) whole = intersect(whole, roundOut(deviceBounds(*mask, device * maskRel)));
        PixelRect visible = intersect(whole, clip);
        if (isEmpty(visible)) return;
        double bakedAlpha = n.alpha() > 1 ? n.alpha() : 1.0;
        double opacity = std::min(1.0, n.alpha());
        Ctx inner = ctx;
        inner.keepBitmaps = false;

        auto* cache = ctx.cacheLayers ? dynamic_cast<LayerCache*>(n.renderCache.get()) : nullptr;
        if (cache && cache->owner == this && cache->version == n.subtreeVersion() &&
            sameLinear(cache->device, device) && cache->bakedAlpha == bakedAlpha && cache->mask == mask &&
            (!mask || (cache->maskVersion == mask->subtreeVersion() && cache->maskAlpha == mask->alpha() &&
                       cache->maskRel == maskRel))) {
            int dx = int(std::lround(clampCoord(device.tx - cache->device.tx)));
            int dy = int(std::lround(clampCoord(device.ty - cache->device.ty)));
            PixelRect valid = shifted(cache->valid, dx, dy);
            PixelRect need = intersect(shifted(cache->whole, dx, dy), clip);
            if (contains(valid, need)) {
                if (!isEmpty(need))
                    kernels::composite(sub(t, need), sub(cache->image, shifted(need, -valid.x0, -valid.y0)),
                                       n.blendMode(), opacity);
                ++stats.layersReused;
                return;
            }
        }
        // Pinched or turned since its last frame: drawn only where the target shows it, and
        // not kept, since the next frame will draw it afresh again.
        const bool moving = ctx.cacheLayers && turnedSinceLastFrame(n, device);
        if (cache && cache->owner == this) {
            pool.release(std::move(cache->block));
            n.renderCache.reset();
            cache = nullptr;
        }
        Ctx here = ctx;
        if (moving) {
            here.cacheLayers = false;
            markMoving(n, device);
        }

        // The finished part: all of a small layer (so it can move without being drawn again),
        // else what the target shows. The work area adds what the blurs pull in from around it.
        PixelRect shown = intersect(whole, ctx.frame);
        if (isEmpty(shown)) return;
        bool keepWhole = here.cacheLayers && (area(whole) <= kWholeLayerPixels || area(whole) <= 2 * area(shown));
        PixelRect finished = keepWhole ? whole : shown;
        PixelRect work = intersect(grow(finished, rx, ry), grow(content, rx, ry));
        // A layer drawn once and not kept goes through in bands of rows that stay in the cache,
        // each finished and composited before the next, rather than as one surface the size of
        // the target: enlarged from its reduced size band by band, or, when every step after
        // the drawing works pixel by pixel, drawn band by band as well.
        const bool banded = !here.cacheLayers && !mask;
        std::optional<PooledSurface> layer;
        SurfaceView fv;
        // A multiplier above 1 turns the faint rim that a blur spreads past the content's edge
        // opaque, and with it every error of a blur made at half size: such a layer is blurred
        // at full size, so that its rim is the full-size blur's own.
        const int f = bakedAlpha > 1 ? 1 : reducedScale(n.filters());
        if (banded && rx == 0 && ry == 0 && f == 1 && !hasNestedLayers(n)) {
            const PixelRect bands{shown.x0, visible.y0, visible.x1, visible.y1};
            drawBanded(n, t, bands, visible, bakedAlpha, opacity, [&](SurfaceView band, const PixelRect& at) {
                kernels::fill(band, 0);
                drawContent(n, band, wholeOf(band), Affine::translate(-at.x0, -at.y0) * device, within(inner, band));
                for (const Filter& filter : n.filters()) applyFilter(band, filter);
            });
            return;
        }
        if (f > 1) {
            PixelRect lw{floorDiv(work.x0, f) - 1, floorDiv(work.y0, f) - 1, ceilDiv(work.x1, f) + 1,
                         ceilDiv(work.y1, f) + 1};
            PooledSurface low(pool, lw.x1 - lw.x0, lw.y1 - lw.y0);
            SurfaceView lv = low.view();
            if (!lv.pixels) return;
            kernels::fill(lv, 0);
            Affine toLow = Affine::translate(-lw.x0, -lw.y0) * Affine::scale(1.0 / f, 1.0 / f) * device;
            drawContent(n, lv, wholeOf(lv), toLow, within(inner, lv));
            for (const Filter& filter : n.filters()) applyFilter(lv, filter, f);
            if (banded) {
                drawBanded(n, t, visible, visible, bakedAlpha, opacity, [&](SurfaceView band, const PixelRect& at) {
                    kernels::upsample(lv, band, f, at.x0 - lw.x0 * f, at.y0 - lw.y0 * f);
                });
                return;
            }
            layer.emplace(pool, finished.x1 - finished.x0, finished.y1 - finished.y0);
            fv = layer->view();
            if (!fv.pixels) return;
            kernels::upsample(lv, fv, f, finished.x0 - lw.x0 * f, finished.y0 - lw.y0 * f);
        } else {
            layer.emplace(pool, work.x1 - work.x0, work.y1 - work.y0);
            SurfaceView lv = layer->view();
            if (!lv.pixels) return;
            kernels::fill(lv, 0);
            Affine toLayer = Affine::translate(-work.x0, -work.y0) * device;
            drawContent(n, lv, wholeOf(lv), toLayer, within(inner, lv));

            // Each filter runs on what later steps still read: after the last blur only the
            // finished part, before each blur that grown by the blur's reach.
            const FilterList& filters = n.filters();
            std::vector<PixelRect> needed(filters.size() + 1);
            needed[filters.size()] = shifted(finished, -work.x0, -work.y0);
            for (size_t i = filters.size(); i-- > 0;) {
                needed[i] = needed[i + 1];
                if (auto* b = std::get_if<BlurFilter>(&filters[i]))
                    needed[i] = intersect(grow(needed[i], kernels::blurReach(b->blurX, b->quality),
                                               kernels::blurReach(b->blurY, b->quality)),
                                          wholeOf(lv));
            }
            for (size_t i = 0; i < filters.size(); ++i)
                if (!isEmpty(needed[i])) applyFilter(sub(lv, needed[i]), filters[i]);
            fv = sub(lv, shifted(finished, -work.x0, -work.y0));
        }
        if (bakedAlpha != 1.0) kernels::multiplyAlpha(fv, bakedAlpha);
        if (mask) {
            PooledSurface ms(pool, fv.width, fv.height);
            if (ms.view().pixels) {
                kernels::fill(ms.view(), 0);
                Affine toMask = Affine::translate(-finished.x0, -finished.y0) * device * maskRel;
                drawNodeAt(*mask, ms.view(), wholeOf(ms.view()), toMask, within(inner, ms.view()));
                kernels::applyMask(fv, ms.view());
            }
        }
        kernels::composite(sub(t, visible), sub(fv, shifted(visible, -finished.x0, -finished.y0)), n.blendMode(),
                           opacity);
        ++stats.layersRendered;

        if (here.cacheLayers) {
            auto keep = std::make_unique<LayerCache>();
            keep->owner = this;
            keep->version = n.subtreeVersion();
            keep->device = device;
            keep->bakedAlpha = bakedAlpha;
            keep->mask = mask;
            if (mask) {
                keep->maskVersion = mask->subtreeVersion();
                keep->maskAlpha = mask->alpha();
                keep->maskRel = maskRel;
            }
            keep->whole = whole;
            keep->valid = finished;
            keep->image = fv;
            keep->block = layer->take();
            n.renderCache = std::move(keep);
        }
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

void Renderer::draw(const Node& node, SurfaceView target, const Affine& device) {
    draw(node, target, device, wholeOf(target));
}

void Renderer::draw(const Node& node, SurfaceView target, const Affine& device, const PixelRect& clip) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    PixelRect c = intersect(clip, wholeOf(target));
    if (isEmpty(c)) return;
    Impl::Ctx ctx;
    ctx.cacheLayers = impl_->layerCaching;
    ctx.serviceArt = impl_->artService && impl_->layerCaching;
    ctx.frame = wholeOf(target);
    std::vector<std::shared_ptr<const HeldRaster>> oneOff;
    if (!ctx.cacheLayers) ctx.oneOff = &oneOff;
    impl_->drawNode(node, target, c, device, ctx);
}

void Renderer::drawFrame(const Node& root, SurfaceView target, const Affine& device, uint32_t clearColour) {
    drawFrame(root, target, device, clearColour, wholeOf(target));
}

void Renderer::drawFrame(const Node& root, SurfaceView target, const Affine& device, uint32_t clearColour,
                         const PixelRect& clip) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    PixelRect c = intersect(clip, wholeOf(target));
    if (isEmpty(c)) return;
    kernels::fill(sub(target, c), premultiply(clearColour));
    draw(root, target, device, c);
}

std::shared_ptr<PixelBuffer> Renderer::renderToBitmap(const Node& node, int width, int height) {
    auto out = PixelBuffer::filled(width, height, 0xffffffffu);
    if (!out) return nullptr;
    SurfaceView v{out->data(), out->width(), out->height(), out->stride()};
    // A saved image is drawn at its own scale, in full: no layer is taken from the screen's cache.
    Impl::Ctx ctx;
    ctx.cacheLayers = false;
    ctx.frame = wholeOf(v);
    std::vector<std::shared_ptr<const HeldRaster>> oneOff;
    ctx.oneOff = &oneOff;
    impl_->drawNodeAt(node, v, wholeOf(v), Affine{}, ctx);
    return out;
}

void Renderer::setArtService(ArtService* service) {
    impl_->artService = service;
    impl_->waiting.clear();
}

size_t Renderer::artArrived() {
    size_t n = 0;
    auto& w = impl_->waiting;
    for (auto it = w.begin(); it != w.end();) {
        Node* node = it->first.get();
        if (node && !it->second->ready()) {
            ++it;
            continue;
        }
        if (node && node->kind() == Node::Kind::Picture) {
            static_cast<PictureNode*>(node)->artArrived();
            ++n;
        }
        it = w.erase(it);
    }
    return n;
}

std::vector<ArtRasterPtr> Renderer::prefetchForSave(const Node& root) {
    std::vector<ArtRasterPtr> out;
    ArtService* service = impl_->artService;
    if (!service) return out;
    auto walk = [&](auto& self, const Node& n, const Affine& device) -> void {
        if (n.kind() == Node::Kind::Picture) {
            const ArtPtr& art = static_cast<const PictureNode&>(n).art();
            ArtRasterPtr r;
            if (art && art->isVector())
                r = service->prefetch(art, device);
            else if (art)
                r = service->requestPixels(art, ArtService::Priority::Ahead);
            if (r) out.push_back(std::move(r));
        }
        for (const auto& child : n.children())
            if (child->visible()) self(self, *child, device * child->localTransform());
    };
    walk(walk, root, Affine{});
    return out;
}

void Renderer::useRasters(std::vector<ArtRasterPtr> ready) { impl_->given = std::move(ready); }

size_t Renderer::artWaiting() const {
    size_t n = 0;
    for (auto& [node, r] : impl_->waiting) n += node.get() && !r->ready();
    return n;
}

void Renderer::setLayerCaching(bool on) { impl_->layerCaching = on; }
bool Renderer::layerCaching() const { return impl_->layerCaching; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
void Renderer::resetStats() { impl_->stats = {}; }
size_t Renderer::rasterCacheBytes() const { return impl_->rasters.bytes(); }
void Renderer::trimCaches() {
    impl_->rasters.clear();
    impl_->pool.clear();
}

void Renderer::releaseHidden(const Node& root) {
    auto walk = [](auto& self, const Node& n, bool hidden) -> void {
        if (n.isMask()) return;  // drawn through the nodes it masks, shown or not
        hidden = hidden || !n.visible();
        if (hidden) {
            n.heldRaster.reset();
            n.renderCache.reset();
        }
        for (const auto& c : n.children()) self(self, *c, hidden);
    };
    walk(walk, root, false);
}

}  // namespace tinta

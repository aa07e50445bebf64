// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/art.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace tinta {

namespace {

std::atomic<uint64_t> g_nextArtId{1};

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

bool readFile(const std::string& path, std::string& out, size_t limit = size_t(-1)) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    if (limit == size_t(-1)) {
        std::ostringstream ss;
        ss << in.rdbuf();
        out = ss.str();
    } else {
        out.resize(limit);
        in.read(out.data(), std::streamsize(limit));
        out.resize(size_t(in.gcount()));
    }
    return true;
}

RsvgHandle* parseSvg(const std::string& text, const std::string& nameForErrors, std::string* error) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &err);
    if (!h) {
        if (error) {
            *error = nameForErrors + ": not a readable SVG";
            if (err) *error += std::string(": ") + err->message;
        }
        if (err) g_error_free(err);
        return nullptr;
    }
    rsvg_handle_set_dpi(h, 96);
    return h;
}

// The size librsvg gives a parsed handle: its width and height in pixels, else its viewBox.
bool handleSize(RsvgHandle* h, double& w, double& hgt) {
    w = hgt = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt)) {
        gboolean hasW, hasH, hasVb;
        RsvgLength lw, lh;
        RsvgRectangle vb;
        rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasVb, &vb);
        if (hasVb) {
            w = vb.width;
            hgt = vb.height;
        }
    }
    return w > 0 && hgt > 0;
}

// The value of attribute `name` inside the tag text, or false.
bool attribute(std::string_view tag, std::string_view name, std::string_view& value) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        bool startsWord = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
        size_t p = at + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (startsWord && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
            if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return false;
            char q = tag[p];
            size_t end = tag.find(q, p + 1);
            if (end == std::string_view::npos) return false;
            value = tag.substr(p + 1, end - p - 1);
            return true;
        }
        at = p;
    }
    return false;
}

// A plain length ("120", "120px", "120.5") in pixels; anything else (units, percentages) is
// left to librsvg.
bool plainPixels(std::string_view v, double& out) {
    std::string s(v);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    if (end == s.c_str()) return false;
    std::string_view rest(end);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    return (rest.empty() || rest == "px") && std::isfinite(out) && out > 0;
}

// The size an SVG's root element gives in plain pixels, read without parsing the document
// (what librsvg reports for such a root: its width and height at 96 dpi).
bool svgRootSize(const std::string& head, double& w, double& h) {
    size_t at = head.find("<svg");
    if (at == std::string::npos) return false;
    size_t end = head.find('>', at);
    if (end == std::string::npos) return false;
    std::string_view tag(head.data() + at + 4, end - at - 4);
    std::string_view ws, hs;
    return attribute(tag, "width", ws) && attribute(tag, "height", hs) && plainPixels(ws, w) && plainPixels(hs, h);
}

// A PNG's size from its header (signature, then IHDR's width and height, big-endian).
bool pngSize(const std::string& head, int& w, int& h) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (head.size() < 24 || std::memcmp(head.data(), sig, 8) != 0 || head.compare(12, 4, "IHDR") != 0) return false;
    auto be = [&](size_t o) {
        const auto* b = reinterpret_cast<const unsigned char*>(head.data() + o);
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    };
    uint32_t uw = be(16), uh = be(20);
    if (uw == 0 || uh == 0 || uw > (1u << 30) || uh > (1u << 30)) return false;
    w = int(uw);
    h = int(uh);
    return true;
}

Result<PixelBufferPtr> decodePng(const std::string& path) {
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
    return PixelBufferPtr(std::move(pb));
}

}  // namespace

// The librsvg handles one thread has parsed, the ones it used last. A handle is used by the
// thread that made it only, so two threads drawing the same art never share one. Its thread
// holds the cache's lock while it parses or draws, so that releaseHandles() on another thread
// drops a handle only between drawings (the lock is otherwise never contended).
struct ArtHandles {
    static constexpr size_t kKept = 48;
    struct Entry {
        uint64_t id;
        RsvgHandle* handle;  // null: the art could not be parsed (drawn as nothing)
        uint64_t used;  // a tick of the one clock of all threads, so that uses compare across them
    };
    static inline std::atomic<uint64_t> clock{0};
    std::mutex mutex;
    std::vector<Entry> entries;

    // Every thread's cache, so that a release reaches the threads that are idle too. Never
    // destroyed: threads may end after static destruction has begun.
    struct Registry {
        std::mutex mutex;
        std::vector<ArtHandles*> caches;
    };
    static Registry& registry() {
        static Registry* r = new Registry;
        return *r;
    }

    ArtHandles() {
        std::lock_guard lock(registry().mutex);
        registry().caches.push_back(this);
    }
    ~ArtHandles() {
        {
            std::lock_guard lock(registry().mutex);
            auto& c = registry().caches;
            c.erase(std::remove(c.begin(), c.end(), this), c.end());
        }
        unref(entries);
    }

    static void unref(std::vector<Entry>& list) {
        for (Entry& e : list)
            if (e.handle) g_object_unref(e.handle);
        list.clear();
    }

    // Under `mutex`.
    RsvgHandle* of(const Art& art) {
        const uint64_t now = clock.fetch_add(1, std::memory_order_relaxed) + 1;
        for (Entry& e : entries)
            if (e.id == art.id_) {
                e.used = now;
                return e.handle;
            }
        RsvgHandle* h = nullptr;
        if (!art.svgText_.empty()) {
            h = parseSvg(art.svgText_, art.path_, nullptr);
        } else {
            std::string text;
            if (readFile(art.path_, text)) h = parseSvg(text, art.path_, nullptr);
        }
        if (entries.size() >= kKept) {
            auto oldest = std::min_element(entries.begin(), entries.end(),
                                           [](const Entry& a, const Entry& b) { return a.used < b.used; });
            if (oldest->handle) g_object_unref(oldest->handle);
            *oldest = Entry{art.id_, h, now};
        } else {
            entries.push_back({art.id_, h, now});
        }
        return h;
    }

    static ArtHandles& mine() {
        thread_local ArtHandles handles;
        return handles;
    }

    // Keeps a handle parsed while loading, so its first drawing on this thread parses nothing.
    void adopt(const Art& art, RsvgHandle* h) {
        std::lock_guard lock(mutex);
        if (entries.size() >= kKept) {
            g_object_unref(h);
            return;
        }
        entries.push_back({art.id_, h, clock.fetch_add(1, std::memory_order_relaxed) + 1});
    }

    // The last use here of each piece of art in `keep` (sorted), where it beats `last`.
    void lastUses(const std::vector<uint64_t>& keep, std::vector<uint64_t>& last) {
        std::lock_guard lock(mutex);
        for (const Entry& e : entries) {
            auto at = std::lower_bound(keep.begin(), keep.end(), e.id);
            if (at != keep.end() && *at == e.id && e.handle) {
                uint64_t& l = last[size_t(at - keep.begin())];
                l = std::max(l, e.used);
            }
        }
    }

    // Takes out every entry but those of art in `keep` last used at `last` (one thread's handle
    // of each); the caller unrefs them outside the lock, so that the thread is kept from drawing
    // only while the list is split.
    void takeAllBut(const std::vector<uint64_t>& keep, const std::vector<uint64_t>& last, std::vector<Entry>& out) {
        std::lock_guard lock(mutex);
        auto stays = std::stable_partition(entries.begin(), entries.end(), [&](const Entry& e) {
            auto at = std::lower_bound(keep.begin(), keep.end(), e.id);
            return at != keep.end() && *at == e.id && e.handle && e.used == last[size_t(at - keep.begin())];
        });
        out.insert(out.end(), stays, entries.end());
        entries.erase(stays, entries.end());
    }
};

void Art::releaseHandles(std::vector<uint64_t> keep) {
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    std::vector<uint64_t> last(keep.size(), 0);
    std::vector<ArtHandles::Entry> dropped;
    {
        ArtHandles::Registry& r = ArtHandles::registry();
        std::lock_guard lock(r.mutex);
        // Art kept on screen is drawn again on whichever thread is free: one handle of it is
        // enough, and the copies on the other threads are as large as the first.
        for (ArtHandles* c : r.caches) c->lastUses(keep, last);
        for (ArtHandles* c : r.caches) c->takeAllBut(keep, last, dropped);
    }
    ArtHandles::unref(dropped);
}

size_t Art::handlesKept(const Art* of) {
    size_t n = 0;
    ArtHandles::Registry& r = ArtHandles::registry();
    std::lock_guard lock(r.mutex);
    for (ArtHandles* c : r.caches) {
        std::lock_guard own(c->mutex);
        for (const ArtHandles::Entry& e : c->entries) n += !of || e.id == of->id_;
    }
    return n;
}

Art::Art() : id_(g_nextArtId.fetch_add(1, std::memory_order_relaxed)) {}

Result<ArtPtr> Art::fromSvg(const std::string& svgText, const std::string& nameForErrors) {
    std::string error;
    RsvgHandle* h = parseSvg(svgText, nameForErrors, &error);
    if (!h) return Error{error};
    double w = 0, hgt = 0;
    if (!handleSize(h, w, hgt)) {
        g_object_unref(h);
        return Error{nameForErrors + ": the SVG has no size (give it width and height or a viewBox)"};
    }
    std::shared_ptr<Art> art(new Art());
    art->kind_ = Kind::Svg;
    art->svgText_ = svgText;
    art->path_ = nameForErrors;
    art->width_ = w;
    art->height_ = hgt;
    ArtHandles::mine().adopt(*art, h);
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
        std::string text;
        if (!readFile(path, text)) return Error{path + ": cannot open the file"};
        auto r = fromSvg(text, path);
        if (!r) return r;
        // Drawn from the file, like opened art: the text need not stay in memory.
        auto* art = const_cast<Art*>(r.value().get());
        art->svgText_.clear();
        return r;
    }
    if (endsWith(path, ".png")) {
        auto px = decodePng(path);
        if (!px) return px.error();
        auto art = fromPixels(px.value());
        const_cast<Art*>(art.get())->path_ = path;
        return art;
    }
    return Error{path + ": unsupported art file (expected .svg or .png)"};
}

Result<ArtPtr> Art::open(const std::string& path) {
    // The root element of our SVGs is on their first line; a PNG's size is in its first bytes.
    constexpr size_t kHead = 4096;
    const bool svg = endsWith(path, ".svg");
    if (!svg && !endsWith(path, ".png")) return Error{path + ": unsupported art file (expected .svg or .png)"};
    std::string head;
    if (!readFile(path, head, kHead)) return Error{path + ": cannot open the file"};
    std::shared_ptr<Art> art(new Art());
    art->path_ = path;
    if (svg) {
        art->kind_ = Kind::Svg;
        // A root without plain pixel sizes (units, percentages, only a viewBox) is measured by
        // librsvg itself.
        if (!svgRootSize(head, art->width_, art->height_)) return load(path);
    } else {
        int w = 0, h = 0;
        if (!pngSize(head, w, h)) return Error{path + ": cannot read the PNG (not a PNG file)"};
        art->width_ = w;
        art->height_ = h;
    }
    return ArtPtr(std::move(art));
}

PixelBufferPtr Art::decodePixels() const {
    if (kind_ == Kind::Svg) return nullptr;
    if (pixels_ || path_.empty()) return pixels_;
    auto px = decodePng(path_);
    return px ? px.value() : nullptr;
}

void Art::draw(cairo_t* cr) const {
    if (kind_ == Kind::Svg) {
        ArtHandles& handles = ArtHandles::mine();
        std::lock_guard lock(handles.mutex);
        RsvgHandle* h = handles.of(*this);
        if (!h) return;
        RsvgRectangle vp{0, 0, width_, height_};
        rsvg_handle_render_document(h, cr, &vp, nullptr);
        return;
    }
    PixelBufferPtr px = decodePixels();
    if (!px) return;
    cairo_surface_t* s = wrap(*px);
    cairo_save(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    cairo_rectangle(cr, 0, 0, width_, height_);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

struct Art::HitMask {
    int w = 0, h = 0;
    std::vector<uint64_t> bits;
    explicit HitMask(const PixelBuffer& px) : w(px.width()), h(px.height()), bits((size_t(w) * size_t(h) + 63) / 64) {
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = px.row(y);
            size_t i = size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x, ++i)
                // More than 5% coverage: an alpha of 13 or more out of 255.
                bits[i / 64] |= uint64_t((row[x] >> 24) >= 13) << (i % 64);
        }
    }
    bool at(int x, int y) const {
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        return (bits[i / 64] >> (i % 64)) & 1;
    }
};

Art::~Art() { delete hit_.load(std::memory_order_acquire); }

void Art::setHitCoverage(const PixelBuffer& oneToOne) const {
    if (hasHitCoverage()) return;
    auto* made = new HitMask(oneToOne);
    const HitMask* none = nullptr;
    if (!hit_.compare_exchange_strong(none, made, std::memory_order_acq_rel)) delete made;  // another was first
}

bool Art::covers(Point p) const {
    if (!(p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_)) return false;
    if (!hasHitCoverage()) {
        // Nothing drew it at one pixel per unit yet: made here, once.
        PixelBufferPtr pb;
        if (kind_ == Kind::Svg) {
            int w = std::max(1, int(std::ceil(width_))), h = std::max(1, int(std::ceil(height_)));
            auto mask = PixelBuffer::filled(w, h, 0);
            if (!mask) return false;
            cairo_surface_t* s = wrap(*mask);
            cairo_t* cr = cairo_create(s);
            draw(cr);
            cairo_destroy(cr);
            cairo_surface_flush(s);
            cairo_surface_destroy(s);
            pb = std::move(mask);
        } else {
            pb = decodePixels();
        }
        if (!pb) pb = PixelBuffer::filled(1, 1, 0);  // unreadable: covers nothing, and is not tried again
        if (!pb) return false;
        setHitCoverage(*pb);
    }
    const HitMask& m = *hit_.load(std::memory_order_acquire);
    if (m.w <= 0 || m.h <= 0) return false;
    return m.at(std::min(m.w - 1, int(p.x)), std::min(m.h - 1, int(p.y)));
}

}  // namespace tinta

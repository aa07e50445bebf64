// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/renderer/art_service.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/renderer/vector_raster.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tinta {

namespace {

// Rasters of vector art are never larger than this; bigger zooms are sampled up from it.
constexpr int64_t kMaxRasterPixels = int64_t(4096) * 4096;
constexpr int kWorkerNice = 10;

struct RasterKey {
    uint64_t art;
    double sx, sy;
    int pw, ph;
    bool decode;
    bool operator==(const RasterKey& o) const {
        return art == o.art && sx == o.sx && sy == o.sy && pw == o.pw && ph == o.ph && decode == o.decode;
    }
};

struct RasterKeyHash {
    size_t operator()(const RasterKey& k) const {
        uint64_t a, b;
        std::memcpy(&a, &k.sx, 8);
        std::memcpy(&b, &k.sy, 8);
        uint64_t h = k.art * 0x9e3779b97f4a7c15ull;
        for (uint64_t v : {a, b, uint64_t(uint32_t(k.pw)) << 32 | uint32_t(k.ph), uint64_t(k.decode)})
            h = (h ^ v) * 0x100000001b3ull + (h >> 29);
        return size_t(h);
    }
};

// Nothing waits for the workers' art, while the user waits for every frame: where a worker and
// the app thread share a core, the frame goes first (a background thread's priority, as phones
// give theirs).
void runBelowTheAppThread() {
#if defined(__linux__)
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kWorkerNice);
#endif
}

}  // namespace

RasterPlan planRaster(double w, double h, const Affine& device) {
    RasterPlan p;
    if (!(w > 0) || !(h > 0) || device.determinant() == 0 || !std::isfinite(device.determinant())) return p;
    p.aligned = device.b == 0 && device.c == 0 && device.a > 0 && device.d > 0;
    if (p.aligned) {
        p.sx = device.a;
        p.sy = device.d;
    } else {
        double s = std::max(std::hypot(device.a, device.b), std::hypot(device.c, device.d));
        p.sx = p.sy = std::exp2(std::ceil(std::log2(s) * 4 - 1e-9) / 4);
    }
    double pixels = std::ceil(w * p.sx) * std::ceil(h * p.sy);
    if (!(pixels <= double(kMaxRasterPixels))) {
        double f = std::sqrt(double(kMaxRasterPixels) / pixels) * 0.999;
        p.sx *= f;
        p.sy *= f;
        p.aligned = false;
    }
    p.pw = std::max(1, int(std::ceil(w * p.sx)));
    p.ph = std::max(1, int(std::ceil(h * p.sy)));
    return p;
}

// A raster as the service keeps it: the shared part, and whether a worker took it.
struct ArtService::Impl {
    struct Work {
        std::shared_ptr<ArtRaster> raster;
        std::atomic<bool> taken{false};
        // Counted as outstanding until published, or until dropped unfinished (a cancel).
        std::atomic<size_t>* outstanding = nullptr;
        ~Work() {
            if (outstanding) outstanding->fetch_sub(1, std::memory_order_relaxed);
        }
    };

    // Guarded by `mutex`: the queues, the finished work and the wake-up.
    mutable std::mutex mutex;
    std::condition_variable wakeWorkers;
    std::deque<std::weak_ptr<Work>> visible, ahead;
    std::vector<std::shared_ptr<Work>> finished;
    std::function<void()> wake;
    bool stopping = false;
    std::vector<std::thread> workers;

    // App thread only.
    std::unordered_map<RasterKey, std::weak_ptr<Work>, RasterKeyHash> known;
    size_t sweepAt = 256;
    std::atomic<size_t> outstanding{0};  // queued or in work, not yet published

    static void make(ArtRaster& r) {
        if (r.decode_ || !r.art_->isVector())
            r.pixels_ = r.art_->isVector() ? rasteriseArt(*r.art_, 1, 1, std::max(1, int(std::ceil(r.art_->width()))),
                                                          std::max(1, int(std::ceil(r.art_->height()))))
                                           : r.art_->decodePixels();
        else
            r.pixels_ = rasteriseArt(*r.art_, r.sx_, r.sy_, r.pw_, r.ph_);
        // Pixels of the whole art at one per art unit are its hit coverage as well, so that a
        // tap on the art never has the app thread rasterise or decode it.
        if (r.pixels_ && oneToOne(r)) r.art_->setHitCoverage(*r.pixels_);
    }
    static bool oneToOne(const ArtRaster& r) {
        return r.decode_ || !r.art_->isVector() ||
               (r.sx_ == 1 && r.sy_ == 1 && r.pw_ == std::max(1, int(std::ceil(r.art_->width()))) &&
                r.ph_ == std::max(1, int(std::ceil(r.art_->height()))));
    }

    void run() {
        for (;;) {
            std::shared_ptr<Work> w;
            {
                std::unique_lock lock(mutex);
                wakeWorkers.wait(lock, [&] { return stopping || !visible.empty() || !ahead.empty(); });
                if (stopping) return;
                auto& q = !visible.empty() ? visible : ahead;
                w = q.front().lock();
                q.pop_front();
                if (!w || w->taken.exchange(true)) continue;
            }
            // Its raster's holders may drop it meanwhile; the work then goes with this pointer.
            make(*w->raster);
            std::function<void()> wakeNow;
            {
                std::lock_guard lock(mutex);
                finished.push_back(std::move(w));
                wakeNow = wake;
            }
            if (wakeNow) wakeNow();
        }
    }

    void sweep() {
        for (auto it = known.begin(); it != known.end();) it = it->second.expired() ? known.erase(it) : std::next(it);
        sweepAt = std::max<size_t>(256, known.size() * 2);
    }

    ArtRasterPtr get(const ArtPtr& art, const RasterKey& key, Priority priority) {
        if (!art) return nullptr;
        auto it = known.find(key);
        if (it != known.end()) {
            if (auto w = it->second.lock()) {
                // Asked for on screen while it waits as a prefetch: it goes ahead.
                if (priority == Priority::Visible && !w->raster->ready_ && !w->taken.load() && !workers.empty()) {
                    std::lock_guard lock(mutex);
                    visible.push_back(w);
                    wakeWorkers.notify_one();
                }
                // The raster holds its work, so that the work lives exactly as long as a holder.
                return std::shared_ptr<const ArtRaster>(w, w->raster.get());
            }
        }
        auto w = std::make_shared<Work>();
        w->raster = std::make_shared<ArtRaster>();
        ArtRaster& r = *w->raster;
        r.art_ = art;
        r.decode_ = key.decode;
        r.sx_ = key.sx;
        r.sy_ = key.sy;
        r.pw_ = key.pw;
        r.ph_ = key.ph;
        known[key] = w;
        if (known.size() >= sweepAt) sweep();
        if (workers.empty()) {
            make(r);
            r.ready_ = true;
        } else {
            outstanding.fetch_add(1, std::memory_order_relaxed);
            w->outstanding = &outstanding;
            std::lock_guard lock(mutex);
            (priority == Priority::Visible ? visible : ahead).push_back(w);
            wakeWorkers.notify_one();
        }
        return std::shared_ptr<const ArtRaster>(w, w->raster.get());
    }
};

ArtService::ArtService(unsigned threads) : impl_(std::make_unique<Impl>()) {
    for (unsigned i = 0; i < threads; ++i)
        impl_->workers.emplace_back([this] {
            runBelowTheAppThread();
            impl_->run();
        });
}

ArtService::~ArtService() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->visible.clear();
        impl_->ahead.clear();
    }
    impl_->wakeWorkers.notify_all();
    for (auto& t : impl_->workers) t.join();
    // Rasters still held elsewhere outlive the count they were part of.
    for (auto& [key, weak] : impl_->known)
        if (auto w = weak.lock()) {
            if (w->outstanding) w->outstanding->fetch_sub(1, std::memory_order_relaxed);
            w->outstanding = nullptr;
        }
}

void ArtService::setWakeup(std::function<void()> wake) {
    std::lock_guard lock(impl_->mutex);
    impl_->wake = std::move(wake);
}

ArtRasterPtr ArtService::request(const ArtPtr& art, const RasterPlan& plan, Priority priority) {
    if (!art) return nullptr;
    if (!art->isVector()) return requestPixels(art, priority);
    if (!plan.valid()) return nullptr;
    return impl_->get(art, RasterKey{art->id(), plan.sx, plan.sy, plan.pw, plan.ph, false}, priority);
}

ArtRasterPtr ArtService::requestPixels(const ArtPtr& art, Priority priority) {
    if (!art) return nullptr;
    return impl_->get(art, RasterKey{art->id(), 1, 1, 0, 0, true}, priority);
}

ArtRasterPtr ArtService::prefetch(const ArtPtr& art, const Affine& device) {
    if (!art) return nullptr;
    return request(art, planRaster(art->width(), art->height(), device), Priority::Ahead);
}

size_t ArtService::tick() {
    std::vector<std::shared_ptr<Impl::Work>> done;
    {
        std::lock_guard lock(impl_->mutex);
        done.swap(impl_->finished);
    }
    for (auto& w : done) {
        w->raster->ready_ = true;
        if (w->outstanding) w->outstanding->fetch_sub(1, std::memory_order_relaxed);
        w->outstanding = nullptr;
    }
    return done.size();
}

size_t ArtService::outstanding() const {
    return impl_->outstanding.load(std::memory_order_relaxed);
}

unsigned ArtService::threads() const { return unsigned(impl_->workers.size()); }

std::vector<uint64_t> ArtService::artInUse() const {
    std::vector<uint64_t> ids;
    for (const auto& [key, weak] : impl_->known)
        if (!weak.expired()) ids.push_back(key.art);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace tinta

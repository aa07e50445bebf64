// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/host.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/renderer/bounds.h"
#include "engine/renderer/kernels.h"
#include "engine/renderer/vector_raster.h"
#include "platform/desktop/art_loader.h"
#include "platform/desktop/links.h"
#include "platform/sdl/keys.h"

namespace tinta::sdl {

namespace {
constexpr double kTickMs = 1000.0 / 60;
constexpr uint32_t kLetterbox = 0xff000000;
constexpr uint32_t kStageBackground = 0xff141417;
// A new view waits at most this long for its art before it is shown as it is.
constexpr double kHoldMs = 1000;

unsigned artThreads() {
    unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n > 1 ? n - 1 : 1u, 1u, 3u);
}

// The allocator's own defaults keep what a left screen freed: after the first large buffer is
// freed, glibc raises its mmap threshold and with it the trim threshold (up to 64 MB), and the
// free space at the top of each worker's arena is never given back, not even by malloc_trim.
// Fixed thresholds keep them low: buffers of up to 32 MB (mip levels, layers, rasters) still
// come from the arenas and are reused, larger ones (whole photos) are mapped and unmapped, and
// an arena's free top beyond 1 MB goes back to the system as it is freed.
// Run before any thread starts, it also keeps to the app thread's heap and one more that the
// workers share: a fresh heap for every thread that allocates makes each of them grow and fault
// in memory of its own; at start that was some 15 ms of the first frame's CPU time.
void tuneAllocator() {
    static const bool once = [] {
        ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 20);
        ::mallopt(M_ARENA_MAX, 2);
        return true;
    }();
    (void)once;
}

desktop::Picker::Config pickerConfig(const Host::Options& o) {
    return {o.galleryFolder, std::filesystem::path(o.assetDir) / "samples", o.assetDir, o.openedPhotos};
}
}  // namespace

Host::Host(Options options)
    : options_(std::move(options)),
      overlay_(options_.assetDir, queue_, pool_, pickerConfig(options_)),
      router_(stage_, overlay_),
      art_(artThreads()) {
    renderer_.setArtService(&art_);
    // The menu's first frame draws text: a worker loads its font while the window opens.
    pool_.submit([] { prepareText(TextStyle{}); }, desktop::WorkerPool::Priority::Background);
    device_ = std::make_unique<desktop::DesktopDevice>(options_.galleryFolder, overlay_, queue_, pool_, *this);
    if (!options_.advertLink.empty()) overlay_.setAdvertLink([this] { openLink(options_.advertLink); });
}

Result<std::unique_ptr<Host>> Host::create(Options options) {
    tuneAllocator();
    std::unique_ptr<Host> host(new Host(std::move(options)));
    auto opened = host->openWindow();
    if (!opened) return opened.error();
    return host;
}

Result<bool> Host::openWindow() {
    // The window's class is the app id, as the desktop entry's name and StartupWMClass are, so
    // that launchers and docks match the window to its entry (WM_CLASS on X11, the app id on
    // Wayland). A class the user set stands.
    ::setenv("SDL_VIDEO_X11_WMCLASS", options_.appId.c_str(), 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", options_.appId.c_str(), 0);
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The stage is drawn by our own renderer straight into the window's pixels, and only the
    // changed rectangle is sent to the display. The window system's own framebuffer does that
    // (X11: shared memory, about 0.2 ms for a strip's rectangle under Xvfb), where a GL one
    // would upload and present the whole window every frame and first start a GL driver (with
    // no GPU, a software one: some 150 ms and 75 MB before the first frame). Default priority:
    // the SDL_FRAMEBUFFER_ACCELERATION environment variable still chooses.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Error{std::string("Cannot start SDL: ") + SDL_GetError()};
    wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ != uint32_t(-1)) {
        uint32_t type = wakeEvent_;
        auto wake = [type] {
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);
        };
        queue_.setWakeup(wake);
        art_.setWakeup(wake);
    }

    // On X11 a window is sized in the display's own pixels, so a dense display gets a window
    // scaled by its density; Wayland and the others scale windows themselves.
    double scale = 1;
    float dpi = 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11" && SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) == 0)
        scale = displayScaleForDpi(dpi);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
    const WindowSize size = initialWindowSize(scale, usable.w, usable.h);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return Error{std::string("Cannot open the window: ") + SDL_GetError()};
    SDL_SetWindowMinimumSize(window_, 180, 320);
    if (!SDL_GetWindowSurface(window_)) return Error{std::string("Cannot draw into the window: ") + SDL_GetError()};
    return true;
}

void Host::requestWindowIcon() {
    // The app's icon drawing, at a size window managers keep as it is, drawn on a worker once
    // the first frame is up (it is no part of it); until it comes, and without it, the window
    // has the system's default icon.
    iconAsked_ = true;
    constexpr int kIconPixels = 128;
    ArtPtr art = desktop::loadDeviceArt(options_.assetDir, "art/icons/" + options_.appId + ".svg");
    if (!art || art->width() <= 0 || art->height() <= 0) return;
    pool_.submit(
        [this, art] {
            auto drawn = rasteriseArt(*art, kIconPixels / art->width(), kIconPixels / art->height(), kIconPixels,
                                      kIconPixels);
            if (drawn) queue_.post([this, drawn] { setWindowIcon(*drawn); });
        },
        desktop::WorkerPool::Priority::Background);
}

void Host::setWindowIcon(const PixelBuffer& drawn) {
    // Window icons are straight colour; the drawing comes premultiplied.
    std::vector<uint32_t> straight(size_t(drawn.width()) * size_t(drawn.height()));
    for (int y = 0; y < drawn.height(); ++y) {
        const uint32_t* row = drawn.row(y);
        uint32_t* out = straight.data() + size_t(y) * size_t(drawn.width());
        for (int x = 0; x < drawn.width(); ++x) {
            const uint32_t p = row[x], a = p >> 24;
            if (a == 0 || a == 255) {
                out[x] = p;
                continue;
            }
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            out[x] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
        }
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), drawn.width(), drawn.height(), 32,
                                                              drawn.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

Host::~Host() {
    if (!options_.frameTimesFile.empty()) {
        if (FILE* f = std::fopen(options_.frameTimesFile.c_str(), "w")) {
            for (const auto& ms : frameTimes_) std::fprintf(f, "%.4f %.4f\n", ms.first, ms.second);
            std::fclose(f);
        }
    }
    if (window_) SDL_DestroyWindow(window_);
    queue_.setWakeup(nullptr);
    art_.setWakeup(nullptr);
    SDL_Quit();
}

double Host::nowMs() const {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void Host::openLink(const std::string& url) {
    // SDL starts xdg-open with the link as its one argument (no shell) in the background and
    // cannot tell whether it worked; the app reads no result anyway.
    SDL_OpenURL(desktop::linkForDesktop(url, desktop::schemeHasHandler).c_str());
}

void Host::exit(int code) {
    exitCode_ = code;
    quit_ = true;
}

void Host::releaseMemory() {
    renderer_.trimCaches();
    releaseOwed_ = true;
}

void Host::releaseAtRest() {
    // The parsed documents of the left screen's art are most of what stays of it (some 14 MB
    // after a tour of the six screens, a copy on each art worker). They go once the view that
    // follows is shown with all its art, so that the art it shows keeps its documents, and once
    // the loop is at rest, so that the few milliseconds of freeing and handing pages back never
    // compete with a frame (a screen opened at once from the menu waits for its own rest). A
    // worker does it, not the app thread; malloc_trim walks every arena, the workers' as well
    // as this thread's.
    if (!releaseOwed_ || hasWork() || renderer_.artWaiting() > 0 || art_.outstanding() > 0) return;
    releaseOwed_ = false;
    // The device's hidden layers (the picker, the interstitial, the spinner) hold full-window
    // rasters from their last showing (some 3 MB in a 405 x 720 window): they are made again
    // when next shown, as at their first. The app's own hidden parts are left alone: a screen
    // shows and hides its panels as it is used.
    renderer_.releaseHidden(overlay_.stage().root());
    pool_.submit(
        [keep = art_.artInUse()]() mutable {
            Art::releaseHandles(std::move(keep));
            ::malloc_trim(0);
        },
        desktop::WorkerPool::Priority::Background);
}

void Host::setStageAlign(device::StageAlign align) {
    if (align_ == align) return;
    align_ = align;
    dirty_ = true;
}

Point Host::dropPoint() const {
    // A drop names no place; the pointer is where it was let go. Mid-drag the window may not
    // have heard of the pointer, so ask the display.
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    return pointToStage(gx - wx, gy - wy);
}

Point Host::pointToStage(double windowX, double windowY) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    double rx = ww > 0 ? double(pixelW_) / ww : 1, ry = wh > 0 ? double(pixelH_) / wh : 1;
    return view_.toStage({windowX * rx, windowY * ry});
}

void Host::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: exit(0); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                dirty_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                gestures_.mouseDown(pointToStage(e.button.x, e.button.y), e.button.which == SDL_TOUCH_MOUSEID);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                gestures_.mouseUp(pointToStage(e.button.x, e.button.y), e.button.which == SDL_TOUCH_MOUSEID);
            break;
        case SDL_MOUSEMOTION:
            gestures_.mouseMove(pointToStage(e.motion.x, e.motion.y), e.motion.which == SDL_TOUCH_MOUSEID);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            double notches = e.wheel.preciseY != 0 ? e.wheel.preciseY : e.wheel.preciseX;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            SDL_Keymod mods = SDL_GetModState();
            Point at = pointToStage(e.wheel.mouseX, e.wheel.mouseY);
            if (mods & KMOD_CTRL)
                gestures_.wheel(at, notches, GestureRecognizer::WheelMode::Zoom, nowMs());
            else if (mods & KMOD_SHIFT)
                gestures_.wheel(at, notches, GestureRecognizer::WheelMode::Rotate, nowMs());
            else
                router_.scroll(-notches * 120);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touches the mouse made itself (SDL_HINT_MOUSE_TOUCH_EVENTS) already came as mouse events.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // A touchpad's fingers are at the pad's own place, not the window's: they pinch and
            // turn at the mouse pointer and never press.
            SDL_TouchDeviceType device = SDL_GetTouchDeviceType(e.tfinger.touchId);
            if (device == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || device == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) {
                Point pad{e.tfinger.x, e.tfinger.y};
                if (e.type == SDL_FINGERDOWN) gestures_.padDown(e.tfinger.fingerId, pad);
                else if (e.type == SDL_FINGERMOTION) gestures_.padMove(e.tfinger.fingerId, pad);
                else gestures_.padUp(e.tfinger.fingerId, pad);
                break;
            }
            Point p = view_.toStage({e.tfinger.x * pixelW_, e.tfinger.y * pixelH_});
            if (e.type == SDL_FINGERDOWN) gestures_.fingerDown(e.tfinger.fingerId, p);
            else if (e.type == SDL_FINGERMOTION) gestures_.fingerMove(e.tfinger.fingerId, p);
            else gestures_.fingerUp(e.tfinger.fingerId, p);
            break;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat) {
                Key k = keyFromSdl(e.key.keysym.sym);
                if (router_.key(k, int(e.key.keysym.sym)) == desktop::InputRouter::KeyOutcome::Quit) exit(0);
            }
            break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                const std::string path = e.drop.file;
                SDL_free(e.drop.file);
                if (!router_.fileDropped(path)) device_->folderGallery().dropped(path, dropPoint());
            }
            break;
        default: break;
    }
    route();
}

void Host::route() {
    for (const InputAction& a : gestures_.take()) {
        if (quit_) break;  // the app asked to end while handling the last one
        switch (a.kind) {
            case InputAction::Kind::PointerDown: router_.pointerDown(a.point); break;
            case InputAction::Kind::PointerMove: router_.pointerMove(a.point); break;
            case InputAction::Kind::PointerUp: router_.pointerUp(a.point); break;
            case InputAction::Kind::Zoom: router_.zoom(a.point, a.scaleX, a.scaleY, a.phase); break;
            case InputAction::Kind::Rotate: router_.rotate(a.point, a.degrees, a.phase); break;
        }
    }
}

void Host::draw() {
    double started = nowMs();
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window || window->w <= 0 || window->h <= 0) return;
    const int w = window->w, h = window->h;
    // The window's own pixels are drawn into straight when they are laid out as the renderer
    // draws (32-bit xRGB): nothing is copied but the changed rectangle to the display. Any
    // other layout draws into a frame of ours and converts only the changed rectangle.
    const bool direct = (window->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                         window->format->format == SDL_PIXELFORMAT_RGB888) &&
                        !SDL_MUSTLOCK(window);
    if (window != windowSurface_ || w != pixelW_ || h != pixelH_ || (!direct && !frame_)) {
        // A new window surface starts with unknown pixels: the whole window is owed.
        windowSurface_ = window;
        frame_ = direct ? nullptr : PixelBuffer::create(w, h);
        pixelW_ = w;
        pixelH_ = h;
        dirty_ = true;
        if (!direct && !frame_) return;
    }
    uint32_t* pixels = direct ? static_cast<uint32_t*>(window->pixels) : frame_->data();
    const int stride = direct ? window->pitch / 4 : frame_->stride();
    auto row = [&](int y) { return pixels + size_t(y) * size_t(stride); };
    StageView view = StageView::fit(w, h, stage_.width(), stage_.height(), align_);
    if (view.offsetX != view_.offsetX || view.offsetY != view_.offsetY || view.width != view_.width ||
        view.height != view_.height || view.scale != view_.scale)
        dirty_ = true;
    view_ = view;
    Affine device = Affine::scale(view_.scale, view_.scale);
    // Both trees draw into the stage's rectangle only, so nothing spills into the bars; only
    // what changed in either is drawn again and sent to the window, unless the whole window is
    // owed (a new size, an exposure).
    damage_.collect(stage_.root(), device);
    damage_.collect(overlay_.stage().root(), device);
    if (dirty_) damage_.invalidate();
    PixelRect changed = damage_.take({0, 0, view_.width, view_.height});
    stage_.markDrawn();
    overlay_.stage().markDrawn();
    if (dirty_) {
        auto bar = [&](int x, int y, int bw, int bh) {
            if (bw > 0 && bh > 0) kernels::fill({row(y) + x, bw, bh, stride}, kLetterbox);
        };
        bar(0, 0, w, view_.offsetY);
        bar(0, view_.offsetY + view_.height, w, h - view_.offsetY - view_.height);
        bar(0, view_.offsetY, view_.offsetX, view_.height);
        bar(view_.offsetX + view_.width, view_.offsetY, w - view_.offsetX - view_.width, view_.height);
    } else if (pixel_rect::isEmpty(changed) && !owedUpload_) {
        return;
    }
    SurfaceView stageView{row(view_.offsetY) + view_.offsetX, view_.width, view_.height, stride};
    renderer_.drawFrame(stage_.root(), stageView, device, kStageBackground, changed);
    renderer_.draw(overlay_.stage().root(), stageView, device, changed);
    ++framesDrawn_;

    // A frame that draws the whole stage anew (the first, a new screen) is shown complete: while
    // art it shows is on its way, it is kept back and the loop runs on; the art's arrival redraws
    // just the pictures that waited, and then the whole frame goes to the window.
    const bool whole = dirty_ || (changed.x0 == 0 && changed.y0 == 0 && changed.x1 == view_.width &&
                                  changed.y1 == view_.height);
    if (renderer_.artWaiting() > 0 && (whole || holding_)) {
        if (!holding_) holdSince_ = nowMs();
        holding_ = true;
        if (nowMs() - holdSince_ < kHoldMs) {
            owedUpload_ = true;
            dirty_ = false;
            return;
        }
    }
    holding_ = false;
    SDL_Rect r = dirty_ || owedUpload_ ? SDL_Rect{0, 0, w, h}
                                       : SDL_Rect{view_.offsetX + changed.x0, view_.offsetY + changed.y0,
                                                  changed.x1 - changed.x0, changed.y1 - changed.y0};
    if (!direct) {
        SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormatFrom(frame_->data(), w, h, 32, frame_->stride() * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
        if (ours) {
            SDL_Rect to = r;
            SDL_BlitSurface(ours, &r, window, &to);
            SDL_FreeSurface(ours);
        }
    }
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    ++framesPresented_;
    if (!iconAsked_) requestWindowIcon();
    dirty_ = false;
    owedUpload_ = false;
    if (!options_.frameTimesFile.empty()) frameTimes_.push_back({started, nowMs() - started});
}

bool Host::hasWork() const {
    return tickChanged_ || dirty_ || holding_ || stage_.pointerIsDown() || overlay_.stage().pointerIsDown() ||
           gestures_.wheelPending();
}

int Host::run() {
    while (step()) {
    }
    return exitCode_;
}

bool Host::step(int restLimitMs) {
    if (quit_) return false;
    if (!view_.width) {
        // The first frame fixes the pixel size, which input mapping needs.
        draw();
        nextTick_ = nowMs() + kTickMs;
    }
    SDL_Event e;
    // At rest nothing is due: sleep until input, a completion (the queue's wake-up event) or a
    // window event arrives, then tick at once.
    const bool rest = !hasWork();
    int got = 0;
    if (rest) {
        got = restLimitMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, restLimitMs);
        nextTick_ = nowMs();
    } else {
        got = SDL_WaitEventTimeout(&e, int(std::ceil(std::max(0.0, nextTick_ - nowMs()))));
    }
    if (got) {
        handle(e);
        while (!quit_ && SDL_PollEvent(&e)) handle(e);
    }
    if (quit_) return false;
    queue_.drain();
    if (quit_) return false;
    if (art_.tick()) renderer_.artArrived();
    double now = nowMs();
    gestures_.poll(now);
    route();
    if (now >= nextTick_) {
        // A tick that changes neither tree means every tick listener is at rest.
        auto versions = [this] {
            return std::array<uint64_t, 4>{stage_.root().subtreeVersion(), stage_.root().transformVersion(),
                                           overlay_.stage().root().subtreeVersion(),
                                           overlay_.stage().root().transformVersion()};
        };
        auto before = versions();
        stage_.tick();
        overlay_.tick();
        tickChanged_ = versions() != before;
        nextTick_ += kTickMs;
        if (now - nextTick_ > 100) nextTick_ = now + kTickMs;  // after a stall, no burst of catch-up ticks
    }
    if (quit_) return false;
    if (dirty_ || holding_ || stage_.needsRedraw() || overlay_.stage().needsRedraw()) draw();
    releaseAtRest();
    return true;
}

}  // namespace tinta::sdl

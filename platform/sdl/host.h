// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/pixel_buffer.h"
#include "engine/renderer/art_service.h"
#include "engine/renderer/damage.h"
#include "engine/renderer/renderer.h"
#include "engine/result.h"
#include "engine/stage.h"
#include "platform/desktop/app_queue.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/input_router.h"
#include "platform/desktop/overlay.h"
#include "platform/desktop/worker_pool.h"
#include "platform/sdl/gestures.h"
#include "platform/sdl/stage_view.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace tinta::sdl {

// The desktop window: one resizable window showing the 720 x 1280 stage scaled to fit,
// letterboxed, drawn at the window's real pixel size; a fixed 60 Hz tick; SDL input turned
// into the stage's pointer, gesture and key events; the device overlay drawn above the app.
// It is also the device's System (links, exit, stage alignment).
class Host : public device::System {
public:
    struct Options {
        std::string assetDir;
        std::filesystem::path galleryFolder;
        std::string title = "Tinta";
        std::string appId = TINTA_APP_ID;  // the window's class, and the name of its icon
        std::string advertLink{};  // opened by the house adverts' "Get Pro" buttons
        std::vector<std::string> openedPhotos{};  // named when the app started: the picker lists them first
        // When set, every drawn frame's start on the steady clock and its length (draw and copy to
        // the window, in ms) are written there, one frame a line, as the host ends: for
        // measuring the real frame path.
        std::string frameTimesFile{};
    };
    static Result<std::unique_ptr<Host>> create(Options options);
    ~Host() override;

    Stage& stage() { return stage_; }
    desktop::DesktopDevice& device() { return *device_; }
    desktop::DeviceOverlay& overlay() { return overlay_; }

    // Runs until the app exits or the window is closed; returns the exit code.
    int run();
    // One turn of the loop: waits for input until the next tick is due (or, at rest, until
    // input or a completion arrives, for at most `restLimitMs` when that is not negative),
    // handles it, runs the completions, ticks and draws what changed. False once the app has
    // ended.
    bool step(int restLimitMs = -1);
    // Whether another tick could change anything: the last one did, a finger or the mouse is
    // down on either stage, a wheel gesture waits for its end, or a frame is owed. When none
    // holds, ticks would change nothing until something arrives, so the loop sleeps.
    bool hasWork() const;
    // Frames drawn (the state report prints them; for measuring the loop at rest).
    uint64_t framesDrawn() const { return framesDrawn_; }
    // Frames sent to the window: a frame that draws the whole stage anew is held back while art
    // it shows is still being rasterised.
    uint64_t framesPresented() const { return framesPresented_; }
    ArtService& art() { return art_; }
    int exitCode() const { return exitCode_; }
    const StageView& view() const { return view_; }
    int pixelWidth() const { return pixelW_; }
    int pixelHeight() const { return pixelH_; }

    void openLink(const std::string& url) override;
    void exit(int code) override;
    void setStageAlign(device::StageAlign align) override;
    // Drops the window renderer's shared rasters and pooled layers now. Once the next view is
    // shown complete and the loop is at rest, the hidden layers' rasters go, and a worker drops
    // every thread's parsed art but one of each piece then shown and gives the allocator's free
    // pages back to the system.
    void releaseMemory() override;

private:
    explicit Host(Options options);
    Result<bool> openWindow();
    void requestWindowIcon();
    void setWindowIcon(const PixelBuffer& drawn);
    void handle(const SDL_Event& e);
    void route();
    void draw();
    void releaseAtRest();
    Point pointToStage(double windowX, double windowY) const;
    Point dropPoint() const;
    double nowMs() const;

    Options options_;
    desktop::AppQueue queue_;
    desktop::WorkerPool pool_;
    desktop::DeviceOverlay overlay_;
    Stage stage_;
    std::unique_ptr<desktop::DesktopDevice> device_;
    desktop::InputRouter router_;
    GestureRecognizer gestures_;
    ArtService art_;
    Renderer renderer_;

    SDL_Window* window_ = nullptr;
    SDL_Surface* windowSurface_ = nullptr;  // the window's own pixels, owned by SDL
    std::shared_ptr<PixelBuffer> frame_;     // only when the window's pixels are not xRGB
    std::vector<std::pair<double, double>> frameTimes_;  // start and length of each drawn frame, ms
    int pixelW_ = 0, pixelH_ = 0;
    StageView view_;
    device::StageAlign align_ = device::StageAlign::Centre;
    DamageTracker damage_;
    bool dirty_ = true;
    bool tickChanged_ = true;
    uint64_t framesDrawn_ = 0, framesPresented_ = 0;
    bool holding_ = false;     // a new view is drawn but waits for its art before it is shown
    bool owedUpload_ = false;  // the window lacks a frame that was held back
    bool releaseOwed_ = false;  // a screen was left: its parsed art and freed pages go back
    double holdSince_ = 0;
    bool iconAsked_ = false;  // the window's icon is drawn on a worker after the first frame
    bool quit_ = false;
    int exitCode_ = 0;
    uint32_t wakeEvent_ = 0;
    double nextTick_ = 0;
};

}  // namespace tinta::sdl

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/stage.h"
#include "platform/desktop/picker.h"

namespace tinta::desktop {

// What the device draws above the app, on a stage of its own (720 x 1280, like the app's):
// the banner advert, the gallery picker, a busy spinner and the interstitial advert, bottom
// to top. The host draws it over the app's stage and routes input to it (InputRouter).
class DeviceOverlay {
public:
    static constexpr double kBannerW = 640, kBannerH = 100, kBannerBottom = 1280 - 6;
    static constexpr double kCloseSize = 88;

    DeviceOverlay(const std::string& assetDir, AppQueue& queue, WorkerPool& pool, Picker::Config pickerConfig);
    ~DeviceOverlay();

    Stage& stage() { return stage_; }
    const Stage& stage() const { return stage_; }
    Picker& picker() { return *picker_; }

    void showBanner();
    bool bannerShown() const { return banner_->visible(); }
    Node& banner() const { return *banner_; }

    void showInterstitial();
    void closeInterstitial();
    // What the adverts' "Get Pro" buttons open: the paid edition's store page. A tap there
    // opens it (and closes the interstitial); without it the buttons do nothing.
    void setAdvertLink(std::function<void()> open) { openAdvertLink_ = std::move(open); }
    bool interstitialShown() const { return interstitial_->visible(); }
    Node& interstitialCloseButton() const { return *close_; }

    // Decodes and saves in flight: the spinner shows while there is any.
    void beginBusy();
    void endBusy();
    bool busy() const { return busy_ > 0; }

    // Whether the overlay takes all input now (the picker or the interstitial is up).
    bool modal() const { return interstitialShown() || picker_->isOpen(); }
    // Whether a press at this stage point lands on the overlay (always, when modal).
    bool takesPress(Point p) const;

    // Per frame: the spinner turns, a flicked grid glides, the stage's tick listeners run.
    void tick();

private:
    Stage stage_;
    Node* bannerLayer_ = nullptr;
    Node* pickerLayer_ = nullptr;
    Node* spinner_ = nullptr;
    Node* interstitial_ = nullptr;
    Node* banner_ = nullptr;
    Node* close_ = nullptr;
    std::unique_ptr<Picker> picker_;
    int busy_ = 0;
    Connection closeTap_, interstitialTap_, bannerTap_;
    std::function<void()> openAdvertLink_;
};

}  // namespace tinta::desktop

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "platform/desktop/overlay.h"
#include "platform/device.h"

namespace tinta::desktop {

// The local advertising service: house adverts from assets/ads/, drawn by the overlay. An
// interstitial takes a few seconds to "load" and is then ready until it is shown; the banner,
// once shown, stays. It reports nothing back to the app.
class HouseAds : public device::AdService {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kLoadTime{3000};

    explicit HouseAds(DeviceOverlay& overlay, Clock clock = [] { return std::chrono::steady_clock::now(); },
                      std::chrono::milliseconds loadTime = kLoadTime);

    void setUnitIds(const std::string& bannerId, const std::string& interstitialId) override;
    bool isInterstitialReady() const override;
    void showInterstitial() override;
    void loadInterstitial() override;
    void showBanner() override;

    const std::string& bannerId() const { return bannerId_; }
    const std::string& interstitialId() const { return interstitialId_; }

private:
    DeviceOverlay& overlay_;
    Clock clock_;
    std::chrono::milliseconds loadTime_;
    std::string bannerId_, interstitialId_;
    bool loading_ = false;
    std::chrono::steady_clock::time_point readyAt_{};
};

}  // namespace tinta::desktop

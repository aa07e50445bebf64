// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/house_ads.h"

namespace tinta::desktop {

HouseAds::HouseAds(DeviceOverlay& overlay, Clock clock, std::chrono::milliseconds loadTime)
    : overlay_(overlay), clock_(std::move(clock)), loadTime_(loadTime) {}

void HouseAds::setUnitIds(const std::string& bannerId, const std::string& interstitialId) {
    bannerId_ = bannerId;
    interstitialId_ = interstitialId;
}

bool HouseAds::isInterstitialReady() const { return loading_ && clock_() >= readyAt_; }

void HouseAds::showInterstitial() {
    if (!isInterstitialReady()) return;  // like a real service: showing nothing loaded does nothing
    loading_ = false;
    overlay_.showInterstitial();
}

void HouseAds::loadInterstitial() {
    if (loading_) return;  // one load at a time; a loaded advert stays ready
    loading_ = true;
    readyAt_ = clock_() + loadTime_;
}

void HouseAds::showBanner() { overlay_.showBanner(); }

}  // namespace tinta::desktop

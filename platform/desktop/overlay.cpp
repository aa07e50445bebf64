// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/overlay.h"

#include <cmath>

#include "engine/shape_node.h"
#include "platform/desktop/art_loader.h"

namespace tinta::desktop {

namespace {
// Builds the overlay's node tree once, with everything hidden, and afterwards only switches
// visibility: the visible flags of the interstitial and banner are their whole state, and modal()
// reads the first of them. Layers are added bottom to top, so the order of the addLayer() calls is
// the drawing order. The host calls tick() once per frame, and beginBusy() and endBusy() must come
// in pairs around each piece of work.
Node* addLayer(Node& parent, const char* name) {
    auto n = std::make_unique<Node>();
    n->setName(name);
    return parent.addChild(std::move(n));
}
}  // namespace

DeviceOverlay::DeviceOverlay(const std::string& assetDir, AppQueue& queue, WorkerPool& pool,
                             Picker::Config pickerConfig) {
    Node& root = stage_.root();
    bannerLayer_ = addLayer(root, "bannerLayer");
    pickerLayer_ = addLayer(root, "pickerLayer");
    Node* spinnerLayer = addLayer(root, "spinnerLayer");
    Node* adLayer = addLayer(root, "interstitialLayer");

    auto banner = pictureSized(loadDeviceArt(assetDir, "ads/banner.svg"), kBannerW, kBannerH, "banner");
    // Centred near the foot of the stage: x is (720 - 640) / 2 = 40 and y is 1274 - 100 = 1174.
    banner->setPosition((stage_.width() - kBannerW) / 2, kBannerBottom - kBannerH);
    banner->setVisible(false);
    banner_ = bannerLayer_->addChild(std::move(banner));

    picker_ = std::make_unique<Picker>(*pickerLayer_, queue, pool, std::move(pickerConfig));

    // The spinner turns about its centre, just under the top bar's right end.
    auto spinner = std::make_unique<Node>();
    spinner->setName("spinner");
    // This is the centre, (672, 152); the 48-unit art hangs at -24, -24 from it, so rotating the
    // node turns the picture in place.
    spinner->setPosition(stage_.width() - 24 - 24, 112 + 40);
    spinner->setMouseEnabled(false);
    spinner->setMouseChildren(false);
    spinner->setVisible(false);
    spinner->addChild(pictureSized(loadDeviceArt(assetDir, "art/ui/spinner.svg"), 48, 48))->setPosition(-24, -24);
    spinner_ = spinnerLayer->addChild(std::move(spinner));

    auto ad = std::make_unique<Node>();
    ad->setName("interstitial");
    ad->setVisible(false);
    ShapeStyle shade;
    shade.fill = 0xff141417;
    auto back = std::make_unique<ShapeNode>();
    back->setSize(stage_.width(), stage_.height());
    back->setStyle(shade);
    ad->addChild(std::move(back));
    ad->addChild(pictureSized(loadDeviceArt(assetDir, "ads/interstitial.svg"), stage_.width(), stage_.height(), "art"));
    auto close = std::make_unique<Node>();
    close->setName("close");
    close->setMouseChildren(false);
    // On a stage 720 wide the button's left edge is 720 - 16 - 88 = 616, which leaves 16 units to
    // the right and above.
    close->setPosition(stage_.width() - 16 - kCloseSize, 16);
    auto disc = std::make_unique<ShapeNode>();
    disc->setSize(kCloseSize, kCloseSize);
    ShapeStyle discStyle;
    discStyle.fill = 0xb022232a;
    discStyle.radius = kCloseSize / 2;
    disc->setStyle(discStyle);
    close->addChild(std::move(disc));
    close->addChild(pictureSized(loadDeviceArt(assetDir, "art/icons/close.svg"), 48, 48, "icon"))
        ->setPosition((kCloseSize - 48) / 2, (kCloseSize - 48) / 2);
    close_ = ad->addChild(std::move(close));
    interstitial_ = adLayer->addChild(std::move(ad));
    closeTap_ = close_->on(EventType::Tap, [this](Event&) { closeInterstitial(); });

    // The "Get Pro" buttons are drawn in the advert art (tools/gen_ads.py), in its units.
    const Rect interstitialButton{100, 1064, 520, 100};
    const Rect bannerButton{478, 24, 146, 52};
    interstitialTap_ = interstitial_->on(EventType::Tap, [this, interstitialButton](Event& e) {
        // The button is only part of the picture, with no node of its own, so the tap is brought
        // into local units and tested against the rectangle.
        if (!openAdvertLink_ || !interstitialButton.contains(interstitial_->globalToLocal(e.stagePoint))) return;
        // Closed before the link runs, so the callback already finds the interstitial gone.
        closeInterstitial();
        openAdvertLink_();
    });
    bannerTap_ = banner_->on(EventType::Tap, [this, bannerButton](Event& e) {
        // With the banner at (40, 1174), the button covers x 518 to 664 and y 1198 to 1250 on the
        // stage.
        if (openAdvertLink_ && bannerButton.contains(banner_->globalToLocal(e.stagePoint))) openAdvertLink_();
    });
}

DeviceOverlay::~DeviceOverlay() = default;

void DeviceOverlay::showBanner() { banner_->setVisible(true); }

void DeviceOverlay::showInterstitial() { interstitial_->setVisible(true); }

void DeviceOverlay::closeInterstitial() { interstitial_->setVisible(false); }

void DeviceOverlay::beginBusy() {
    if (busy_++ == 0) spinner_->setVisible(true);
}

void DeviceOverlay::endBusy() {
    // Two begins need two ends before the spinner hides; an end too many leaves the count at 0
    // instead of making it negative.
    if (busy_ > 0 && --busy_ == 0) spinner_->setVisible(false);
}

bool DeviceOverlay::takesPress(Point p) const { return modal() || stage_.hitTest(p) != nullptr; }

void DeviceOverlay::tick() {
    // Six degrees a tick make a full turn in 60 ticks; fmod brings 354 + 6 back to 0.
    if (busy_ > 0) spinner_->setRotation(std::fmod(spinner_->rotation() + 6, 360));
    picker_->tick();
    stage_.tick();
}

}  // namespace tinta::desktop

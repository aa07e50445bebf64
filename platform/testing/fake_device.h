// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/pixel_buffer.h"
#include "platform/device.h"

// A device for tests: a scripted gallery, a decoder on the real codecs, a recording advert
// service and system. Nothing happens by itself: completions wait in a queue until the test's
// harness delivers them on its next tick, the way a real device reports back between events.
namespace tinta::testing {

// The completions waiting for the next tick. A completion whose request was dropped is
// counted and never run.
class Completions {
public:
    // A new request handle and its liveness; the work runs at delivery if still live.
    [[nodiscard]] device::RequestPtr post(std::function<void()> work);
    // A request for work that is run by other means (an open picker).
    std::pair<device::RequestPtr, std::shared_ptr<bool>> track();
    // Runs everything posted before this call; what those post waits for the next delivery.
    void deliver();
    size_t pending() const { return queue_.size(); }
    int delivered() const { return delivered_; }
    int dropped() const { return dropped_; }
    void countDelivered() { ++delivered_; }
    void countDropped() { ++dropped_; }

private:
    struct Item {
        std::shared_ptr<bool> live;
        std::function<void()> work;
    };
    std::deque<Item> queue_;
    int delivered_ = 0, dropped_ = 0;
};

class FakeGallery : public device::Gallery {
public:
    explicit FakeGallery(Completions& c) : completions_(c) {}

    // The answer to the open picker (or the next one), given at the next tick.
    void queuePick(const std::string& path);
    void queueCancel();
    void queueError(const std::string& message = "gallery unavailable");
    bool pickerOpen() const { return open_.has_value(); }
    int picksOpened() const { return picksOpened_; }

    bool pickSupported = true;
    bool addSupported = true;
    // Refuses the next n adds (AddResult not ok); refuseSaves refuses every add.
    int refuseNextSaves = 0;
    bool refuseSaves = false;
    const std::vector<PixelBufferPtr>& saved() const { return saved_; }
    // The source photo's metadata given with each saved image, in the same order (nullopt:
    // the image was not said to be one photo changed).
    const std::vector<std::optional<device::PhotoInfo>>& savedSources() const { return savedSources_; }
    // Drops the images kept so far (long runs would otherwise hold every one).
    void clearSaved() {
        saved_.clear();
        savedSources_.clear();
    }
    int addsRequested() const { return adds_; }

    bool canPick() const override { return pickSupported; }
    bool canAdd() const override { return addSupported; }
    [[nodiscard]] device::RequestPtr pick(std::function<void(const device::PickResult&)> done) override;
    // The image is made at delivery, as a device's worker makes it after the tap.
    [[nodiscard]] device::RequestPtr addMade(ImageMaker make, std::function<void(const device::AddResult&)> done,
                                             std::optional<device::PhotoInfo> source = std::nullopt) override;

    // Called by the harness at each tick: answers the open picker if an answer is queued.
    void answerPicker();

    void onDrop(std::function<void(const device::DroppedPhoto&)> handler) override { onDrop_ = std::move(handler); }
    // A file dropped on the app at a stage point, as the desktop hands it over; false when
    // nobody listens.
    bool drop(const std::string& path, Point at) {
        if (!onDrop_) return false;
        onDrop_({{path, path.substr(path.find_last_of('/') + 1)}, at});
        return true;
    }

private:
    struct OpenPick {
        std::shared_ptr<bool> live;
        std::function<void(const device::PickResult&)> done;
    };
    Completions& completions_;
    std::deque<device::PickResult> answers_;
    std::optional<OpenPick> open_;
    std::vector<PixelBufferPtr> saved_;
    std::vector<std::optional<device::PhotoInfo>> savedSources_;
    int picksOpened_ = 0, adds_ = 0;
    std::function<void(const device::DroppedPhoto&)> onDrop_;
};

// Decodes with the real codecs (metadata included); the result arrives at the next tick.
class FakeDecoder : public device::ImageDecoder {
public:
    explicit FakeDecoder(Completions& c) : completions_(c) {}
    [[nodiscard]] device::RequestPtr load(const device::GalleryItem& item, std::function<void(const device::DecodeResult&)> done,
                            std::optional<device::DecodeSize> atMost = std::nullopt) override;
    int loads() const { return loads_; }
    // The size the last load asked for, if any.
    std::optional<device::DecodeSize> lastAtMost;

private:
    Completions& completions_;
    int loads_ = 0;
};

// Records every call in order; the test decides when an interstitial is ready.
class FakeAds : public device::AdService {
public:
    void setUnitIds(const std::string& bannerId, const std::string& interstitialId) override;
    bool isInterstitialReady() const override;
    void showInterstitial() override;
    void loadInterstitial() override;
    void showBanner() override;

    // An interstitial finished loading (or not). Showing one uses it up.
    void setInterstitialReady(bool ready) { ready_ = ready; }
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    int interstitialsShown() const { return shown_; }
    int interstitialLoads() const { return loads_; }
    int bannerRequests() const { return banners_; }
    std::string bannerId, interstitialId;

private:
    mutable std::vector<std::string> calls_;
    bool ready_ = false;
    int shown_ = 0, loads_ = 0, banners_ = 0;
};

class FakeSystem : public device::System {
public:
    void openLink(const std::string& url) override { links.push_back(url); }
    void exit(int code) override { exitCode = code; }
    void setStageAlign(device::StageAlign a) override {
        align = a;
        ++alignCalls;
    }
    void releaseMemory() override { ++memoryReleases; }
    std::vector<std::string> links;
    std::optional<int> exitCode;
    device::StageAlign align = device::StageAlign::Centre;
    int alignCalls = 0;
    int memoryReleases = 0;
};

class FakeDevice : public device::Device {
public:
    FakeDevice() : gallery_(completions_), decoder_(completions_) {}
    device::Gallery& gallery() override { return gallery_; }
    device::ImageDecoder& decoder() override { return decoder_; }
    device::AdService& ads() override { return ads_; }
    device::System& system() override { return system_; }

    FakeGallery& fakeGallery() { return gallery_; }
    FakeDecoder& fakeDecoder() { return decoder_; }
    FakeAds& fakeAds() { return ads_; }
    FakeSystem& fakeSystem() { return system_; }
    Completions& completions() { return completions_; }

    // What the device reports between two frames: the queue, then the picker's answer.
    void deliver();

private:
    Completions completions_;
    FakeGallery gallery_;
    FakeDecoder decoder_;
    FakeAds ads_;
    FakeSystem system_;
};

}  // namespace tinta::testing

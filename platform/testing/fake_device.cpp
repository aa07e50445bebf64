// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/fake_device.h"

#include "platform/desktop/codecs/photo_metadata.h"

namespace tinta::testing {
namespace {

// The handle a caller holds. Destroying it clears the flag it shares with the queued item or the
// open picker, which is how a request is cancelled without searching the queue.
class FakeRequest : public device::Request {
public:
    explicit FakeRequest(std::shared_ptr<bool> live) : live_(std::move(live)) {}
    ~FakeRequest() override { *live_ = false; }

private:
    std::shared_ptr<bool> live_;
};

}  // namespace

std::pair<device::RequestPtr, std::shared_ptr<bool>> Completions::track() {
    auto live = std::make_shared<bool>(true);
    return {std::make_unique<FakeRequest>(live), live};
}

device::RequestPtr Completions::post(std::function<void()> work) {
    auto [request, live] = track();
    // The item keeps its own share of the flag, so it can still be read after the request is gone.
    queue_.push_back({live, std::move(work)});
    return std::move(request);
}

void Completions::deliver() {
    // Swapping the queue out first means work that posts again fills the fresh queue_, not the one
    // being looped over. Liveness is read just before each item runs, so one completion can still
    // cancel a later one of the same batch.
    std::deque<Item> now;
    now.swap(queue_);
    for (Item& item : now) {
        if (*item.live) {
            ++delivered_;
            item.work();
        } else {
            ++dropped_;
        }
    }
}

void FakeGallery::queuePick(const std::string& path) {
    device::PickResult r;
    r.kind = device::PickResult::Kind::Selected;
    // The name is what follows the last slash: "a/b.jpg" gives "b.jpg". Without a slash, npos + 1
    // wraps to 0 and the whole path is the name.
    r.item = {path, path.substr(path.find_last_of('/') + 1)};
    answers_.push_back(r);
}

void FakeGallery::queueCancel() { answers_.push_back({device::PickResult::Kind::Cancelled, {}, {}}); }

void FakeGallery::queueError(const std::string& message) {
    answers_.push_back({device::PickResult::Kind::Error, {}, message});
}

device::RequestPtr FakeGallery::pick(std::function<void(const device::PickResult&)> done) {
    ++picksOpened_;
    if (!pickSupported) {
        // Even this refusal goes through the queue, so done is not called from inside pick().
        return completions_.post([done] { done({device::PickResult::Kind::Error, {}, "picking is not supported"}); });
    }
    auto [request, live] = completions_.track();
    open_ = OpenPick{live, std::move(done)};
    return std::move(request);
}

void FakeGallery::answerPicker() {
    if (!open_) return;
    // Checked before the answers, so an abandoned picker uses none up and the queued answer waits
    // for the next one.
    if (!*open_->live) {  // nobody waits for this picker any more: it closes
        open_.reset();
        completions_.countDropped();
        return;
    }
    if (answers_.empty()) return;
    device::PickResult answer = answers_.front();
    answers_.pop_front();
    // The callback is moved out and open_ cleared before the call, because done may call pick()
    // again; clearing afterwards would throw away the new picker.
    auto done = std::move(open_->done);
    open_.reset();
    completions_.countDelivered();
    done(answer);
}

device::RequestPtr FakeGallery::addMade(ImageMaker make, std::function<void(const device::AddResult&)> done,
                                        std::optional<device::PhotoInfo> source) {
    ++adds_;
    // Decided when the save is requested, not at delivery: with refuseNextSaves at 1, two adds in
    // one tick give one refusal and one save.
    const bool refused = !addSupported || refuseSaves || refuseNextSaves > 0;
    if (refuseNextSaves > 0) --refuseNextSaves;
    return completions_.post([this, done, make = std::move(make), source = std::move(source), refused]() mutable {
        device::AddResult result;
        // The maker runs even for a refused save, and the refusal is the error reported if both
        // apply.
        PixelBufferPtr image = make ? make() : nullptr;
        if (refused) {
            result.error = "gallery: the image was refused";
        } else if (!image) {
            result.error = "gallery: the image could not be drawn";
        } else {
            saved_.push_back(std::move(image));
            savedSources_.push_back(std::move(source));
            result.ok = true;
            // Numbered after the push, so the first is image-1.jpg; clearSaved() starts the
            // numbers again.
            result.path = "gallery/Tinta/image-" + std::to_string(saved_.size()) + ".jpg";
        }
        done(result);
    });
}

device::RequestPtr FakeDecoder::load(const device::GalleryItem& item,
                                     std::function<void(const device::DecodeResult&)> done,
                                     std::optional<device::DecodeSize> atMost) {
    ++loads_;
    lastAtMost = atMost;
    codecs::DecodeLimits limits;
    if (atMost) limits.reduceTo = {atMost->width, atMost->height}, limits.reduceEitherWay = atMost->eitherWay;
    limits.turnUpright = false;  // as the desktop device: the photo's node turns it
    // The path is copied, so the item needn't outlive this call. The file is read at delivery.
    return completions_.post([done, path = item.path, limits] {
        device::DecodeResult r;
        auto decoded = codecs::decodePhotoFile(path, limits);
        if (decoded) {
            r.image = std::move(decoded.value().image);
            r.info = std::move(decoded.value().info);
        } else {
            r.error = decoded.error().message;
        }
        done(r);
    });
}

void FakeAds::setUnitIds(const std::string& b, const std::string& i) {
    bannerId = b;
    interstitialId = i;
    calls_.push_back("setUnitIds");
}
bool FakeAds::isInterstitialReady() const {
    calls_.push_back("isInterstitialReady");
    return ready_;
}
void FakeAds::showInterstitial() {
    calls_.push_back("showInterstitial");
    // A call with nothing ready is still recorded in calls_ but not counted as shown.
    if (ready_) ++shown_;
    ready_ = false;
}
void FakeAds::loadInterstitial() {
    calls_.push_back("loadInterstitial");
    ++loads_;
}
void FakeAds::showBanner() {
    calls_.push_back("showBanner");
    ++banners_;
}

void FakeDevice::deliver() {
    // What was posted before this tick first; a pick answered now posts its decode for the
    // next tick, as a real decoder on a worker would.
    completions_.deliver();
    // A picker opened by one of those completions can be answered in this same tick.
    gallery_.answerPicker();
}

}  // namespace tinta::testing

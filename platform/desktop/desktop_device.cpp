// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/desktop_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/renderer/mip_chain.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/codecs/photo_metadata.h"
#include "platform/desktop/failure_log.h"
#include "platform/desktop/gallery_folder.h"
#include "platform/desktop/request.h"

namespace tinta::desktop {

namespace fs = std::filesystem;

namespace {

// The widest a fitted photo is drawn, in pixels: the stage at one and a half pixels a unit.
constexpr double kScreenPixels = 1080;

// The first mip level a photo fitted within kScreenPixels samples (a draw takes the level
// whose step is one to two of its pixels).
int firstLevel(const PixelBuffer& image) {
    const double longSide = std::max(image.width(), image.height());
    return std::max(1, int(std::floor(std::log2(longSide / kScreenPixels))));
}

// The threads that make the first pyramid level in bands (the first frame waits for it),
// leaving a core of four for the app thread's frames.
constexpr unsigned kPyramidThreads = 3;

}  // namespace

device::RequestPtr FileDecoder::load(const device::GalleryItem& item,
                                     std::function<void(const device::DecodeResult&)> done,
                                     std::optional<device::DecodeSize> atMost) {
    done = loggingFailures(item.path, std::move(done));
    auto state = std::make_shared<RequestState>();
    overlay_.beginBusy();
    codecs::DecodeLimits limits;
    if (atMost) limits.reduceTo = {atMost->width, atMost->height}, limits.reduceEitherWay = atMost->eitherWay;
    limits.turnUpright = false;  // the photo's node turns it as it draws it
    pool_.submit([&queue = queue_, &overlay = overlay_, &budget = budget_, &pool = pool_, state, done = std::move(done),
                  path = item.path, limits]() mutable {
        device::DecodeResult result;
        if (state->live()) {  // nobody waits for a dropped request: skip the work
            // The image must leave room for its pyramid in what is left.
            limits.maxImageBytes = budget.available() / 4 * 3;
            auto decoded = codecs::decodePhotoFile(path, limits);
            if (decoded) {
                // Decodes running side by side may together take what each saw left.
                result.image = budget.charge(std::move(decoded.value().image));
                if (!result.image)
                    result.error = codecs::nameForErrors(path) + ": the image needs more than the memory left for photos";
                result.info = std::move(decoded.value().info);
                // The smaller sizes every thumbnail and fitted photo sample are made here, so the
                // first frame after the load does no pyramid work on the app thread. A photo
                // fitted on a screen up to kScreenPixels wide never samples the levels above
                // firstLevel: those follow once it is delivered.
                auto inBands = [&pool](int count, const std::function<void(int)>& band) {
                    pool.forEach(count, band, kPyramidThreads);
                };
                if (result.image) MipChain::of(*result.image).buildFrom(firstLevel(*result.image), inBands);
            } else {
                result.error = codecs::oneLine(decoded.error().message);
            }
        }
        PixelBufferPtr image = result.image;
        deliver(queue, state, std::move(done), std::move(result), [&overlay] { overlay.endBusy(); });
        if (image && MipChain::of(*image).levelsBuilt() < MipChain::of(*image).maxLevel())
            pool.submit([image] { MipChain::of(*image).buildAll(); }, WorkerPool::Priority::Background);
    });
    return std::make_unique<RequestHandle>(state);
}

DesktopDevice::DesktopDevice(fs::path galleryFolder, DeviceOverlay& overlay, AppQueue& queue, WorkerPool& pool,
                             device::System& system)
    : gallery_(std::move(galleryFolder), overlay, queue, pool), decoder_(overlay, queue, pool), ads_(overlay),
      system_(system) {
    // A phone's gallery always exists; make the desktop's folder if it is missing.
    std::error_code ec;
    if (!fs::exists(gallery_.folder(), ec)) fs::create_directories(gallery_.folder(), ec);
}

}  // namespace tinta::desktop

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/app_queue.h"
#include "platform/desktop/house_ads.h"
#include "platform/desktop/overlay.h"
#include "platform/desktop/photo_budget.h"
#include "platform/desktop/worker_pool.h"
#include "platform/device.h"

namespace tinta::desktop {

// Decodes picked files on a worker with the codecs library, reading their EXIF date taken and
// camera too. Every photo it delivers is charged to its budget while it is held; a photo that
// does not fit in what is left is an error naming the file.
class FileDecoder : public device::ImageDecoder {
public:
    FileDecoder(DeviceOverlay& overlay, AppQueue& queue, WorkerPool& pool,
                int64_t budgetBytes = PhotoBudget::defaultBytes())
        : overlay_(overlay), queue_(queue), pool_(pool), budget_(budgetBytes) {}
    [[nodiscard]] device::RequestPtr load(const device::GalleryItem& item, std::function<void(const device::DecodeResult&)> done,
                            std::optional<device::DecodeSize> atMost = std::nullopt) override;
    const PhotoBudget& budget() const { return budget_; }

private:
    DeviceOverlay& overlay_;
    AppQueue& queue_;
    WorkerPool& pool_;
    PhotoBudget budget_;
};

// The whole desktop device. The host supplies the System (window, links, exit) and keeps the
// queue, the pool and the overlay alive for as long as the device.
class DesktopDevice : public device::Device {
public:
    DesktopDevice(std::filesystem::path galleryFolder, DeviceOverlay& overlay, AppQueue& queue, WorkerPool& pool,
                  device::System& system);

    device::Gallery& gallery() override { return gallery_; }
    FolderGallery& folderGallery() { return gallery_; }
    device::ImageDecoder& decoder() override { return decoder_; }
    device::AdService& ads() override { return ads_; }
    device::System& system() override { return system_; }

private:
    FolderGallery gallery_;
    FileDecoder decoder_;
    HouseAds ads_;
    device::System& system_;
};

}  // namespace tinta::desktop

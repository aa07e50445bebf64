// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/result.h"
#include "platform/device.h"

namespace tinta::desktop {

class AppQueue;
class DeviceOverlay;
class WorkerPool;

// The folder that the desktop gallery shows and adds to: $TINTA_GALLERY, else the user's
// pictures folder (XDG_PICTURES_DIR of user-dirs.dirs, as GLib reads it), else ~/Pictures.
std::filesystem::path galleryFolderFromEnvironment();

struct ScannedImage {
    std::string path;
    std::string name;      // the file name, for display and messages
    int64_t modified = 0;  // nanoseconds since the epoch
};

// Whether a file name looks like an image the decoder can read (the decoder then checks the
// content itself).
bool hasImageExtension(const std::filesystem::path& p);
// Every image file under `folder`, recursively, newest first (ties by path). Hidden files and
// folders are skipped. An error names the folder when it cannot be read at all.
Result<std::vector<ScannedImage>> scanImages(const std::filesystem::path& folder);

// "Tinta_20261223_143012" for that local time.
std::string saveBaseName(std::time_t when);

// Writes `bytes` as a new file <folder>/<base>.jpg, or <base>_2.jpg, <base>_3.jpg ... when
// that name is taken; an existing file is never replaced, even by a concurrent save of the
// same name. The bytes go to a hidden temporary file in `folder` first, are flushed to disk and
// only then given their name, so no partial file is ever visible under it. Creates `folder`
// when missing. Returns the path written; an error names the file or folder at fault.
// The temporary file stays locked (flock) by its writer until it has its name, so that a
// sweep never takes a file that a live save is still writing.
Result<std::string> writeNewFile(const std::filesystem::path& folder, const std::string& base,
                                 std::span<const uint8_t> bytes);

// Whether `fileName` is one of writeNewFile's temporary files for a save name of ours
// (".Tinta_YYYYMMDD_HHMMSS-XXXXXX.part").
bool isOwnPartFile(const std::string& fileName);
// Removes the temporary files of ours in `folder` that no live save holds any longer: those
// left by a save that was killed, crashed or lost power before its rename. Other files are
// never touched. Returns how many were removed.
int sweepStaleParts(const std::filesystem::path& folder);

// A write beyond the process's file-size limit then fails with EFBIG, an error like any
// other, instead of ending the process with SIGXFSZ. A handler someone else set is kept.
void ignoreFileSizeSignal();

// The gallery of a desktop: a folder of pictures. Picking opens the overlay's picker; adding
// encodes a JPEG (quality 95, full-resolution colour) with its EXIF (the save's date, the source
// photo's date taken and camera) on a worker and writes it as a new file under <folder>/Tinta/.
class FolderGallery : public device::Gallery {
public:
    using WallClock = std::function<std::time_t()>;
    FolderGallery(std::filesystem::path folder, DeviceOverlay& overlay, AppQueue& queue, WorkerPool& pool,
                  WallClock now = [] { return std::time(nullptr); });

    bool canPick() const override;
    bool canAdd() const override;
    [[nodiscard]] device::RequestPtr pick(std::function<void(const device::PickResult&)> done) override;
    [[nodiscard]] device::RequestPtr addMade(ImageMaker make, std::function<void(const device::AddResult&)> done,
                                             std::optional<device::PhotoInfo> source = std::nullopt) override;

    void onDrop(std::function<void(const device::DroppedPhoto&)> handler) override { onDrop_ = std::move(handler); }
    // A file dropped on the window while no picker took it: goes to the app, if it listens.
    void dropped(const std::string& path, Point at);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path saveFolder() const { return folder_ / "Tinta"; }

private:
    std::filesystem::path folder_;
    DeviceOverlay& overlay_;
    AppQueue& queue_;
    WorkerPool& pool_;
    WallClock now_;
    std::function<void(const device::DroppedPhoto&)> onDrop_;
};

}  // namespace tinta::desktop

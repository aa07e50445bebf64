// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/geometry.h"
#include "engine/pixel_buffer.h"

// The device as the app sees it: interfaces only. The desktop implementation lives in
// platform/desktop and platform/sdl, the test device in platform/testing.
namespace tinta::device {

// Dropping a request (the screen was left) means its completion is never delivered, so the
// calls that return one are [[nodiscard]]: a request dropped at once cancels itself.
// Completions always arrive on the app thread, between other events.
class Request {
public:
    virtual ~Request() = default;
};
using RequestPtr = std::unique_ptr<Request>;

// An image in the gallery, as the picker hands it over.
struct GalleryItem {
    std::string path;  // where the decoder reads it from
    std::string name;  // for display and messages
};

struct PickResult {
    enum class Kind { Selected, Cancelled, Error };
    Kind kind = Kind::Cancelled;
    GalleryItem item;   // Selected
    std::string error;  // Error: a message naming the cause
};

struct AddResult {
    bool ok = false;
    std::string error;  // when !ok, names the file or folder
    std::string path;   // where the image was stored
};

// What a photo's own metadata says about where it belongs in a gallery's timeline. Only these
// few fields ever travel with a photo: never its location, serial numbers or maker notes.
struct PhotoInfo {
    std::string dateTimeOriginal;  // "YYYY:MM:DD HH:MM:SS" as the camera wrote it; "" if unknown
    std::string make;              // camera maker; "" if unknown
    std::string model;             // camera model; "" if unknown
    bool empty() const { return dateTimeOriginal.empty() && make.empty() && model.empty(); }
    bool operator==(const PhotoInfo&) const = default;
};

struct DecodeResult {
    // Premultiplied ARGB32 at full resolution (or as reduced), its rows as stored and its EXIF
    // orientation carried along (a BitmapNode shows it upright); null on error.
    PixelBufferPtr image;
    std::string error;     // names the file
    PhotoInfo info;        // from the file's EXIF, when it has any
    bool ok() const { return image != nullptr; }
};

// A photo handed to the app from outside while it runs (a file dropped on its window), with
// the stage point it was dropped at.
struct DroppedPhoto {
    GalleryItem item;
    Point at;
};

class Gallery {
public:
    virtual ~Gallery() = default;
    virtual bool canPick() const = 0;
    virtual bool canAdd() const = 0;
    // Opens the device's picker over the app; it later reports selected, cancelled or error.
    [[nodiscard]] virtual RequestPtr pick(std::function<void(const PickResult&)> done) = 0;
    // Makes an image on the gallery's own worker, off the app thread: null when it cannot be
    // made (larger than the device can hold), which completes as not saved.
    using ImageMaker = std::function<PixelBufferPtr()>;
    // Adds the image that `make` gives as a new picture; completion reports success or an
    // error, never both. `source` is given when the image is one photo changed, so that the
    // gallery files it beside that photo (its date taken, its camera).
    [[nodiscard]] virtual RequestPtr addMade(ImageMaker make, std::function<void(const AddResult&)> done,
                                             std::optional<PhotoInfo> source = std::nullopt) = 0;
    // Adds an image made already.
    [[nodiscard]] RequestPtr add(PixelBufferPtr image, std::function<void(const AddResult&)> done,
                                 std::optional<PhotoInfo> source = std::nullopt) {
        return addMade([image = std::move(image)] { return image; }, std::move(done), std::move(source));
    }
    // Photos handed to the app from outside (named when it started, dropped on it) are the first
    // its picker lists, marked as just opened. One dropped while no picker is up also comes to
    // this handler, on the app thread; a new handler replaces the last, an empty one ends them.
    virtual void onDrop(std::function<void(const DroppedPhoto&)> handler) = 0;
};

// The most of an image that its viewer can show: the image fitted, aspect kept, into this box.
// A decoder given one may return the image reduced, never below that fit.
struct DecodeSize {
    int width = 0, height = 0;
    // The box turned to the photo's shape: its longer side along the photo's longer side (a
    // screen that fits a wide photo into a wide box and a tall one into a tall box).
    bool eitherWay = false;
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Decodes a picked item on a worker; the completion carries the bitmap or an error. With
    // `atMost`, every format comes reduced down to that size (never below its fit).
    [[nodiscard]] virtual RequestPtr load(const GalleryItem& item, std::function<void(const DecodeResult&)> done,
                            std::optional<DecodeSize> atMost = std::nullopt) = 0;
};

// The advertising service: the calls the shell makes, and nothing reported back.
class AdService {
public:
    virtual ~AdService() = default;
    virtual void setUnitIds(const std::string& bannerId, const std::string& interstitialId) = 0;
    virtual bool isInterstitialReady() const = 0;
    virtual void showInterstitial() = 0;
    virtual void loadInterstitial() = 0;
    // A banner of the service's standard size at the bottom centre; it then stays.
    virtual void showBanner() = 0;
};

enum class StageAlign { Centre, TopLeft };

class System {
public:
    virtual ~System() = default;
    virtual void openLink(const std::string& url) = 0;
    // Ends the app with this exit code once the current event has been handled.
    virtual void exit(int code) = 0;
    virtual void setStageAlign(StageAlign align) = 0;
    // A screen was left: what the device keeps for what it drew and the heap pages freed with
    // the screen may go back to the system now. A device without such means does nothing.
    virtual void releaseMemory() {}
};

class Device {
public:
    virtual ~Device() = default;
    virtual Gallery& gallery() = 0;
    virtual ImageDecoder& decoder() = 0;
    // The app-wide instance of the advertising service.
    virtual AdService& ads() = 0;
    virtual System& system() = 0;
};

}  // namespace tinta::device

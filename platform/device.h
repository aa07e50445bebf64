#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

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
    PixelBufferPtr image;  // premultiplied ARGB32 at full resolution (or as reduced), upright; null on error
    std::string error;     // names the file
    PhotoInfo info;        // from the file's EXIF, when it has any
    bool ok() const { return image != nullptr; }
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
};

// The most of an image that its viewer can show: the image fitted, aspect kept, into this box.
// A decoder given one may return the image reduced, never below that fit.
struct DecodeSize {
    int width = 0, height = 0;
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Decodes a picked item on a worker; the completion carries the bitmap or an error. With
    // `atMost`, formats that can decode at a reduced scale (JPEG) do so down to that size.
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

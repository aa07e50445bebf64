// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/art.h"
#include "engine/bitmap_node.h"
#include "engine/node.h"
#include "engine/text_field.h"
#include "platform/desktop/app_queue.h"
#include "platform/desktop/gallery_folder.h"
#include "platform/desktop/request.h"
#include "platform/desktop/thumbnail_cache.h"
#include "platform/desktop/worker_pool.h"
#include "platform/device.h"

namespace tinta::desktop {

// The gallery's full-screen picker, drawn by the device above the app: a top bar with a cancel
// button and a title, and a scrolling grid of the folder's images, newest first, whose
// thumbnails are made on workers and shown as they arrive. With no images of the user's it
// offers the sample photos. It lives in a layer of the device overlay's stage and is driven by
// that stage's events; its results are posted to the app thread.
class Picker {
public:
    struct Config {
        std::filesystem::path folder;   // the gallery
        std::filesystem::path samples;  // shown when the gallery has no images
        std::string assetDir;
        std::vector<std::string> opened{};  // photos the app was started with, listed first
    };
    static constexpr int kColumns = 3;
    static constexpr double kTopBar = 112, kMargin = 24, kGap = 12;
    static constexpr double kCell = (720 - 2 * kMargin - (kColumns - 1) * kGap) / kColumns;  // 216
    static constexpr int kThumbPixels = 256;
    // 64 thumbnails: twice the screen and its look-ahead rows, so a flick back a screen or
    // two finds them still there.
    static constexpr size_t kThumbnailBudgetBytes = size_t(16) << 20;

    Picker(Node& layer, AppQueue& queue, WorkerPool& pool, Config config);
    ~Picker();
    Picker(const Picker&) = delete;
    Picker& operator=(const Picker&) = delete;

    bool isOpen() const { return open_; }
    // Shows the picker and scans the folder; `done` later gets one result, unless `state` is
    // dropped first (then the picker closes and nothing is delivered).
    void open(RequestStatePtr state, std::function<void(const device::PickResult&)> done);
    // Closes and reports Cancelled (the cancel button, the back key).
    void cancel();
    // Closes and reports nothing (the request was dropped).
    void close();
    // Closes quietly if it is up for this request (the request was dropped).
    void closeIfFor(const RequestState* request) {
        if (open_ && state_.get() == request) close();
    }
    // Picks a file that was dropped on the window.
    void pickPath(const std::string& path);
    // A photo handed to the app from outside (dropped on it): from the next opening on it is
    // listed first, newest first, marked as just opened (a photo named twice is listed once).
    void addOpened(const std::string& path);
    // Whether item i is one of those, shown with its mark.
    bool justOpened(size_t i) const;
    // Scrolls the grid by `dy` units (the mouse wheel), within its bounds.
    void scrollBy(double dy);
    // Per frame: momentum of a flick.
    void tick();

    // What the grid shows, for the host and for tests.
    bool scanning() const { return scanning_; }
    bool showingSamples() const { return samples_; }
    size_t itemCount() const { return items_.size(); }
    const ScannedImage& item(size_t i) const { return items_[i]; }
    Node* cell(size_t i) const { return i < cells_.size() ? cells_[i].node : nullptr; }
    // Whether cell i shows its thumbnail yet.
    bool thumbnailShown(size_t i) const;
    // The bytes of the thumbnails held now (shown or kept for a return), within the budget.
    size_t thumbnailBytes() const { return thumbnails_.bytes(); }
    size_t thumbnailsHeld() const { return thumbnails_.size(); }
    // Thumbnails made on the workers since the picker opened (not those taken from the cache).
    size_t thumbnailsMade() const { return made_; }
    // What the thumbnails may take together, however many photos the folder has
    // (kThumbnailBudgetBytes unless set).
    void setThumbnailBudget(size_t bytes) { thumbnails_.setBudget(bytes); }
    double scroll() const { return scroll_; }
    double scrollEnd() const { return maxScroll(); }  // the largest scroll the grid allows now
    Node& root() const { return *root_; }
    // The caption over the grid (what it shows and the folder), "" when there is none.
    std::string noteText() const;

private:
    struct Cell {
        Node* node = nullptr;
        BitmapNode* thumb = nullptr;
        Node* placeholder = nullptr;
        Node* openedMark = nullptr;
        enum class Thumb { None, Requested, Ready, Failed } state = Thumb::None;
        RequestStatePtr request;
    };
    void build();
    void finish(device::PickResult result);
    void onScanned(std::vector<ScannedImage> items, size_t opened, bool samples);
    void layoutCells();
    void clearCells();
    void showNote(std::string text);
    void updateVisibleCells();
    void requestThumbnail(size_t i);
    void releaseThumbnail(size_t i);
    void showThumbnail(size_t i, PixelBufferPtr pixels);
    void onThumbnailEvicted(size_t i);
    void setScroll(double s);
    double contentTop() const;
    double maxScroll() const;

    AppQueue& queue_;
    WorkerPool& pool_;
    Config config_;
    Node* root_ = nullptr;
    Node* grid_ = nullptr;
    TextField* note_ = nullptr;
    TextField* noteFolder_ = nullptr;
    Node* cancel_ = nullptr;
    bool open_ = false, scanning_ = false, samples_ = false;
    RequestStatePtr state_;
    std::function<void(const device::PickResult&)> done_;
    RequestStatePtr scan_;
    std::vector<ScannedImage> items_;
    size_t openedShown_ = 0;  // the first items that are just-opened photos
    std::vector<Cell> cells_;
    ArtPtr placeholderArt_;
    ThumbnailCache thumbnails_;
    size_t made_ = 0;
    double scroll_ = 0;
    // Pointer tracking for scrolling by drag.
    bool pressed_ = false, dragging_ = false;
    double pressY_ = 0, pressScroll_ = 0, lastY_ = 0, velocity_ = 0;
    std::vector<Connection> connections_, cellConnections_;
    int keptFirst_ = 0, keptLast_ = -1;  // the rows whose thumbnails were kept at the last update
};

}  // namespace tinta::desktop

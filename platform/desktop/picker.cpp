// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/picker.h"

#include <algorithm>
#include <cmath>

#include "engine/picture_node.h"
#include "engine/shape_node.h"
#include "platform/desktop/art_loader.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/thumbnail.h"

namespace tinta::desktop {

namespace fs = std::filesystem;

namespace {
// Runs the gallery picker for one request at a time: open() shows a note and scans the folders on
// the worker pool, onScanned() builds a cell per photo, and a pick, a cancel or an error goes
// through finish(), which closes the picker and delivers the result. Drag, wheel and glide all end
// in setScroll(), whose updateVisibleCells() decides which cells are drawn and which thumbnails
// are requested or released. Workers use only what their lambdas captured; results return through
// the AppQueue, where a dropped RequestState stops late ones.
constexpr double kStageW = 720, kStageH = 1280;
constexpr double kPitch = Picker::kCell + Picker::kGap;
constexpr double kNoteH = 84;
constexpr double kTapSlop = 12;   // a press that moves further scrolls instead of picking
// Applied once per tick: a glide starting at 20 units falls below the 0.5 cut-off after 51 ticks,
// having covered about 279 units.
constexpr double kFriction = 0.93;
constexpr int kLookaheadRows = 2;  // thumbnails made this far beyond the screen
constexpr int kKeepRows = 10;      // and kept this far before they are let go

std::unique_ptr<ShapeNode> rect(double w, double h, ShapeStyle style, std::string name = {}) {
    auto s = std::make_unique<ShapeNode>();
    s->setSize(w, h);
    s->setStyle(style);
    s->setName(std::move(name));
    return s;
}

std::unique_ptr<TextField> text(std::string t, double w, double h, double size, bool bold, uint32_t color,
                                TextAlign align, std::string name) {
    auto f = std::make_unique<TextField>();
    f->setBox(w, h);
    TextStyle st;
    st.size = size;
    st.bold = bold;
    st.color = color;
    st.align = align;
    f->setStyle(st);
    f->setText(std::move(t));
    f->setName(std::move(name));
    f->setMouseEnabled(false);
    return f;
}
}  // namespace

Picker::Picker(Node& layer, AppQueue& queue, WorkerPool& pool, Config config)
    : queue_(queue), pool_(pool), config_(std::move(config)),
      thumbnails_(kThumbnailBudgetBytes, [this](size_t i) { onThumbnailEvicted(i); }) {
    auto root = std::make_unique<Node>();
    root->setName("picker");
    root->setVisible(false);
    root_ = layer.addChild(std::move(root));
    build();
}

Picker::~Picker() {
    // Drops the scan and the thumbnail requests, so results still in the queue return before they
    // touch this object. The request's callback is not called.
    close();
}

void Picker::build() {
    ShapeStyle bg;
    bg.fill = 0xff141417;
    bg.fillBottom = 0xff1c1c22;
    bg.gradient = true;
    root_->addChild(rect(kStageW, kStageH, bg, "background"));

    auto grid = std::make_unique<Node>();
    grid->setName("grid");
    grid_ = root_->addChild(std::move(grid));
    // Two caption lines over the grid: what is shown, and from which folder.
    note_ = grid_->add(text("", kStageW - 2 * kMargin, 32, 22, false, 0xfff2f2f5, TextAlign::Center, "note"));
    note_->setPosition(kMargin, 14);
    noteFolder_ = grid_->add(text("", kStageW - 2 * kMargin, 32, 22, false, 0xff9a9cab, TextAlign::Center, "folder"));
    noteFolder_->setPosition(kMargin, 48);

    // The bar lies above the grid, so the grid scrolls under it and taps on it never pick.
    auto bar = std::make_unique<Node>();
    bar->setName("topbar");
    ShapeStyle barStyle;
    barStyle.fill = 0xff22232a;
    bar->addChild(rect(kStageW, kTopBar, barStyle, "bar"));
    if (auto art = loadDeviceArt(config_.assetDir, "art/ui/topbar.svg")) bar->addChild(pictureSized(art, kStageW, kTopBar));
    bar->add(text("Choose a photo", kStageW, 48, 36, true, 0xfff2f2f5, TextAlign::Center, "title"))->setPosition(0, 32);

    auto button = std::make_unique<Node>();
    button->setName("cancel");
    button->setMouseChildren(false);
    button->setPosition(12, 12);
    ShapeStyle hit;
    // Fully transparent: it widens the button to 88 x 88 around the 48-unit icon, which sits at
    // (88 - 48) / 2 = 20.
    hit.fill = 0x00000000;
    hit.radius = 44;
    button->addChild(rect(88, 88, hit, "hit"));
    if (auto icon = loadDeviceArt(config_.assetDir, "art/icons/close.svg")) {
        button->addChild(pictureSized(icon, 48, 48, "icon"))->setPosition(20, 20);
    } else {
        button->add(text("\u2715", 88, 48, 36, false, 0xfff2f2f5, TextAlign::Center, "icon"))->setPosition(0, 22);
    }
    cancel_ = bar->addChild(std::move(button));
    root_->addChild(std::move(bar));
    placeholderArt_ = loadDeviceArt(config_.assetDir, "art/icons/image.svg");

    connections_.push_back(cancel_->on(EventType::Tap, [this](Event& e) {
        e.stopPropagation();
        cancel();
    }));
    // Scrolling: the root hears every press, move and release over the picker.
    connections_.push_back(root_->on(EventType::Press, [this](Event& e) {
        pressed_ = true;
        dragging_ = false;
        pressY_ = lastY_ = e.stagePoint.y;
        // The scroll at the press is the base for the whole drag, so rounding or clamping on one
        // move does not add up over the next ones.
        pressScroll_ = scroll_;
        velocity_ = 0;
    }));
    connections_.push_back(root_->on(EventType::Move, [this](Event& e) {
        if (!pressed_) return;
        double y = e.stagePoint.y;
        if (!dragging_ && std::abs(y - pressY_) > kTapSlop) dragging_ = true;
        if (dragging_) {
            // A running average that smooths uneven moves: a steady 10 units per move gives 4,
            // then 6.4, then 7.84. Moving up the screen makes it positive, which scrolls further
            // down the gallery.
            velocity_ = 0.6 * velocity_ + 0.4 * (lastY_ - y);
            // Pressed at y 600 with the scroll at 100, a move to y 550 gives 100 - (550 - 600) =
            // 150.
            setScroll(pressScroll_ - (y - pressY_));
        }
        lastY_ = y;
    }));
    connections_.push_back(root_->on(EventType::Release, [this](Event&) {
        // dragging_ stays set until the next press or open(), because the cells' tap handler reads
        // it to tell a scroll from a pick. The velocity of a drag is kept too, for tick() to glide
        // on.
        pressed_ = false;
        if (!dragging_) velocity_ = 0;
    }));
}

void Picker::open(RequestStatePtr state, std::function<void(const device::PickResult&)> done) {
    // Opening again replaces the request in progress, whose callback is dropped without being
    // called.
    if (open_) close();
    state_ = std::move(state);
    done_ = std::move(done);
    open_ = true;
    scanning_ = true;
    samples_ = false;
    pressed_ = dragging_ = false;
    velocity_ = 0;
    root_->setVisible(true);
    showNote("Looking for photos...");
    setScroll(0);

    // The scan has its own state, apart from the caller's, so close() can cancel it without
    // touching the caller's request.
    scan_ = std::make_shared<RequestState>();
    // The folders and the opened list are copied, since addOpened() may change the config while
    // the worker runs. The queue is captured by reference on its own, so the worker never has to
    // read it through this.
    pool_.submit([this, &queue = queue_, scan = scan_, folder = config_.folder, samples = config_.samples,
                  openedPaths = config_.opened] {
        if (!scan->live()) return;
        // The photos handed over from outside come first, those still there.
        std::vector<ScannedImage> items;
        for (const std::string& path : openedPaths) {
            std::error_code ec;
            // The error_code form does not throw; a path that has vanished or cannot be read is
            // just left out.
            if (fs::is_regular_file(path, ec)) items.push_back({path, fs::path(path).filename().string(), 0});
        }
        const size_t opened = items.size();
        auto found = scanImages(folder);
        bool fromSamples = false;
        std::string error;
        if (!found) {
            error = found.error().message;
        } else {
            std::vector<ScannedImage> listed = std::move(found.value());
            // Samples stand in only for a folder that was read and held no photos; a folder that
            // cannot be read is an error instead. If the samples cannot be read either, the list
            // stays empty.
            if (listed.empty()) {
                if (auto s = scanImages(samples)) listed = std::move(s.value());
                fromSamples = !listed.empty();
            }
            for (ScannedImage& image : listed) {
                auto same = [&](const ScannedImage& o) { return o.path == image.path; };
                // Only the opened photos at the front are compared. With x opened and a folder
                // holding x and y, the list is x, y and x is not shown twice. The range is taken
                // afresh each time because push_back may move the items.
                if (std::none_of(items.begin(), items.begin() + ptrdiff_t(opened), same)) items.push_back(std::move(image));
            }
        }
        queue.post([this, scan, items = std::move(items), opened, fromSamples, error]() mutable {
            // This test has to come first: after close() the state is dropped, and the picker may
            // even be destroyed.
            if (!scan->live()) return;
            // Photos opened from outside are still there to pick when the folder cannot be read.
            if (!error.empty() && opened == 0) {
                device::PickResult r;
                r.kind = device::PickResult::Kind::Error;
                r.error = codecs::oneLine(error);
                finish(std::move(r));
                return;
            }
            onScanned(std::move(items), opened, fromSamples);
        });
    });
}

void Picker::onScanned(std::vector<ScannedImage> items, size_t opened, bool samples) {
    scanning_ = false;
    samples_ = samples;
    items_ = std::move(items);
    openedShown_ = opened;
    // The note is settled before the cells are laid out, because contentTop() places the first row
    // lower while it is visible.
    if (samples_)
        showNote("No photos here yet: try one of these samples");
    else if (items_.size() == openedShown_ && openedShown_ > 0)
        note_->setVisible(false);
    else if (items_.empty())
        showNote("No photos here yet");
    else
        note_->setVisible(false);
    noteFolder_->setVisible(note_->visible());
    layoutCells();
    updateVisibleCells();
}

void Picker::clearCells() {
    // Cells let go first, which cancels their requests and leaves none Ready, so an eviction
    // reported while the cache is cleared has nothing to do.
    for (size_t i = 0; i < cells_.size(); ++i) releaseThumbnail(i);
    thumbnails_.clear();
    made_ = 0;
    for (auto& c : cells_) grid_->removeChild(c.node);
    cells_.clear();
    cellConnections_.clear();
}

void Picker::layoutCells() {
    clearCells();
    cells_.resize(items_.size());
    // Every new cell is shown until the first update sorts them out.
    keptFirst_ = 0;
    // The last row by rounding up: in a grid of 3 columns, 7 photos would give (7 + 2) / 3 - 1 =
    // 2. An empty list gives -1, so no row is visited.
    keptLast_ = int((items_.size() + kColumns - 1) / kColumns) - 1;
    ShapeStyle frame;
    frame.fill = 0xff33343d;
    frame.radius = 12;
    ShapeStyle inner;
    inner.fill = 0xff22232a;
    inner.radius = 10;
    for (size_t i = 0; i < items_.size(); ++i) {
        auto cell = std::make_unique<Node>();
        cell->setName("cell" + std::to_string(i));
        cell->setMouseChildren(false);
        // Cells fill row by row; with 3 columns, index 7 would stand in row 2, column 1, both
        // counted from 0.
        cell->setPosition(kMargin + double(i % kColumns) * kPitch, contentTop() + double(i / kColumns) * kPitch);
        cell->addChild(rect(kCell, kCell, frame, "frame"));
        auto ph = std::make_unique<Node>();
        ph->setName("placeholder");
        ph->setPosition(2, 2);
        ph->addChild(rect(kCell - 4, kCell - 4, inner));
        if (placeholderArt_) ph->addChild(pictureSized(placeholderArt_, 64, 64))->setPosition((kCell - 4 - 64) / 2, (kCell - 4 - 64) / 2);
        Cell& c = cells_[i];
        c.placeholder = cell->addChild(std::move(ph));
        c.thumb = cell->add(std::make_unique<BitmapNode>());
        c.thumb->setName("thumbnail");
        c.thumb->setPosition(2, 2);
        c.thumb->setVisible(false);
        // Opened photos are the front of the list, so the index alone tells which cells carry the
        // label.
        if (i < openedShown_) {
            // Over the thumbnail: a label in the accent colour at the cell's foot.
            auto mark = std::make_unique<Node>();
            mark->setName("opened");
            mark->setMouseChildren(false);
            mark->setPosition(8, kCell - 44);
            ShapeStyle pill;
            pill.fill = 0xffff6b57;
            pill.radius = 18;
            mark->addChild(rect(kCell - 16, 36, pill));
            mark->add(text("Just opened", kCell - 16, 30, 20, true, 0xffffffff, TextAlign::Center, "label"))->setPosition(0, 4);
            c.openedMark = cell->addChild(std::move(mark));
        }
        c.node = grid_->addChild(std::move(cell));
        cellConnections_.push_back(c.node->on(EventType::Tap, [this, i](Event& e) {
            // A release that ends a scroll must not pick the cell under it.
            if (dragging_ || i >= items_.size()) return;
            e.stopPropagation();
            device::PickResult r;
            r.kind = device::PickResult::Kind::Selected;
            // Copied out before finish(), because closing empties items_.
            r.item = {items_[i].path, items_[i].name};
            finish(std::move(r));
        }));
    }
}

void Picker::showNote(std::string text) {
    note_->setText(std::move(text));
    noteFolder_->setText(config_.folder.string());
    note_->setVisible(true);
    noteFolder_->setVisible(true);
}

std::string Picker::noteText() const { return note_->visible() ? note_->text() + "\n" + noteFolder_->text() : ""; }

// The first row starts at 12 without the note and at 12 + 84 = 96 with it, so a change of the
// note's visibility needs a new layout.
double Picker::contentTop() const { return 12 + (note_->visible() ? kNoteH : 0); }

double Picker::maxScroll() const {
    size_t rows = (items_.size() + kColumns - 1) / kColumns;
    double content = contentTop() + double(rows) * kPitch + 12;
    // Content 3024 high in a view of 1100 would scroll by up to 1924; content shorter than the
    // view gives 0.
    return std::max(0.0, content - (kStageH - kTopBar));
}

void Picker::setScroll(double s) {
    // The one place where the scroll is limited, so callers may pass a value beyond either end.
    s = std::clamp(s, 0.0, maxScroll());
    scroll_ = s;
    grid_->setY(kTopBar - s);
    updateVisibleCells();
}

void Picker::scrollBy(double dy) {
    // The wheel stops a glide, which would otherwise go on pulling the grid.
    velocity_ = 0;
    setScroll(scroll_ + dy);
}

void Picker::tick() {
    if (!open_ || pressed_ || std::abs(velocity_) < 0.5) return;
    double before = scroll_;
    setScroll(scroll_ + velocity_);
    // No movement means an end was reached and the glide stops there; otherwise it slows down for
    // the next tick.
    velocity_ = scroll_ == before ? 0 : velocity_ * kFriction;
}

void Picker::updateVisibleCells() {
    if (cells_.empty()) return;
    double top = scroll_, bottom = scroll_ + (kStageH - kTopBar);
    // With the scroll still above the first row the value is negative, and floor gives row -1
    // where a plain cast would give 0. Were the pitch 200, a scroll of 500 with the content at 12
    // would give row 2.
    int firstRow = int(std::floor((top - contentTop()) / kPitch));
    int lastRow = int(std::floor((bottom - contentTop()) / kPitch));
    int rows = int((cells_.size() + kColumns - 1) / kColumns);
    // Rows outside both the rows kept last time and those kept now are hidden and released
    // already: only the two ranges are visited, however long the gallery.
    int from = std::max(0, std::min(keptFirst_, firstRow - kKeepRows));
    int to = std::min(rows - 1, std::max(keptLast_, lastRow + kKeepRows));
    keptFirst_ = firstRow - kKeepRows;
    keptLast_ = lastRow + kKeepRows;
    for (int r = from; r <= to; ++r) {
        bool onScreen = r >= firstRow && r <= lastRow;
        bool wanted = r >= firstRow - kLookaheadRows && r <= lastRow + kLookaheadRows;
        bool kept = r >= firstRow - kKeepRows && r <= lastRow + kKeepRows;
        for (int c = 0; c < kColumns; ++c) {
            size_t i = size_t(r) * kColumns + size_t(c);
            if (i >= cells_.size()) break;
            if (cells_[i].node->visible() != onScreen) cells_[i].node->setVisible(onScreen);
            // What is on screen now is what the cache keeps longest.
            if (onScreen && cells_[i].state == Cell::Thumb::Ready) thumbnails_.touch(i);
            // Only an untouched cell asks; one that is waiting or has failed is not asked for
            // again.
            if (wanted && cells_[i].state == Cell::Thumb::None) requestThumbnail(i);
            if (!kept) releaseThumbnail(i);
        }
    }
}

void Picker::requestThumbnail(size_t i) {
    Cell& c = cells_[i];
    // A thumbnail still held from an earlier visit to its row comes back at once.
    if (PixelBufferPtr held = thumbnails_.find(i)) {
        showThumbnail(i, std::move(held));
        return;
    }
    c.state = Cell::Thumb::Requested;
    // A new state for each request also serves as its identity when the result comes back.
    c.request = std::make_shared<RequestState>();
    // Converts the placeholder's corner radius of 10 stage units to thumbnail pixels, so both look
    // alike once scaled; with twice as many pixels as units it is 20.
    double radius = 10.0 * kThumbPixels / (kCell - 4);
    pool_.submit(
        [this, &queue = queue_, i, req = c.request, path = items_[i].path, radius] {
            if (!req->live()) return;
            auto thumb = makeThumbnail(path, kThumbPixels, radius);
            PixelBufferPtr pixels = thumb ? thumb.value() : nullptr;
            queue.post([this, i, req, pixels] {
                // Liveness is tested before any member is read. The other tests reject a result
                // whose cell is gone or has since made another request.
                if (!req->live() || i >= cells_.size() || cells_[i].request != req) return;
                Cell& cell = cells_[i];
                cell.request.reset();
                if (!pixels) {
                    // The placeholder stays. Once the row is far enough away, releaseThumbnail()
                    // resets the cell, so a later visit tries again.
                    cell.state = Cell::Thumb::Failed;
                    return;
                }
                // Counts thumbnails newly made since the cells were last cleared; those found in
                // the cache do not pass here.
                ++made_;
                // Into the cache first: what it lets go of to make room is let go of by its cells.
                thumbnails_.put(i, pixels);
                showThumbnail(i, pixels);
            });
        },
        WorkerPool::Priority::Background);
}

void Picker::showThumbnail(size_t i, PixelBufferPtr pixels) {
    Cell& cell = cells_[i];
    cell.state = Cell::Thumb::Ready;
    // Worked out before the pointer is moved away below; each axis is scaled on its own, so the
    // picture fills the cell's inside whatever its pixel size.
    const double sx = (kCell - 4) / double(pixels->width()), sy = (kCell - 4) / double(pixels->height());
    cell.thumb->setPixels(std::move(pixels));
    cell.thumb->setScale(sx, sy);
    cell.thumb->setVisible(true);
    cell.placeholder->setVisible(false);
}

// A far row's cell lets go of its thumbnail; the cache may keep it for a return.
void Picker::releaseThumbnail(size_t i) {
    Cell& c = cells_[i];
    if (c.state == Cell::Thumb::None) return;
    // Dropped before the cell forgets it: the worker and the queued result hold their own copies
    // of this state and see the change there.
    if (c.request) c.request->drop();
    c.request.reset();
    if (c.state == Cell::Thumb::Ready) {
        c.thumb->setPixels(nullptr);
        c.thumb->setVisible(false);
        c.placeholder->setVisible(true);
    }
    c.state = Cell::Thumb::None;
}

// The cache made room: the cell lets go as well, so no thumbnail lives outside the budget. A
// cell still wanted asks again on the next update.
void Picker::onThumbnailEvicted(size_t i) {
    // Only a Ready cell shows pixels; a cell released earlier, whose thumbnail stayed in the
    // cache, needs nothing more.
    if (i < cells_.size() && cells_[i].state == Cell::Thumb::Ready) releaseThumbnail(i);
}

bool Picker::thumbnailShown(size_t i) const {
    return i < cells_.size() && cells_[i].state == Cell::Thumb::Ready && cells_[i].thumb->visible();
}

void Picker::pickPath(const std::string& path) {
    if (!open_) return;
    device::PickResult r;
    std::error_code ec;
    // The path need not be among the cells. A path that is not a file ends the request as well,
    // with an error.
    if (fs::is_regular_file(path, ec)) {
        r.kind = device::PickResult::Kind::Selected;
        r.item = {path, fs::path(path).filename().string()};
    } else {
        r.kind = device::PickResult::Kind::Error;
        r.error = "Cannot pick " + path + ": not a file";
    }
    finish(std::move(r));
}

void Picker::addOpened(const std::string& path) {
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    // Made absolute and tidied by text alone, so /a/b/../x.jpg and /a/x.jpg become one entry. If
    // that fails, the path is kept as given.
    const std::string p = ec ? path : full.lexically_normal().string();
    auto& opened = config_.opened;
    // Removing it first moves a known photo to the front: adding b to a, b gives b, a. A grid
    // already open does not change; the next open() copies the new list.
    opened.erase(std::remove(opened.begin(), opened.end(), p), opened.end());
    opened.insert(opened.begin(), p);
}

bool Picker::justOpened(size_t i) const {
    return i < openedShown_ && i < cells_.size() && cells_[i].openedMark && cells_[i].openedMark->visible();
}

void Picker::cancel() {
    if (!open_) return;
    device::PickResult r;
    r.kind = device::PickResult::Kind::Cancelled;
    finish(std::move(r));
}

void Picker::finish(device::PickResult result) {
    // Both are taken out before close(), which clears them. Closing comes before delivery, so a
    // callback that opens the picker again is not closed by this call.
    auto state = state_;
    auto done = std::move(done_);
    close();
    if (state) deliver<device::PickResult>(queue_, state, std::move(done), std::move(result));
}

void Picker::close() {
    // Makes a second call harmless, so finish(), open() and the destructor can all rely on it.
    if (!open_) return;
    open_ = false;
    scanning_ = false;
    if (scan_) scan_->drop();
    scan_.reset();
    clearCells();
    items_.clear();
    openedShown_ = 0;
    root_->setVisible(false);
    state_.reset();
    done_ = nullptr;
}

}  // namespace tinta::desktop

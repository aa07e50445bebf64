// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>

#include "engine/stage.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/input_router.h"
#include "platform/desktop/request.h"
#include "platform/desktop/thumbnail.h"
#include "tests/platform/desktop/test_support.h"

namespace tinta::desktop {
namespace {

using testing::pumpUntil;
using testing::RecordingSystem;
using testing::settle;
using testing::TempDir;
namespace fs = std::filesystem;
using Kind = device::PickResult::Kind;

// Copies fixture photos into a gallery folder, the first one newest.
void fillGallery(const fs::path& gallery, const std::vector<std::pair<std::string, std::string>>& files) {
    auto t = fs::file_time_type::clock::now();
    for (size_t i = 0; i < files.size(); ++i) {
        fs::path to = gallery / files[i].second;
        fs::create_directories(to.parent_path());
        fs::copy_file(testing::fixtures() / files[i].first, to, fs::copy_options::overwrite_existing);
        fs::last_write_time(to, t - std::chrono::minutes(10 * (i + 1)));
    }
}

struct PickerFixture : ::testing::Test {
    TempDir dir;
    AppQueue queue;
    WorkerPool pool{3};
    DeviceOverlay overlay{testing::assets(), queue, pool,
                          {dir.path(), fs::path(testing::assets()) / "samples", testing::assets()}};
    RecordingSystem system;
    DesktopDevice device{dir.path(), overlay, queue, pool, system};
    Stage app;
    InputRouter router{app, overlay};
    Picker& picker = overlay.picker();

    std::vector<device::PickResult> results;
    device::RequestPtr request;

    void open() {
        request = device.gallery().pick([this](const device::PickResult& r) { results.push_back(r); });
        ASSERT_TRUE(picker.isOpen());
        ASSERT_TRUE(pumpUntil(queue, [this] { return !picker.scanning(); }));
    }
    void tap(Point p) {
        router.pointerDown(p);
        router.pointerUp(p);
    }
    Point centreOf(const Node& n, double w, double h) { return n.localToGlobal({w / 2, h / 2}); }
    Point cellCentre(size_t i) { return centreOf(*picker.cell(i), Picker::kCell, Picker::kCell); }
};

const std::vector<std::pair<std::string, std::string>> kPhotos = {
    {"photos/sunset.jpg", "sunset.jpg"},
    {"photos/Wine_by_Jakkub_Mede.jpg", "trip/wine.jpg"},
    {"photos/chelsea.png", "cat.png"},
    {"webp/" , ""},  // replaced below by whichever WebP fixture exists
    {"photos/IMG_1054.JPG", "camera/2019/IMG_1054.JPG"},
};

std::vector<std::pair<std::string, std::string>> photos() {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& p : kPhotos) {
        if (p.first == "webp/") {
            for (auto& e : fs::directory_iterator(testing::fixtures() / "webp"))
                if (e.path().extension() == ".webp") {
                    out.push_back({"webp/" + e.path().filename().string(), "web.webp"});
                    break;
                }
            continue;
        }
        out.push_back(p);
    }
    return out;
}

TEST_F(PickerFixture, ShowsTheFolderNewestFirstWithThumbnailsAndPicksATappedOne) {
    auto files = photos();
    fillGallery(dir.path(), files);
    open();
    ASSERT_EQ(picker.itemCount(), files.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(picker.item(i).path, (dir.path() / files[i].second).string());
    ASSERT_TRUE(pumpUntil(queue, [&] {
        for (size_t i = 0; i < files.size(); ++i)
            if (!picker.thumbnailShown(i)) return false;
        return true;
    }));
    EXPECT_FALSE(picker.showingSamples());
    EXPECT_EQ(picker.noteText(), "");  // the user's own photos need no caption

    tap(cellCentre(2));
    EXPECT_FALSE(picker.isOpen());
    EXPECT_TRUE(results.empty());  // delivered between events, not inside the tap
    ASSERT_TRUE(pumpUntil(queue, [&] { return !results.empty(); }));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, Kind::Selected);
    EXPECT_EQ(results[0].item.path, (dir.path() / files[2].second).string());
    EXPECT_EQ(results[0].item.name, fs::path(files[2].second).filename().string());
    settle(queue);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(PickerFixture, TheCancelButtonAndTheBackKeyCancel) {
    fillGallery(dir.path(), {{"photos/sunset.jpg", "a.jpg"}});
    bool appHeardKey = false;
    auto c = app.root().on(EventType::KeyDown, [&](Event&) { appHeardKey = true; });

    open();
    Node* cancel = picker.root().find("cancel");
    ASSERT_NE(cancel, nullptr);
    tap(centreOf(*cancel, 88, 88));
    ASSERT_TRUE(pumpUntil(queue, [&] { return results.size() == 1; }));
    EXPECT_EQ(results[0].kind, Kind::Cancelled);
    EXPECT_FALSE(picker.isOpen());

    open();
    EXPECT_EQ(router.key(Key::Back), InputRouter::KeyOutcome::Handled);
    ASSERT_TRUE(pumpUntil(queue, [&] { return results.size() == 2; }));
    EXPECT_EQ(results[1].kind, Kind::Cancelled);
    EXPECT_FALSE(picker.isOpen());
    EXPECT_FALSE(appHeardKey);
    // Taps on the bar never pick what scrolls beneath it.
    open();
    tap({360, 56});
    settle(queue);
    EXPECT_TRUE(picker.isOpen());
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(PickerFixture, ADragScrollsTheGridAndPicksNothing) {
    // Enough images for several screens.
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 45; ++i) many.push_back({"photos/sunset.jpg", "p" + std::to_string(i) + ".jpg"});
    fillGallery(dir.path(), many);
    open();
    ASSERT_EQ(picker.itemCount(), 45u);
    Point start = cellCentre(7);
    router.pointerDown(start);
    for (int k = 1; k <= 10; ++k) router.pointerMove({start.x, start.y - 30.0 * k});
    router.pointerUp({start.x, start.y - 300});
    EXPECT_NEAR(picker.scroll(), 300, 1e-9);
    settle(queue);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(picker.isOpen());
    // Rows far below were not on screen before; after scrolling they are, and get thumbnails.
    EXPECT_FALSE(picker.cell(44)->visible());
    picker.scrollBy(1e6);  // the wheel: clamped to the end
    EXPECT_TRUE(picker.cell(44)->visible());
    EXPECT_FALSE(picker.cell(0)->visible());
    ASSERT_TRUE(pumpUntil(queue, [&] { return picker.thumbnailShown(44); }));
    // Now a plain tap picks the cell under the finger.
    std::string want = picker.item(43).path;
    tap(cellCentre(43));
    ASSERT_TRUE(pumpUntil(queue, [&] { return !results.empty(); }));
    EXPECT_EQ(results[0].item.path, want);
}

// A long gallery: rows scrolled far away are hidden and let their thumbnails go, and come
// back when the grid returns to them.
TEST_F(PickerFixture, FarRowsLetTheirThumbnailsGoAndGetThemBack) {
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 120; ++i) many.push_back({"photos/chelsea.png", "p" + std::to_string(i) + ".png"});
    fillGallery(dir.path(), many);
    open();
    ASSERT_TRUE(pumpUntil(queue, [&] { return picker.thumbnailShown(0); }));
    EXPECT_FALSE(picker.cell(119)->visible());
    for (int pass = 0; pass < 2; ++pass) {
        picker.scrollBy(1e6);  // to the end
        EXPECT_TRUE(picker.cell(119)->visible());
        EXPECT_FALSE(picker.cell(0)->visible());
        EXPECT_FALSE(picker.thumbnailShown(0)) << "pass " << pass;
        ASSERT_TRUE(pumpUntil(queue, [&] { return picker.thumbnailShown(119); }));
        picker.scrollBy(-1e6);  // back to the top
        EXPECT_TRUE(picker.cell(0)->visible());
        EXPECT_FALSE(picker.cell(119)->visible());
        EXPECT_FALSE(picker.thumbnailShown(119)) << "pass " << pass;
        ASSERT_TRUE(pumpUntil(queue, [&] { return picker.thumbnailShown(0); }));
    }
}

// However long the gallery, the thumbnails stay within the budget while the grid is scrolled
// through it; rows shown lately come back from the budget without being made again.
TEST(PickerMemory, ThumbnailsStayWithinTheBudgetAndRecentRowsReturnAtOnce) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 150; ++i) many.push_back({"photos/chelsea.png", "p" + std::to_string(i) + ".png"});
    fillGallery(dir.path(), many);
    const size_t thumbBytes = size_t(Picker::kThumbPixels) * Picker::kThumbPixels * 4;
    const size_t budget = 40 * thumbBytes;  // the screen and its look-ahead rows, and a little more
    AppQueue queue;
    WorkerPool pool{3};
    DeviceOverlay overlay{testing::assets(), queue, pool,
                          {dir.path(), fs::path(testing::assets()) / "samples", testing::assets()}};
    Picker& picker = overlay.picker();
    picker.setThumbnailBudget(budget);
    picker.open(std::make_shared<RequestState>(), [](const device::PickResult&) {});
    ASSERT_TRUE(pumpUntil(queue, [&] { return !picker.scanning(); }));
    ASSERT_EQ(picker.itemCount(), 150u);
    auto screenShown = [&] {
        for (size_t i = 0; i < picker.itemCount(); ++i)
            if (picker.cell(i)->visible() && !picker.thumbnailShown(i)) return false;
        return true;
    };
    auto shownAnywhere = [&] {
        size_t n = 0;
        for (size_t i = 0; i < picker.itemCount(); ++i) n += picker.thumbnailShown(i);
        return n;
    };
    ASSERT_TRUE(pumpUntil(queue, screenShown));
    // Down to the end a screen at a time, letting each screen fill in.
    while (picker.scroll() < picker.scrollEnd()) {
        picker.scrollBy(600);
        ASSERT_TRUE(pumpUntil(queue, screenShown)) << "at " << picker.scroll();
        EXPECT_LE(picker.thumbnailBytes(), budget) << "at " << picker.scroll();
        // Every thumbnail a cell shows is one the budget holds.
        EXPECT_LE(shownAnywhere(), picker.thumbnailsHeld()) << "at " << picker.scroll();
    }
    EXPECT_GE(picker.thumbnailsMade(), 150u);
    EXPECT_LT(picker.thumbnailsHeld(), 150u);
    // One screen back: those rows were shown a moment ago, so they are back at once.
    const size_t made = picker.thumbnailsMade();
    picker.scrollBy(-600);
    EXPECT_TRUE(screenShown());
    EXPECT_EQ(picker.thumbnailsMade(), made);
    // Back to the top: long gone from the budget, so made again, and still within it.
    picker.scrollBy(-1e6);
    EXPECT_FALSE(picker.thumbnailShown(0));
    ASSERT_TRUE(pumpUntil(queue, screenShown));
    EXPECT_GT(picker.thumbnailsMade(), made);
    EXPECT_LE(picker.thumbnailBytes(), budget);
    picker.close();
    EXPECT_EQ(picker.thumbnailBytes(), 0u);
    settle(queue);
}

TEST_F(PickerFixture, AnEmptyGalleryOffersTheSamplePhotos) {
    auto samples = scanImages(fs::path(testing::assets()) / "samples");
    if (!samples || samples.value().empty()) GTEST_SKIP() << "no sample photos in the assets";
    open();
    EXPECT_TRUE(picker.showingSamples());
    ASSERT_EQ(picker.itemCount(), samples.value().size());
    EXPECT_NE(picker.noteText().find(dir.path().string()), std::string::npos) << picker.noteText();
    tap(cellCentre(0));
    ASSERT_TRUE(pumpUntil(queue, [&] { return !results.empty(); }));
    EXPECT_EQ(results[0].kind, Kind::Selected);
    EXPECT_EQ(results[0].item.path, samples.value()[0].path);
}

TEST_F(PickerFixture, AFileThatIsNoImageIsStillListedAndPickable) {
    std::ofstream(dir.path() / "broken.jpg") << "this is text";
    open();
    ASSERT_EQ(picker.itemCount(), 1u);
    settle(queue);
    EXPECT_FALSE(picker.thumbnailShown(0));  // its placeholder stays
    tap(cellCentre(0));
    ASSERT_TRUE(pumpUntil(queue, [&] { return !results.empty(); }));
    EXPECT_EQ(results[0].kind, Kind::Selected);  // the decoder reports what is wrong with it
}

TEST_F(PickerFixture, DroppingTheRequestClosesThePickerAndDeliversNothing) {
    fillGallery(dir.path(), {{"photos/sunset.jpg", "a.jpg"}});
    open();
    request.reset();
    EXPECT_FALSE(picker.isOpen());
    settle(queue);
    EXPECT_TRUE(results.empty());
    // Dropped while it is still scanning, too.
    request = device.gallery().pick([this](const device::PickResult& r) { results.push_back(r); });
    request.reset();
    settle(queue);
    EXPECT_FALSE(picker.isOpen());
    EXPECT_TRUE(results.empty());
}

// A drop with the picker up picks the file; with it closed the drop is the app's, and from
// then on the picker lists the file first, marked as just opened.
TEST_F(PickerFixture, AFileDroppedOnTheWindowIsPickedOrGoesToTheApp) {
    fillGallery(dir.path(), {{"photos/sunset.jpg", "a.jpg"}, {"photos/camera.png", "b.png"}});
    const fs::path outside = testing::fixtures() / "photos/chelsea.png";
    std::vector<device::DroppedPhoto> toApp;
    device.gallery().onDrop([&](const device::DroppedPhoto& d) { toApp.push_back(d); });

    EXPECT_FALSE(router.fileDropped(outside.string()));  // picker closed: not the overlay's
    device.folderGallery().dropped(outside.string(), {300, 400});
    ASSERT_EQ(toApp.size(), 1u);
    EXPECT_EQ(toApp[0].item.path, outside.string());
    EXPECT_EQ(toApp[0].item.name, "chelsea.png");
    EXPECT_EQ(toApp[0].at.x, 300);
    EXPECT_EQ(toApp[0].at.y, 400);

    open();
    ASSERT_EQ(picker.itemCount(), 3u);
    EXPECT_EQ(picker.item(0).path, outside.lexically_normal().string());
    EXPECT_TRUE(picker.justOpened(0));
    EXPECT_FALSE(picker.justOpened(1));
    EXPECT_EQ(picker.item(1).path, (dir.path() / "a.jpg").string());

    const fs::path second = testing::fixtures() / "photos/sunset.jpg";
    EXPECT_TRUE(router.fileDropped(second.string()));
    ASSERT_TRUE(pumpUntil(queue, [&] { return !results.empty(); }));
    EXPECT_EQ(results[0].kind, Kind::Selected);
    EXPECT_EQ(results[0].item.path, second.string());
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(toApp.size(), 1u);  // the picker had it, not the app
    device.gallery().onDrop(nullptr);
}

// Photos named when the app starts come first, newest named first, each once, marked as just
// opened; one that is also in the gallery is not listed twice, and one that is gone is left out.
TEST(PickerOpened, PhotosTheAppWasStartedWithComeFirstMarked) {
    TempDir dir;
    AppQueue queue;
    WorkerPool pool{2};
    fillGallery(dir.path(), {{"photos/sunset.jpg", "a.jpg"}, {"photos/camera.png", "b.png"}});
    const std::string outside = (testing::fixtures() / "photos/chelsea.png").lexically_normal().string();
    const std::string inGallery = (dir.path() / "b.png").string();
    Picker::Config config{dir.path(), dir.path() / "no-samples", testing::assets(),
                          {outside, inGallery, (dir.path() / "gone.jpg").string()}};
    DeviceOverlay overlay{testing::assets(), queue, pool, config};
    Picker& picker = overlay.picker();
    std::vector<device::PickResult> results;
    picker.open(std::make_shared<RequestState>(), [&](const device::PickResult& r) { results.push_back(r); });
    ASSERT_TRUE(pumpUntil(queue, [&] { return !picker.scanning(); }));
    ASSERT_EQ(picker.itemCount(), 3u);
    const std::string want[] = {outside, inGallery, (dir.path() / "a.jpg").string()};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(picker.item(i).path, want[i]) << i;
        EXPECT_EQ(picker.justOpened(i), i < 2) << i;
    }
    EXPECT_EQ(picker.noteText(), "");
    ASSERT_TRUE(pumpUntil(queue, [&] { return picker.thumbnailShown(0); }));
}

TEST(PickerErrors, AFolderThatCannotBeReadIsAnErrorNamingIt) {
    TempDir dir;
    AppQueue queue;
    WorkerPool pool{1};
    fs::path missing = dir.path() / "gone";
    DeviceOverlay overlay{testing::assets(), queue, pool, {missing, dir.path() / "no-samples", testing::assets()}};
    std::vector<device::PickResult> results;
    overlay.picker().open(std::make_shared<RequestState>(),
                          [&](const device::PickResult& r) { results.push_back(r); });
    ASSERT_TRUE(pumpUntil(queue, [&] { return !results.empty(); }));
    EXPECT_EQ(results[0].kind, Kind::Error);
    EXPECT_NE(results[0].error.find(missing.string()), std::string::npos) << results[0].error;
    EXPECT_FALSE(overlay.picker().isOpen());
}

TEST(PickerEmpty, NoPhotosAndNoSamplesSaysSoAndStillCancels) {
    TempDir dir;
    AppQueue queue;
    WorkerPool pool{1};
    DeviceOverlay overlay{testing::assets(), queue, pool, {dir.path(), dir.path() / "no-samples", testing::assets()}};
    std::vector<device::PickResult> results;
    overlay.picker().open(std::make_shared<RequestState>(), [&](const device::PickResult& r) { results.push_back(r); });
    ASSERT_TRUE(pumpUntil(queue, [&] { return !overlay.picker().scanning(); }));
    EXPECT_EQ(overlay.picker().itemCount(), 0u);
    EXPECT_FALSE(overlay.picker().showingSamples());
    EXPECT_NE(overlay.picker().noteText().find(dir.path().string()), std::string::npos);
    overlay.picker().cancel();
    ASSERT_TRUE(pumpUntil(queue, [&] { return !results.empty(); }));
    EXPECT_EQ(results[0].kind, Kind::Cancelled);
}

double meanDifference(const PixelBuffer& a, const PixelBuffer& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(int(redOf(p)) - int(redOf(q))) + std::abs(int(greenOf(p)) - int(greenOf(q))) +
                   std::abs(int(blueOf(p)) - int(blueOf(q)));
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST(Thumbnail, IsUprightSquareAndRounded) {
    auto turned = makeThumbnail((testing::fixtures() / "exif/exif8_portrait_made.jpg").string(), 128, 0);
    auto upright = makeThumbnail((testing::fixtures() / "exif/exif8_upright_reference.jpg").string(), 128, 0);
    ASSERT_TRUE(turned) << turned.error().message;
    ASSERT_TRUE(upright) << upright.error().message;
    ASSERT_EQ(turned.value()->width(), 128);
    ASSERT_EQ(turned.value()->height(), 128);
    ASSERT_EQ(upright.value()->width(), 128);
    EXPECT_LT(meanDifference(*turned.value(), *upright.value()), 4.0);

    // Other formats go through the full decoder; corners are cut to transparent.
    auto png = makeThumbnail((testing::fixtures() / "photos/chelsea.png").string(), 100, 12);
    ASSERT_TRUE(png) << png.error().message;
    const PixelBuffer& t = *png.value();
    EXPECT_EQ(t.width(), 100);
    EXPECT_EQ(alphaOf(t.pixel(0, 0)), 0u);
    EXPECT_EQ(alphaOf(t.pixel(99, 99)), 0u);
    EXPECT_EQ(alphaOf(t.pixel(50, 0)), 255u);
    EXPECT_EQ(alphaOf(t.pixel(50, 50)), 255u);

    auto bad = makeThumbnail((testing::fixtures() / "corrupt/text_renamed.jpg").string(), 100, 12);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message.find("text_renamed.jpg"), std::string::npos);
}

// A JPEG whose chroma sampling the scaled fast path refuses still gets its thumbnail, the same
// as the full-resolution file of the same picture gives.
TEST(Thumbnail, OddChromaSamplingStillHasOne) {
    const fs::path own = TINTA_OWN_FIXTURES;
    auto odd = makeThumbnail((own / "jpeg/sampling_410_progressive.jpg").string(), 40, 0);
    auto full = makeThumbnail((own / "jpeg/sampling_444.jpg").string(), 40, 0);
    ASSERT_TRUE(odd) << odd.error().message;
    ASSERT_TRUE(full) << full.error().message;
    ASSERT_EQ(odd.value()->width(), 40);
    EXPECT_LT(meanDifference(*odd.value(), *full.value()), 6.0);
}

// The reduced JPEG decode of the picker converts colours as the photo's own decode does: an
// Adobe RGB photo's thumbnail is not paler than the photo.
TEST(Thumbnail, WideGamutJpegHasThePhotosColours) {
    const std::string path = (fs::path(TINTA_OWN_FIXTURES) / "colour/adobe_rgb.jpg").string();
    auto thumb = makeThumbnail(path, 32, 0);
    auto photo = codecs::decodeImageFile(path);
    ASSERT_TRUE(thumb) << thumb.error().message;
    ASSERT_TRUE(photo) << photo.error().message;
    auto fromPhoto = squareThumbnail(*photo.value(), 32, 0);
    ASSERT_TRUE(fromPhoto);
    EXPECT_LT(meanDifference(*thumb.value(), *fromPhoto), 2.0);
}

TEST(Thumbnail, AveragesTheCentreSquare) {
    // 300 x 100: a red square between two blue ones; the thumbnail is the red centre alone.
    auto img = PixelBuffer::filled(300, 100, argb(255, 0, 0, 255));
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) img->row(y)[x] = argb(255, 255, 0, 0);
    auto t = squareThumbnail(*img, 10, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(t->pixel(x, y), argb(255, 255, 0, 0)) << x << "," << y;
    // Never scaled up.
    EXPECT_EQ(squareThumbnail(*img, 400, 0)->width(), 100);
}

}  // namespace
}  // namespace tinta::desktop

// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include <cctype>
#include <fstream>
#include <set>
#include <thread>

#include "engine/stage.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/input_router.h"
#include "tests/fixtures.h"
#include "tests/platform/desktop/test_support.h"
#include "tests/platform/exif_readback.h"

namespace tinta::desktop {
namespace {

using testing::pumpUntil;
using testing::RecordingSystem;
using testing::settle;
using testing::TempDir;
namespace fs = std::filesystem;

// A device on a temporary gallery folder, with the queue drained by the test as the host would.
struct DeviceFixture : ::testing::Test {
    TempDir dir;
    AppQueue queue;
    WorkerPool pool{2};
    DeviceOverlay overlay{testing::assets(), queue, pool, {dir.path(), fs::path(testing::assets()) / "samples", testing::assets()}};
    RecordingSystem system;
    DesktopDevice device{dir.path(), overlay, queue, pool, system};
};

using Decoder = DeviceFixture;

TEST_F(Decoder, DeliversTheUprightPictureOnTheAppThread) {
    device::DecodeResult got;
    bool called = false;
    std::thread::id where;
    auto req = device.decoder().load({(testing::fixtures() / "photos/sunset.jpg").string(), "sunset.jpg"},
                                     [&](const device::DecodeResult& r) {
                                         got = r;
                                         called = true;
                                         where = std::this_thread::get_id();
                                     });
    EXPECT_TRUE(overlay.busy());
    ASSERT_TRUE(pumpUntil(queue, [&] { return called; }));
    ASSERT_TRUE(got.ok()) << got.error;
    EXPECT_EQ(got.image->width(), 1024);
    EXPECT_EQ(got.image->height(), 1024);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_FALSE(overlay.busy());
}

// The photo's date taken and camera come with its pixels, so that a save can be filed beside it.
TEST_F(Decoder, DeliversThePhotosDateTakenAndCamera) {
    struct Case {
        std::string path;
        device::PhotoInfo info;
    };
    const Case cases[] = {
        {tinta::testing::testData("camera_gps.jpg"), {"2021:07:04 18:30:05", "Fixture Optics", "FX-100 GPS"}},
        {(testing::fixtures() / "photos/chelsea.png").string(), {}},
    };
    for (const Case& c : cases) {
        device::DecodeResult got;
        bool called = false;
        auto req = device.decoder().load({c.path, "photo"}, [&](const device::DecodeResult& r) {
            got = r;
            called = true;
        });
        ASSERT_TRUE(pumpUntil(queue, [&] { return called; })) << c.path;
        ASSERT_TRUE(got.ok()) << got.error;
        EXPECT_EQ(got.info, c.info) << c.path;
    }
}

TEST_F(Decoder, AFileThatIsNoImageIsAnErrorNamingIt) {
    const char* files[] = {"corrupt/empty.jpg", "corrupt/text_renamed.jpg", "corrupt/bomb_jpeg_sof_65500x65500.jpg"};
    for (const char* f : files) {
        device::DecodeResult got;
        bool called = false;
        fs::path p = testing::fixtures() / f;
        auto req = device.decoder().load({p.string(), p.filename().string()}, [&](const device::DecodeResult& r) {
            got = r;
            called = true;
        });
        ASSERT_TRUE(pumpUntil(queue, [&] { return called; })) << f;
        EXPECT_FALSE(got.ok()) << f;
        EXPECT_NE(got.error.find(p.filename().string()), std::string::npos) << got.error;
    }
}

// The screen says only its fixed text; the cause goes to the log, on one line naming the file.
TEST_F(Decoder, EveryFailureIsLoggedOnOneLineWithTheFileAndItsCause) {
    fs::path unreadable = dir.path() / "locked.jpg";
    fs::copy_file(testing::fixtures() / "photos/sunset.jpg", unreadable);
    fs::permissions(unreadable, fs::perms::none);
    const bool canLock = ::access(unreadable.c_str(), R_OK) != 0;  // not when run as root
    struct Case {
        fs::path path;
        const char* cause;
    };
    const Case cases[] = {
        {testing::fixtures() / "corrupt/empty.jpg", "the file is empty"},
        {testing::fixtures() / "corrupt/sunset_trunc_50pct.jpg", "ends early"},
        {testing::fixtures() / "corrupt/bomb_jpeg_sof_65500x65500.jpg", "too large"},
        {testing::fixtures() / "corrupt", "is a folder"},
        {dir.path() / "gone.jpg", "No such file"},
        {unreadable, canLock ? "Permission denied" : nullptr},
    };
    for (const Case& c : cases) {
        if (!c.cause) continue;
        SCOPED_TRACE(c.path.string());
        device::DecodeResult got;
        bool called = false;
        ::testing::internal::CaptureStderr();
        auto req = device.decoder().load({c.path.string(), c.path.filename().string()}, [&](const device::DecodeResult& r) {
            got = r;
            called = true;
        });
        bool arrived = pumpUntil(queue, [&] { return called; });
        std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(arrived);
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(log, "tinta: photo not loaded: " + got.error + " (" + c.path.string() + ")\n");
        EXPECT_NE(got.error.find(c.cause), std::string::npos) << got.error;
    }
    // A decode that works logs nothing.
    bool called = false;
    ::testing::internal::CaptureStderr();
    auto req = device.decoder().load({(testing::fixtures() / "photos/chelsea.png").string(), "chelsea.png"},
                                     [&](const device::DecodeResult&) { called = true; });
    bool arrived = pumpUntil(queue, [&] { return called; });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(arrived);
}

TEST_F(Decoder, ADroppedRequestDeliversNothing) {
    std::string path = (testing::fixtures() / "photos/after-the-rain.jpg").string();
    int calls = 0;
    // Dropped at once: the work may or may not start; the completion never comes.
    {
        auto req = device.decoder().load({path, "a"}, [&](const device::DecodeResult&) { ++calls; });
    }
    settle(queue);
    EXPECT_EQ(calls, 0);
    // Dropped after the worker has finished and posted, before the app thread drains: the check
    // must be made on the app thread, not only by the worker.
    auto req = device.decoder().load({path, "b"}, [&](const device::DecodeResult&) { ++calls; });
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (queue.empty() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(queue.empty());
    req.reset();
    settle(queue);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(overlay.busy());  // the spinner does not wait for completions nobody wants
}

// Every photo held counts against one budget: a pick beyond what is left is an error naming
// the file (the screen shows its error text) instead of more memory, a reduced pick may still
// fit, and letting a photo go gives its share back.
TEST_F(Decoder, PhotosBeyondTheBudgetAreAnErrorUntilOneIsLetGo) {
    const std::string path = (testing::fixtures() / "photos/sunset.jpg").string();  // 1024x1024
    const int64_t onePhoto = PhotoBudget::cost(*PixelBuffer::create(1024, 1024));
    FileDecoder decoder(overlay, queue, pool, onePhoto + onePhoto / 2);
    auto loadNow = [&](std::optional<device::DecodeSize> atMost = std::nullopt) {
        device::DecodeResult got;
        bool called = false;
        auto req = decoder.load({path, "sunset.jpg"}, [&](const device::DecodeResult& r) { got = r, called = true; },
                                atMost);
        EXPECT_TRUE(pumpUntil(queue, [&] { return called; }));
        return got;
    };
    device::DecodeResult first = loadNow();
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_EQ(decoder.budget().used(), onePhoto);

    device::DecodeResult second = loadNow();
    EXPECT_FALSE(second.ok());
    EXPECT_NE(second.error.find("sunset.jpg"), std::string::npos) << second.error;
    EXPECT_NE(second.error.find("memory left for photos"), std::string::npos) << second.error;

    device::DecodeResult small = loadNow(device::DecodeSize{256, 256});
    ASSERT_TRUE(small.ok()) << small.error;
    EXPECT_EQ(small.image->width(), 256);

    first = {};
    small = {};
    EXPECT_EQ(decoder.budget().used(), 0);
    EXPECT_TRUE(loadNow().ok());
}

struct GalleryFixture : DeviceFixture {
    // Fixed wall clock: every save of this test falls in the same second.
    FolderGallery gallery{dir.path(), overlay, queue, pool, [] { return std::time_t(1'800'000'000); }};

    device::AddResult add(PixelBufferPtr image, std::optional<device::PhotoInfo> source = std::nullopt) {
        device::AddResult got;
        bool called = false;
        auto req = gallery.add(
            std::move(image),
            [&](const device::AddResult& r) {
                got = r;
                called = true;
            },
            std::move(source));
        EXPECT_TRUE(pumpUntil(queue, [&] { return called; }));
        return got;
    }
};

using Gallery = GalleryFixture;

TEST_F(Gallery, AddsANewJpegUnderTheTintaFolder) {
    auto image = PixelBuffer::filled(300, 200, argb(255, 200, 40, 90));
    auto first = add(image);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_TRUE(first.error.empty());
    EXPECT_EQ(fs::path(first.path).parent_path(), dir.path() / "Tinta");
    // Tinta_YYYYMMDD_HHMMSS.jpg, digits where the shape has '#'.
    const std::string shape = "Tinta_########_######.jpg", name = fs::path(first.path).filename().string();
    bool named = name.size() == shape.size();
    for (size_t i = 0; named && i < name.size(); ++i)
        named = shape[i] == '#' ? std::isdigit(static_cast<unsigned char>(name[i])) != 0 : name[i] == shape[i];
    EXPECT_TRUE(named) << first.path;
    auto decoded = codecs::decodeImageFile(first.path);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded.value()->width(), 300);
    EXPECT_EQ(decoded.value()->height(), 200);
    uint32_t p = decoded.value()->pixel(150, 100);
    EXPECT_NEAR(int(redOf(p)), 200, 3);
    EXPECT_NEAR(int(greenOf(p)), 40, 3);
    EXPECT_NEAR(int(blueOf(p)), 90, 3);

    // A second save in the same second keeps the first.
    auto second = add(image);
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_NE(second.path, first.path);
    EXPECT_TRUE(fs::exists(first.path));
    EXPECT_TRUE(fs::exists(second.path));
}

// The file on disk says what made it and when (the gallery's clock, as local time) and, for a
// changed photo, that photo's date taken and camera; a gallery reading it finds them.
TEST_F(Gallery, TheSavedFileCarriesItsExif) {
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* label;
        std::optional<device::PhotoInfo> source;
        std::optional<std::string> taken, make, model;
    };
    const Case cases[] = {
        {"one photo changed", device::PhotoInfo{"2021:07:04 18:30:05", "Fixture Optics", "FX-100 GPS"},
         "2021:07:04 18:30:05", "Fixture Optics", "FX-100 GPS"},
        {"a photo without EXIF", device::PhotoInfo{}, std::nullopt, std::nullopt, std::nullopt},
        {"not one photo", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        auto saved = add(PixelBuffer::filled(40, 30, argb(255, 10, 120, 200)), c.source);
        ASSERT_TRUE(saved.ok) << c.label << ": " << saved.error;
        std::ifstream in(saved.path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        tinta::testing::ExifReadBack exif(bytes);
        EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_SOFTWARE), "Tinta") << c.label;
        EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_DATE_TIME), "2027:01:15 08:00:00") << c.label;
        EXPECT_EQ(exif.number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1u) << c.label;
        EXPECT_EQ(exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 40u) << c.label;
        EXPECT_EQ(exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 30u) << c.label;
        EXPECT_EQ(exif.text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), c.taken) << c.label;
        EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_MAKE), c.make) << c.label;
        EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_MODEL), c.model) << c.label;
        auto decoded = codecs::decodeImage(bytes, c.label);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(decoded.value()->width(), 40);
    }
}

TEST_F(Gallery, ManySavesInFlightAllSurvive) {
    auto image = PixelBuffer::filled(64, 64, argb(255, 10, 20, 30));
    std::vector<device::RequestPtr> reqs;
    std::vector<device::AddResult> results;
    for (int i = 0; i < 12; ++i)
        reqs.push_back(gallery.add(image, [&](const device::AddResult& r) { results.push_back(r); }));
    ASSERT_TRUE(pumpUntil(queue, [&] { return results.size() == 12; }));
    std::set<std::string> paths;
    for (auto& r : results) {
        ASSERT_TRUE(r.ok) << r.error;
        paths.insert(r.path);
    }
    EXPECT_EQ(paths.size(), 12u);
    size_t files = 0;
    for (auto& e : fs::directory_iterator(dir.path() / "Tinta")) files += e.path().extension() == ".jpg";
    EXPECT_EQ(files, 12u);
}

TEST_F(Gallery, AFolderThatCannotTakeTheImageIsAnErrorNeverASuccess) {
    // Tests may run as root, which ignores permission bits: block the folder with a file instead.
    std::ofstream(dir.path() / "Tinta") << "in the way";
    auto r = add(PixelBuffer::filled(32, 32, 0xffffffff));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.path.empty());
    EXPECT_NE(r.error.find((dir.path() / "Tinta").string()), std::string::npos) << r.error;

    FolderGallery proc{"/proc/self", overlay, queue, pool};
    device::AddResult got;
    bool called = false;
    auto req = proc.add(PixelBuffer::filled(8, 8, 0xffffffff), [&](const device::AddResult& res) {
        got = res;
        called = true;
    });
    ASSERT_TRUE(pumpUntil(queue, [&] { return called; }));
    EXPECT_FALSE(got.ok);
    EXPECT_NE(got.error.find("/proc/self/Tinta"), std::string::npos) << got.error;

    auto none = add(nullptr);
    EXPECT_FALSE(none.ok);
    EXPECT_FALSE(none.error.empty());
}

// A save cut short by the file-size limit (SIGXFSZ, unless ignored) fails as an error: the
// process goes on, nothing half-written stays, and the reason is logged on one line.
TEST_F(Gallery, ASaveBeyondTheFileSizeLimitIsAnErrorAndLeavesNothing) {
    // Noise, so that the JPEG is far larger than the limit.
    auto noisy = PixelBuffer::create(256, 256);
    uint32_t seed = 12345;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) noisy->row(y)[x] = 0xff000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ::testing::internal::CaptureStderr();
    auto r = add(noisy);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);

    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.path.empty());
    EXPECT_NE(r.error.find(std::strerror(EFBIG)), std::string::npos) << r.error;
    EXPECT_NE(r.error.find((dir.path() / "Tinta").string()), std::string::npos) << r.error;
    std::set<std::string> left;
    for (auto& e : fs::directory_iterator(dir.path() / "Tinta")) left.insert(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << *left.begin();
    EXPECT_EQ(log, "tinta: image not saved: " + r.error + "\n");

    // And the next save, within the limit again, goes through.
    auto next = add(noisy);
    EXPECT_TRUE(next.ok) << next.error;
}

TEST_F(Gallery, ARefusedSaveIsLoggedOnOneLineAndASuccessIsNot) {
    ::testing::internal::CaptureStderr();
    auto ok = add(PixelBuffer::filled(16, 16, 0xff102030));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(ok.ok) << ok.error;

    // A save folder whose name has a line break in it, blocked by a file.
    fs::path odd = dir.path() / "two\nlines";
    fs::create_directories(odd);
    std::ofstream(odd / "Tinta") << "in the way";
    FolderGallery blocked{odd, overlay, queue, pool};
    device::AddResult got;
    bool called = false;
    ::testing::internal::CaptureStderr();
    auto req = blocked.add(PixelBuffer::filled(8, 8, 0xffffffff), [&](const device::AddResult& res) {
        got = res;
        called = true;
    });
    ASSERT_TRUE(pumpUntil(queue, [&] { return called; }));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error.find('\n'), std::string::npos) << got.error;
    EXPECT_NE(got.error.find("two; lines"), std::string::npos) << got.error;
    EXPECT_EQ(log, "tinta: image not saved: " + got.error + "\n");
}

// A gallery that starts up clears what saves killed before their rename left behind.
TEST_F(Gallery, StartingUpSweepsStalePartsAndKeepsTheRest) {
    fs::path folder = dir.path() / "Tinta";
    fs::create_directories(folder);
    std::string tmp = (folder / ".Tinta_20261223_143012-XXXXXX.part").string();
    int fd = ::mkostemps(tmp.data(), 5, O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::ofstream(folder / "Tinta_20261223_143012.jpg") << "a saved picture";
    std::ofstream(dir.path() / ".Tinta_20261223_143012-abcdef.part") << "not in the save folder";
    ASSERT_TRUE(fs::exists(tmp));
    FolderGallery restarted{dir.path(), overlay, queue, pool};
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_TRUE(fs::exists(folder / "Tinta_20261223_143012.jpg"));
    EXPECT_TRUE(fs::exists(dir.path() / ".Tinta_20261223_143012-abcdef.part"));
}

TEST_F(Gallery, SupportFollowsTheFolder) {
    EXPECT_TRUE(gallery.canPick());
    EXPECT_TRUE(gallery.canAdd());
    FolderGallery missing{dir.path() / "not-there", overlay, queue, pool};
    EXPECT_FALSE(missing.canPick());
    EXPECT_FALSE(missing.canAdd());
    // A pick from it is an error naming the folder, delivered later on the app thread.
    device::PickResult got;
    bool called = false;
    auto req = missing.pick([&](const device::PickResult& r) {
        got = r;
        called = true;
    });
    EXPECT_FALSE(called);
    EXPECT_FALSE(overlay.picker().isOpen());
    ::testing::internal::CaptureStderr();
    bool arrived = pumpUntil(queue, [&] { return called; });
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(got.kind, device::PickResult::Kind::Error);
    EXPECT_NE(got.error.find((dir.path() / "not-there").string()), std::string::npos) << got.error;
    EXPECT_EQ(log, "tinta: no photo picked: " + got.error + "\n") << "and the cause is logged";
}

TEST_F(DeviceFixture, HouseAdsLoadAnInterstitialInAFewSecondsAndShowItOnce) {
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    HouseAds ads(overlay, [&] { return now; });
    ads.setUnitIds("banner-unit", "interstitial-unit");
    EXPECT_EQ(ads.bannerId(), "banner-unit");
    EXPECT_EQ(ads.interstitialId(), "interstitial-unit");
    EXPECT_FALSE(ads.isInterstitialReady());
    ads.showInterstitial();  // nothing loaded: nothing shows
    EXPECT_FALSE(overlay.interstitialShown());

    ads.loadInterstitial();
    now += HouseAds::kLoadTime - std::chrono::milliseconds(1);
    EXPECT_FALSE(ads.isInterstitialReady());
    ads.loadInterstitial();  // asking again while loading does not restart the wait
    now += std::chrono::milliseconds(1);
    EXPECT_TRUE(ads.isInterstitialReady());

    ads.showInterstitial();
    EXPECT_TRUE(overlay.interstitialShown());
    EXPECT_TRUE(overlay.modal());
    EXPECT_FALSE(ads.isInterstitialReady());  // shown once: readiness is used up

    // Its close button closes it.
    Stage& s = overlay.stage();
    Node& close = overlay.interstitialCloseButton();
    Point centre = close.localToGlobal({DeviceOverlay::kCloseSize / 2, DeviceOverlay::kCloseSize / 2});
    EXPECT_GE(centre.x, 720 - DeviceOverlay::kCloseSize - 24);
    EXPECT_LE(centre.y, DeviceOverlay::kCloseSize + 24);
    s.pointerDown(centre);
    s.pointerUp(centre);
    EXPECT_FALSE(overlay.interstitialShown());
}

TEST_F(DeviceFixture, TheBannerSitsAtTheBottomCentreAndStays) {
    EXPECT_FALSE(overlay.bannerShown());
    device.ads().showBanner();
    EXPECT_TRUE(overlay.bannerShown());
    Node& b = overlay.banner();
    Point tl = b.localToGlobal({0, 0});
    Rect r = b.contentBounds();
    Point br = b.localToGlobal({r.right(), r.bottom()});
    EXPECT_NEAR(tl.x, (720 - DeviceOverlay::kBannerW) / 2, 1e-6);
    EXPECT_NEAR(br.y, 1280 - 6, 1e-6);
    EXPECT_NEAR(br.x - tl.x, DeviceOverlay::kBannerW, 1e-6);
    EXPECT_NEAR(br.y - tl.y, DeviceOverlay::kBannerH, 1e-6);
    EXPECT_FALSE(overlay.modal());
}

// The adverts' "Get Pro" buttons open the paid edition's link; a tap anywhere else on the
// advert opens nothing, and the interstitial closes when its button is used.
TEST_F(DeviceFixture, GetProOnTheAdvertsOpensTheStoreLink) {
    int opened = 0;
    overlay.setAdvertLink([&] { ++opened; });
    Stage& s = overlay.stage();
    auto tap = [&](Point p) {
        s.pointerDown(p);
        s.pointerUp(p);
    };
    device.ads().showBanner();
    Node& b = overlay.banner();
    tap(b.localToGlobal({40, 50}));  // the banner's mark, not its button
    EXPECT_EQ(opened, 0);
    tap(b.localToGlobal({551, 50}));
    EXPECT_EQ(opened, 1);

    overlay.showInterstitial();
    tap({360, 600});
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(overlay.interstitialShown());
    tap({360, 1114});
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(overlay.interstitialShown());
}

struct RouterFixture : DeviceFixture {
    Stage app;
    InputRouter router{app, overlay};
    int appKeys = 0, appPresses = 0, appReleases = 0;
    bool suppressBack = false;
    std::vector<Connection> conns;
    RouterFixture() {
        conns.push_back(app.root().on(EventType::KeyDown, [this](Event& e) {
            ++appKeys;
            if (suppressBack && e.key == Key::Back) e.preventDefault();
        }));
        conns.push_back(app.root().on(EventType::Press, [this](Event&) { ++appPresses; }));
        conns.push_back(app.root().on(EventType::Release, [this](Event&) { ++appReleases; }));
    }
};

using Router = RouterFixture;

TEST_F(Router, TheBackKeyEndsTheAppUnlessTheAppSuppressesIt) {
    EXPECT_EQ(router.key(Key::Back), InputRouter::KeyOutcome::Quit);
    EXPECT_EQ(appKeys, 1);
    suppressBack = true;
    EXPECT_EQ(router.key(Key::Back), InputRouter::KeyOutcome::Handled);
    // Menu and search have no default that ends anything.
    suppressBack = false;
    EXPECT_EQ(router.key(Key::Menu), InputRouter::KeyOutcome::Handled);
    EXPECT_EQ(router.key(Key::Search), InputRouter::KeyOutcome::Handled);
    EXPECT_EQ(appKeys, 4);
}

TEST_F(Router, TheBackKeyClosesTheInterstitialFirst) {
    overlay.showInterstitial();
    EXPECT_EQ(router.key(Key::Back), InputRouter::KeyOutcome::Handled);
    EXPECT_FALSE(overlay.interstitialShown());
    EXPECT_EQ(appKeys, 0);
    // Presses while it is up never reach the app.
    overlay.showInterstitial();
    router.pointerDown({360, 640});
    router.pointerUp({360, 640});
    EXPECT_EQ(appPresses, 0);
    overlay.closeInterstitial();
    router.pointerDown({360, 640});
    router.pointerUp({360, 640});
    EXPECT_EQ(appPresses, 1);
}

TEST_F(Router, APressKeepsItsReceiverUntilTheRelease) {
    device.ads().showBanner();
    // On the banner: the overlay takes it, the app hears nothing.
    router.pointerDown({360, 1220});
    router.pointerUp({360, 300});
    EXPECT_EQ(appPresses, 0);
    EXPECT_EQ(appReleases, 0);
    // Pressed on the app and released over the banner: the app gets its release.
    router.pointerDown({360, 300});
    router.pointerMove({360, 1220});
    router.pointerUp({360, 1220});
    EXPECT_EQ(appPresses, 1);
    EXPECT_EQ(appReleases, 1);
}

}  // namespace
}  // namespace tinta::desktop

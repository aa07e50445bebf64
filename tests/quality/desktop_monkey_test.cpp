// SPDX-License-Identifier: GPL-3.0-or-later
// The real app on the real desktop device, under random input: SDL's offscreen window, the
// folder gallery on a temporary folder holding photos of every format the decoder reads (and a
// few it must refuse), real decodes on the workers and real saves into the folder's Tinta/.
// Touches, drags, two-finger pinches and turns, the back key and files dropped on the window
// go in as SDL events. After every event the app must be on the menu or one of its screens;
// at the end every saved file must be a whole JPEG and no temporary file may be left.
// Under the sanitizers any report ends the run. TINTA_DESKTOP_MONKEY_EVENTS sets the length,
// TINTA_DESKTOP_MONKEY_SEED the seed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/node.h"
#include "platform/desktop/codecs/decode.h"
#include "platform/sdl/host.h"
#include "shell/app.h"
#include "tests/fixtures.h"

namespace tinta::testing {
namespace {

namespace fs = std::filesystem;

long long envNumber(const char* name, long long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 0);
    return end && *end == '\0' ? n : fallback;
}

// One of each format and kind the decoder meets, and files it must refuse.
const char* const kGalleryFiles[] = {
    "photos/sunset.jpg",                         // baseline JPEG
    "jpeg/snake-progressive.jpg",                // progressive JPEG
    "jpeg/video-001.cmyk.jpeg",                  // CMYK JPEG
    "jpeg/snake-grayscale.jpg",                  // grey JPEG
    "photos/chelsea.png",                        // 8-bit PNG
    "png/DJI-FC6310-16bit_709_v4_krita.png",     // 16-bit PNG
    "png/chelsea_adam7.png",                     // interlaced PNG
    "webp/yellow_rose.lossy-with-alpha.webp",    // WebP with alpha
    "heic/sunset_q50.heic",                      // HEIC
    "heic/sunset_q50.avif",                      // AVIF
    "exif/exif8_portrait_made.jpg",              // turned by its EXIF orientation
    "corrupt/empty.jpg",                         // empty
    "corrupt/sunset_trunc_50pct.jpg",            // truncated
    "corrupt/text_renamed.jpg",                  // no image at all
    "corrupt/bomb_png_claims_100000x100000.png", // too large
};
const char* const kScreens[] = {"menu", "ajustemanual", "coloreffect", "specialEffect", "magazine", "artistic", "frames"};
// The buttons a user aims at most: the screens' search and save, the frames screen's first
// templates and its slots' search buttons.
const char* const kNamedButtons[] = {"btnSearch", "btnSearch2B", "btnSearch3", "btnSave", "btnSave2B", "btnSave3",
                                     "marco1",    "marco3",      "marco17",    "salvo",   "salvo3",    "salvo33"};

size_t countBitmaps(const Node& root) {
    size_t n = root.kind() == Node::Kind::Bitmap ? 1 : 0;
    for (const auto& c : root.children()) n += countBitmaps(*c);
    return n;
}

class DesktopMonkey {
public:
    DesktopMonkey(unsigned long long seed, fs::path gallery) : rng_(seed), gallery_(std::move(gallery)) {}
    ~DesktopMonkey() { stop(); }

    bool start(std::string& why) {
        stop();
        stepOk_ = true;
        sdl::Host::Options options;
        options.assetDir = assetDir();
        options.galleryFolder = gallery_;
        auto host = sdl::Host::create(std::move(options));
        if (!host) {
            why = host.error().message;
            return false;
        }
        host_ = std::move(host.value());
        auto app = app::App::create(host_->device(), host_->stage(), assetDir());
        if (!app) {
            why = app.error().message;
            return false;
        }
        app_ = std::move(app.value());
        steps(3);
        return true;
    }
    void stop() {
        app_.reset();  // the app goes before the device it uses
        host_.reset();
    }

    // One random event and a few turns of the loop; false with `why` when the app broke.
    bool step(std::string& why) {
        const std::string before = app_->screen();
        const size_t photosBefore = countBitmaps(host_->stage().root());
        act();
        if (!running()) {
            // Only the menu's exit button ends the app, with code 0 (a random point may hit it);
            // the run goes on in a new app.
            if (before != "menu" || host_->exitCode() != 0) {
                why = "the app ended (exit code " + std::to_string(host_->exitCode()) + ") on \"" + before +
                      "\" after: " + last_;
                return false;
            }
            ++restarts_;
            return start(why);
        }
        const std::string now = app_->screen();
        if (std::find(std::begin(kScreens), std::end(kScreens), now) == std::end(kScreens)) {
            why = "the app shows \"" + now + "\", no screen of its own, after: " + last_;
            return false;
        }
        if (now != before) ++visits_;
        else if (countBitmaps(host_->stage().root()) > photosBefore) ++loads_;
        return true;
    }

    // Lets the decodes and saves in flight finish.
    void settle() {
        for (int i = 0; i < 600 && (host_->overlay().busy() || host_->hasWork()); ++i) host_->step(5);
        steps(5);
    }

    long visits() const { return visits_; }
    long loads() const { return loads_; }
    long restarts() const { return restarts_; }

private:
    static std::string assetDir() {
        const char* a = std::getenv("TINTA_ASSETS");
        return a ? a : "assets";
    }
    bool running() const { return host_->exitCode() == 0 && stepOk_; }
    void steps(int n) {
        for (int i = 0; i < n && stepOk_; ++i) stepOk_ = host_->step(1);
    }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    bool chance(double p) { return uniform(0, 1) < p; }
    template <class T>
    T oneOf(const std::vector<T>& v) {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
    }

    static Point centreOf(const Node& n) {
        Rect b = n.contentBounds();
        return n.localToGlobal({b.x + b.w / 2, b.y + b.h / 2});
    }
    // Whether a touch at the node's centre reaches it on its stage.
    static bool reachable(const Stage& stage, const Node& n, Point& at) {
        at = centreOf(n);
        Node* hit = stage.hitTest(at);
        return hit && n.contains(hit);
    }

    // Stage units to the normalised window point of a finger.
    std::pair<float, float> toFinger(Point p) const {
        Point px = host_->view().toPixels(p);
        return {float(px.x / std::max(1, host_->pixelWidth())), float(px.y / std::max(1, host_->pixelHeight()))};
    }
    void finger(uint32_t type, SDL_FingerID id, Point p) {
        auto [x, y] = toFinger(p);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void tap(Point p) {
        finger(SDL_FINGERDOWN, 1, p);
        finger(SDL_FINGERUP, 1, p);
        steps(2);
    }

    // A node of the app's that answers a touch now: a named button half of the time.
    bool someControl(Point& at) {
        Stage& stage = host_->stage();
        if (chance(0.5)) {
            const char* name = kNamedButtons[std::uniform_int_distribution<size_t>(0, std::size(kNamedButtons) - 1)(rng_)];
            if (Node* n = stage.root().find(name); n && reachable(stage, *n, at)) {
                last_ = std::string("tap ") + name;
                return true;
            }
        }
        std::vector<Node*> all;
        std::vector<Node*> todo = {&stage.root()};
        while (!todo.empty()) {
            Node* n = todo.back();
            todo.pop_back();
            if (!n->visible() || n->isMask() || !n->mouseEnabled()) continue;
            if (n->hasListeners(EventType::Tap) || n->hasListeners(EventType::Press)) all.push_back(n);
            if (n->mouseChildren())
                for (const auto& k : n->children()) todo.push_back(k.get());
        }
        for (int tries = 0; tries < 6 && !all.empty(); ++tries) {
            Node* n = oneOf(all);
            if (n->name() == "btnExit") continue;  // ending the app ends the run
            if (n->name().rfind("b_retorno", 0) == 0 && !chance(0.15)) continue;  // go deep
            if (!reachable(stage, *n, at)) continue;
            last_ = "tap " + n->name();
            return true;
        }
        return false;
    }

    Point somePoint() { return {uniform(0, 720), uniform(0, 1280)}; }

    void act() {
        desktop::DeviceOverlay& overlay = host_->overlay();
        desktop::Picker& picker = overlay.picker();
        const double r = uniform(0, 100);
        Point at;
        if (overlay.interstitialShown() && r < 60) {
            reachable(overlay.stage(), overlay.interstitialCloseButton(), at);
            last_ = "close the advert";
            tap(at);
        } else if (picker.isOpen() && r < 75) {
            // Mostly a photo; the picker's grid shows the newest first, all of them on one screen.
            std::vector<Node*> cells;
            for (size_t i = 0; i < picker.itemCount(); ++i)
                if (Node* c = picker.cell(i); c && c->visible()) cells.push_back(c);
            if (cells.empty() || r > 70) {
                steps(2);
                last_ = "wait for the picker";
                return;
            }
            Node* c = oneOf(cells);
            at = centreOf(*c);
            last_ = "pick a cell";
            tap(at);
        } else if (r < 50) {
            if (!someControl(at)) at = somePoint(), last_ = "tap a point";
            tap(at);
        } else if (r < 58) {
            at = somePoint();
            last_ = "tap a point";
            tap(at);
        } else if (r < 68) {
            // A drag from a control or a point, in a few moves.
            if (!someControl(at)) at = somePoint();
            last_ = "drag from " + last_;
            finger(SDL_FINGERDOWN, 1, at);
            for (int i = 0; i < 5; ++i) {
                at = {at.x + uniform(-80, 80), at.y + uniform(-60, 60)};
                finger(SDL_FINGERMOTION, 1, at);
                steps(1);
            }
            finger(SDL_FINGERUP, 1, at);
            steps(2);
        } else if (r < 76) {
            // Two fingers: a pinch, a turn or both.
            Point c = chance(0.6) && someControl(at) ? at : somePoint();
            double d = uniform(40, 200), k = std::exp(uniform(-0.8, 0.8)), turn = uniform(-1.5, 1.5);
            Point a{c.x - d, c.y}, b{c.x + d, c.y};
            last_ = "two fingers";
            finger(SDL_FINGERDOWN, 1, a);
            finger(SDL_FINGERDOWN, 2, b);
            steps(1);
            for (int i = 1; i <= 4; ++i) {
                double s = d * (1 + (k - 1) * i / 4), t = turn * i / 4;
                finger(SDL_FINGERMOTION, 1, {c.x - s * std::cos(t), c.y - s * std::sin(t)});
                finger(SDL_FINGERMOTION, 2, {c.x + s * std::cos(t), c.y + s * std::sin(t)});
                steps(1);
            }
            finger(SDL_FINGERUP, 2, b);
            finger(SDL_FINGERUP, 1, a);
            steps(2);
        } else if (r < 79) {
            // The back key: closes the picker or the advert, else goes back to the menu.
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&e);
            last_ = "back key";
            steps(2);
        } else if (r < 82) {
            // A file dropped on the window while the picker is up: any file of the gallery, a
            // folder, or one that has gone.
            std::vector<fs::path> paths = {gallery_ / "folder.jpg", gallery_ / "gone.jpg"};
            for (const auto& f : fs::directory_iterator(gallery_)) paths.push_back(f.path());
            fs::path p = oneOf(paths);
            SDL_Event e{};
            e.type = SDL_DROPFILE;
            e.drop.file = SDL_strdup(p.c_str());
            SDL_PushEvent(&e);
            last_ = "drop " + p.filename().string();
            steps(2);
        } else {
            // Time passes: decodes, saves and thumbnails arrive.
            last_ = "wait";
            steps(int(uniform(2, 20)));
        }
    }

    std::mt19937_64 rng_;
    fs::path gallery_;
    std::unique_ptr<sdl::Host> host_;
    std::unique_ptr<app::App> app_;
    bool stepOk_ = true;
    std::string last_;
    long visits_ = 0, loads_ = 0, restarts_ = 0;
};

struct TempGallery {
    TempGallery() {
        std::string t = (fs::temp_directory_path() / "tinta-monkey-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempGallery() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

TEST(DesktopMonkey, TheRealAppOnTheRealDeviceSurvivesRandomUseOfEveryFormat) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);  // unless another is asked for (x11 under Xvfb)
    const auto seed = (unsigned long long)envNumber("TINTA_DESKTOP_MONKEY_SEED", (long long)std::random_device{}());
    const long events = long(envNumber("TINTA_DESKTOP_MONKEY_EVENTS", 1000));
    std::printf("desktop monkey: seed %llu, %ld events (TINTA_DESKTOP_MONKEY_SEED=%llu replays its input)\n", seed,
                events, seed);
    RecordProperty("seed", std::to_string(seed));

    TempGallery gallery;
    for (size_t i = 0; i < std::size(kGalleryFiles); ++i) {
        fs::path from = fixture(kGalleryFiles[i]);
        ASSERT_TRUE(fs::exists(from)) << from;
        // Names of their own: two fixtures share a base name.
        fs::copy_file(from, gallery.path / (std::to_string(i) + "_" + from.filename().string()));
    }
    fs::create_directory(gallery.path / "folder.jpg");  // a folder that looks like a photo

    DesktopMonkey monkey(seed, gallery.path);
    std::string why;
    if (!monkey.start(why)) GTEST_SKIP() << "no offscreen window: " << why;
    for (long i = 0; i < events; ++i)
        ASSERT_TRUE(monkey.step(why)) << "seed " << seed << ", event " << i << ": " << why;
    monkey.settle();
    monkey.stop();

    // Every save is a whole JPEG of its own, and no temporary file is left behind.
    int saved = 0;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(gallery.path / "Tinta", ec)) {
        SCOPED_TRACE(f.path().string());
        EXPECT_EQ(f.path().extension(), ".jpg");
        auto decoded = codecs::decodeImageFile(f.path().string());
        EXPECT_TRUE(decoded) << (decoded ? "" : decoded.error().message);
        ++saved;
    }
    std::printf("desktop monkey: %ld screen entries, %ld photos placed, %d images saved, %ld restarts after exit\n",
                monkey.visits(), monkey.loads(), saved, monkey.restarts());
    // A run that decoded and saved nothing tested nothing of the device.
    EXPECT_GT(monkey.loads(), 0);
    EXPECT_GT(saved, 0);
}

}  // namespace
}  // namespace tinta::testing

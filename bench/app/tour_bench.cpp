// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted tour of each of the six screens with a 12 MP photo, in the host's frame path
// (bench/app/frame_rig.h): every strip flicked end to end and back, every item tapped in order
// (brought into view first by a slow drag of its strip), the photo pinched and turned, the
// sliders dragged end to end. Each turn of the loop that had input or drew something is one
// frame, timed whole: the input, the art the workers finished, the tick, the draw of what
// changed and its upload. No frame waits for art: while some is on its way the loop keeps the
// display's pace (a frame every 16.7 ms), as the host does, which leaves the workers the time
// between frames (on the same core when the run is pinned to one).
//
// Beside it, each screen's strip flicked end to end and back just after the photo arrives,
// with none of its art made: the thumbnails' art is rasterised in the background while the
// strip moves, and the frames show what is ready.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "bench/app/bench_photo.h"
#include "bench/app/frame_rig.h"
#include "collage/collage_slot.h"
#include "collage/frame_pretop.h"
#include "collage/frames_principal.h"
#include "common/app_context.h"
#include "screens/color_effects.h"
#include "screens/fx_screen.h"
#include "screens/look_screens.h"
#include "screens/manual_adjust.h"
#include "shell/app_root.h"

namespace {

using namespace tinta;
using Clock = std::chrono::steady_clock;

constexpr auto kDisplayFrame = std::chrono::microseconds(16667);

struct Tour : bench::FrameRig {
    std::vector<double> ms;  // every frame's time
    std::string error;       // the first step that could not be done
    // With TINTA_TOUR_TRACE set, every frame over 8 ms is printed with the step it was in and
    // the app thread's processor time in it (when far less, the core went to another thread).
    const bool trace = std::getenv("TINTA_TOUR_TRACE") != nullptr;
    std::string doing;
    Clock::time_point lastStart = Clock::now();
    double cpuStart = 0;

    static double cpuMs() {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
    void begin() {
        lastStart = Clock::now();
        if (trace) cpuStart = cpuMs();
    }
    void record() {
        const double t = std::chrono::duration<double, std::milli>(Clock::now() - lastStart).count();
        ms.push_back(t);
        if (trace && t > 8) std::fprintf(stderr, "%7.2f ms (%.2f ms on this thread)  %s\n", t, cpuMs() - cpuStart, doing.c_str());
    }

    bool fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    Node* need(std::string_view path) {
        Node* n = h.find(path);
        if (!n) fail("no node \"" + std::string(path) + "\"");
        return n;
    }

    // While art is on its way the next frame starts a display frame after the last.
    void pace() {
        if (art.outstanding() > 0) std::this_thread::sleep_until(lastStart + kDisplayFrame);
    }
    // One turn of the host's loop with `input` delivered first; timed when it did anything.
    template <class F>
    bool step(F&& input) {
        pace();
        begin();
        input();
        const bool drew = frameStep();
        record();
        return drew;
    }
    bool step() {
        pace();
        begin();
        const bool drew = frameStep();
        if (drew) record();
        return drew;
    }
    // Frames until three in a row draw nothing, and, with `forArt`, no art is on its way.
    void settle(bool forArt = true) {
        for (int i = 0, quiet = 0; i < 1200 && quiet < 3; ++i)
            quiet = step() || (forArt && art.outstanding() > 0) ? 0 : quiet + 1;
    }

    // The point where a press lands on the strip inside its mask (not in a gap).
    Point onStrip(Node& mask, Node& strip, bool vertical) {
        Point p = h.centreOf(mask);
        for (int i = 0; i < 40 && !strip.contains(h.stage().hitTest(p)); ++i) (vertical ? p.y : p.x) += 5;
        return p;
    }
    // A quick throw along the strip, one move a frame, let go off the strip.
    void flick(Node& mask, Node& strip, bool vertical, double d, bool forArt) {
        const Point p = onStrip(mask, strip, vertical);
        step([&] { h.pressAt(p); });
        for (int i = 1; i <= 6; ++i)
            step([&] { h.moveTo(vertical ? Point{p.x, p.y + d * i / 6} : Point{p.x + d * i / 6, p.y}); });
        const Point off = vertical ? Point{p.x + 300, p.y + d} : Point{p.x + d, p.y - 300};
        step([&] {
            h.moveTo(off);
            h.releaseAt(off);
        });
        settle(forArt);
    }
    // Flicked to its far end until it moves no more, then back to its start.
    void flickEndToEnd(const char* maskPath, const char* stripPath, bool vertical, bool forArt) {
        Node* mask = need(maskPath);
        Node* strip = need(stripPath);
        if (!mask || !strip) return;
        auto position = [&] { return vertical ? strip->y() : strip->x(); };
        for (double dir : {-1.0, 1.0}) {
            for (int i = 0; i < 100; ++i) {
                const double before = position();
                doing = std::string("flick ") + stripPath;
                flick(*mask, *strip, vertical, dir * 300, forArt);
                if (std::abs(position() - before) < 1) break;
            }
        }
    }
    // A slow drag of the strip by `d` stage units, held still before the release so it does
    // not glide.
    void slowDrag(Node& mask, Node& strip, bool vertical, double d) {
        const Point p = onStrip(mask, strip, vertical);
        step([&] { h.pressAt(p); });
        const int steps = std::max(1, int(std::ceil(std::abs(d) / 24)));
        Point at = p;
        for (int i = 1; i <= steps; ++i) {
            at = vertical ? Point{p.x, p.y + d * i / steps} : Point{p.x + d * i / steps, p.y};
            step([&] { h.moveTo(at); });
        }
        for (int i = 0; i < 4; ++i) step([&] { h.moveTo(at); });
        step([&] { h.releaseAt(at); });
        settle();
    }
    // The item's centre made to lie well inside the mask by dragging the strip, then tapped
    // (press and release in frames of their own) and the frames after it until all is drawn.
    bool tapInStrip(const char* maskPath, const char* stripPath, bool vertical, Node& item) {
        Node* mask = need(maskPath);
        Node* strip = need(stripPath);
        if (!mask || !strip) return false;
        for (int attempt = 0; attempt < 4; ++attempt) {
            const Rect mb = mask->contentBounds();
            const Point m0 = mask->localToGlobal({mb.x, mb.y}), m1 = mask->localToGlobal({mb.x + mb.w, mb.y + mb.h});
            const Rect ib = item.contentBounds();
            const Point i0 = item.localToGlobal({ib.x, ib.y}), i1 = item.localToGlobal({ib.x + ib.w, ib.y + ib.h});
            const double lo = vertical ? m0.y : m0.x, hi = vertical ? m1.y : m1.x;
            const double a = vertical ? i0.y : i0.x, b = vertical ? i1.y : i1.x;
            if (a >= lo - 0.5 && b <= hi + 0.5) break;
            // The item to the viewport's leading edge, so the next ones are in view too.
            doing = "drag to " + item.name();
            slowDrag(*mask, *strip, vertical, lo + 8 - a);
        }
        return tap(item);
    }
    bool tap(Node& item) {
        doing = "tap " + item.name();
        const Point p = h.centreOf(item);
        if (!item.contains(h.stage().hitTest(p))) return fail("\"" + item.name() + "\" is not hit at its centre");
        step([&] { h.pressAt(p); });
        step([&] { h.releaseAt(p); });
        settle();
        return true;
    }
    bool tap(std::string_view path) {
        Node* n = need(path);
        return n && tap(*n);
    }
    // Pinched in and out, then turned one way and back, one gesture event a frame; as on a
    // touch screen, the first finger's press comes first and its release last.
    void pinchAndTurn(Point at) {
        doing = "pinch";
        step([&] {
            h.pressAt(at);
            h.stage().zoomGesture(at, 1, 1, GesturePhase::Begin);
        });
        for (int i = 0; i < 40; ++i) {
            const double f = i < 20 ? 1.03 : 1 / 1.03;
            step([&] { h.stage().zoomGesture(at, f, f, GesturePhase::Update); });
        }
        step([&] {
            h.stage().zoomGesture(at, 1, 1, GesturePhase::End);
            h.releaseAt(at);
        });
        settle();
        doing = "turn";
        step([&] {
            h.pressAt(at);
            h.stage().rotateGesture(at, 0, GesturePhase::Begin);
        });
        for (int i = 0; i < 40; ++i) step([&] { h.stage().rotateGesture(at, i < 20 ? 3 : -3, GesturePhase::Update); });
        step([&] {
            h.stage().rotateGesture(at, 0, GesturePhase::End);
            h.releaseAt(at);
        });
        settle();
    }
    void rotateButtons() {
        for (const auto& b : app::PhotoGestures::kRotateButtons) tap(b.node);
    }

    // The screen opened from the menu and the photo loaded through its search button (the
    // decode is outside the tour), its first frame drawn.
    bool open(const char* button, const char* search) {
        if (!h.ok()) return fail("the app did not start: " + h.error());
        drawWhole();  // the menu, as the user sees it before the tap
        settleArt();
        if (!h.tap(button)) return fail(h.error());
        h.tick(2);
        drawWhole();
        if (!search) return true;
        h.gallery().queuePick(bench::detailedPhotoJpeg());
        if (!h.tap(search)) return fail(h.error());
        h.tick(3);
        draw();
        return true;
    }
    // Every frame and every piece of art asked for so far done, outside any timing.
    void rest() {
        for (int i = 0; i < 4; ++i) {
            settleArt();
            h.tick(1);
            draw();
        }
        ms.clear();
    }
};

// ---------------------------------------------------------------------------------------------
// The six screens' scripts

template <class S>
S* screenOf(Tour& t) {
    auto* s = dynamic_cast<S*>(t.h.root().screen());
    if (!s) t.fail("the screen is not open");
    return s;
}

bool openManualAdjust(Tour& t) { return t.open("b_adjust", "btnSearch"); }
void tourManualAdjust(Tour& t) {
    auto* s = screenOf<app::ManualAdjust>(t);
    if (!s) return;
    for (int i = 0; i < 4; ++i) {
        app::barraNueva& slider = s->slider(i);
        // The knob dragged to each end of its track and back to the middle.
        const double ends[] = {slider.trackX + slider.boundWidth, slider.trackX, app::ManualAdjust::kCentre};
        Point finger = t.h.centreOf(slider.knob());
        t.step([&] { t.h.pressAt(finger); });
        for (double x : ends) {
            const double to = slider.node().localToGlobal({x, 0}).x - slider.node().localToGlobal({slider.knob().x(), 0}).x;
            const int steps = std::max(1, int(std::ceil(std::abs(to) / 12)));
            const Point from = finger;
            for (int k = 1; k <= steps; ++k) {
                finger = {from.x + to * k / steps, from.y};
                t.step([&] { t.h.moveTo(finger); });
            }
        }
        t.step([&] { t.h.releaseAt(finger); });
        t.settle();
    }
    for (const char* reset : {"b_reset1", "b_reset2", "b_reset3", "b_reset4", "b8"}) t.tap(reset);
}

bool openColorEffects(Tour& t) { return t.open("b_color", "btnSearch2B"); }
void stripColorEffects(Tour& t, bool forArt) { t.flickEndToEnd("mascara2B", "faja2B", false, forArt); }
void tourColorEffects(Tour& t) {
    auto* s = screenOf<app::ColorEffects>(t);
    if (!s) return;
    stripColorEffects(t, true);
    for (int n = 1; n <= s->numThumbnails(); ++n)
        if (!t.tapInStrip("mascara2B", "faja2B", false, s->thumbnail(n))) return;
}

bool openSpecialEffects(Tour& t) { return t.open("b_special", "btnSearch3"); }
void stripSpecialEffects(Tour& t, bool forArt) { t.flickEndToEnd("mascara", "faja2", false, forArt); }
void tourSpecialEffects(Tour& t) {
    auto* s = screenOf<app::SpecialEffects>(t);
    if (!s) return;
    stripSpecialEffects(t, true);
    const Table* table = t.h.context().library.table("specialEffects");
    Node* faja = t.need("faja2");
    if (!table || !faja) return (void)t.fail("no table specialEffects");
    for (size_t r = 0; r < table->size(); ++r) {
        Node& target = app::needIn(*faja, table->text(r, table->column("target")));
        if (!t.tapInStrip("mascara", "faja2", false, target)) return;
    }
    t.pinchAndTurn(t.h.centreOf(s->PRECONTENEDOR()));
    t.rotateButtons();
}

// The magazine and the artistic screen.
template <int Which>
bool openLook(Tour& t) {
    return t.open(Which == 0 ? "b_magazine" : "b_artistic", "btnSearch3");
}
void stripLook(Tour& t, bool forArt) { t.flickEndToEnd("mascara", "faja2", false, forArt); }
void tourLook(Tour& t) {
    auto* s = screenOf<app::LookScreen>(t);
    Node* faja = t.need("faja2");
    if (!s || !faja) return;
    stripLook(t, true);
    for (const app::LookRow& look : s->looks())
        if (!t.tapInStrip("mascara", "faja2", false, app::needIn(*faja, look.thumbnail))) return;
    t.pinchAndTurn(t.h.centreOf(s->precontenedor()));
    t.rotateButtons();
}

constexpr int kNineSlots = 17;  // the 3 x 3 layout

app::framePretop* framesOf(Tour& t) {
    Node* n = t.need("frames");
    app::framePretop* s = n ? n->controllerAs<app::framePretop>() : nullptr;
    if (n && !s) t.fail("the frames screen is not open");
    return s;
}
// The 3 x 3 layout opened and its nine slots filled with the photo (outside the tour), then
// back to the templates.
bool openFrames(Tour& t) {
    if (!t.open("b_frames", nullptr)) return false;
    app::framePretop* s = framesOf(t);
    if (!s) return false;
    s->fmarco(kNineSlots);
    const app::LayoutRun run = s->board().layouts()[kNineSlots - 1];
    for (int n = run.first; n < run.first + run.count; ++n) {
        t.h.gallery().queuePick(bench::detailedPhotoJpeg());
        s->board().slot(n)->onSearch3();
        t.h.tick(3);
        if (!s->board().slot(n)->filled()) return t.fail("slot " + std::to_string(n) + " did not fill");
    }
    t.draw();
    s->fretorno4();
    t.draw();
    return true;
}
void stripFrames(Tour& t, bool forArt) { t.flickEndToEnd("templates/mascara", "templates/faja2", true, forArt); }
void tourFrames(Tour& t) {
    app::framePretop* s = framesOf(t);
    if (!s) return;
    stripFrames(t, true);
    Node& frames = s->node();
    for (const app::NumberedNode& button : s->templateButtons()) {
        if (!t.tapInStrip("templates/mascara", "templates/faja2", true, app::needIn(frames, button.path))) return;
        if (button.number == kNineSlots) {
            // The filled layout: each slot pinched and turned, the backgrounds chosen in turn.
            const app::LayoutRun run = s->board().layouts()[kNineSlots - 1];
            for (int n = run.first; n < run.first + run.count; ++n)
                if (app::CollageSlot* slot = s->board().slot(n)) t.pinchAndTurn(slot->node().localToGlobal({0, 0}));
            Node& board = s->board().node();
            Node& chooser = app::needIn(board, "faja2");
            t.flickEndToEnd("frame480/mascara", "frame480/faja2", false, true);
            for (int k = 1; k <= app::framesPrincipal::kBackgrounds; ++k)
                if (!t.tapInStrip("frame480/mascara", "frame480/faja2", false,
                                  app::needIn(chooser, "fra" + std::to_string(k))))
                    return;
        }
        if (!t.tap("b_retorno4")) return;
    }
}

struct ScreenTour {
    const char* name;
    bool (*open)(Tour&);
    void (*tour)(Tour&);
    void (*strip)(Tour&, bool forArt);  // null for a screen without a strip
};
const ScreenTour kScreens[] = {
    {"manual_adjust", openManualAdjust, tourManualAdjust, nullptr},
    {"colour_effects", openColorEffects, tourColorEffects, stripColorEffects},
    {"special_effects", openSpecialEffects, tourSpecialEffects, stripSpecialEffects},
    {"magazine", openLook<0>, tourLook, stripLook},
    {"artistic", openLook<1>, tourLook, stripLook},
    {"frames", openFrames, tourFrames, stripFrames},
};

void report(benchmark::State& state, Tour& t) {
    if (!t.error.empty()) return state.SkipWithError(t.error.c_str());
    if (t.ms.empty()) return state.SkipWithError("no frames");
    std::vector<double> ms = t.ms;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    state.counters["worst_frame_ms"] = ms.back();
    state.counters["frames"] = double(ms.size());
}

void BM_Tour(benchmark::State& state, const ScreenTour& screen) {
    for (auto _ : state) {
        state.PauseTiming();
        Tour t;
        if (screen.open(t)) t.rest();
        state.ResumeTiming();
        if (t.error.empty()) screen.tour(t);
        state.PauseTiming();
        report(state, t);
        state.ResumeTiming();
    }
}

// The strip flicked end to end and back right after the photo arrived, its art made while it
// moves; the thumbnails' photo copies are drawn once before (that first frame is the load's).
void BM_StripWithArt(benchmark::State& state, const ScreenTour& screen) {
    for (auto _ : state) {
        state.PauseTiming();
        Tour t;
        if (screen.open(t)) t.ms.clear();
        state.ResumeTiming();
        if (t.error.empty()) screen.strip(t, false);
        state.PauseTiming();
        report(state, t);
        state.ResumeTiming();
    }
}

// The worst of the repetitions, beside their median: a tour's worst frame is the worst of all.
double worstOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
    for (const ScreenTour& s : kScreens) {
        benchmark::RegisterBenchmark((std::string("BM_Tour/") + s.name).c_str(),
                                     [&s](benchmark::State& st) { BM_Tour(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ComputeStatistics("max", worstOf);
        if (s.strip)
            benchmark::RegisterBenchmark((std::string("BM_StripWithArt/") + s.name).c_str(),
                                         [&s](benchmark::State& st) { BM_StripWithArt(st, s); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(5)
                ->ComputeStatistics("max", worstOf);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

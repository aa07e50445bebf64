// SPDX-License-Identifier: GPL-3.0-or-later
// The display tree's own costs on a screen the size of the busiest ones: building it from the
// scene definition (and the app's own scene files), an idle tick, a hit test and a clip state change.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/clip.h"
#include "engine/scene/library.h"
#include "engine/stage.h"

namespace tinta {
namespace {

namespace fs = std::filesystem;

// The scene text and the benchmarks share these counts. BM_EffectStateChange steps up to
// kEffectStates, so the clip must be built with that many states.
constexpr int kThumbs = 74, kTemplates = 72, kSlots = 5, kEffectStates = 75;

std::string rect(const std::string& name, double x, double y, double w, double h) {
    // The name goes in unescaped and snprintf cuts off whatever exceeds the buffer, so names must
    // stay short and free of quotes or the scene text stops being valid JSON.
    char buf[200];
    std::snprintf(buf, sizeof buf, R"({"name": "%s", "kind": "rect", "x": %g, "y": %g, "width": %g, "height": %g})",
                  name.c_str(), x, y, w, h);
    return buf;
}

// 74 thumbnails in a masked strip, 72 collage templates of 5 slots and a 75-state effect clip.
std::string screenScene() {
    std::string s = R"({"symbols": {
      "thumb": {"mouseChildren": false, "children": [)" +
                    rect("frame", 0, 0, 180, 140) + R"(,
        {"name": "holder", "x": 10, "y": 10, "children": [
          {"name": "placeholder", "kind": "picture", "art": "art/placeholder.svg", "width": 160}]},
        {"name": "label", "kind": "text", "text": "A1", "y": 110, "width": 180, "height": 30}]},
      "slot": {"children": [)" + rect("back", 0, 0, 200, 200) + R"(,
        {"name": "PRECONTENEDOR", "children": [{"name": "CENTRADO", "children": [{"name": "CONTENEDORL3"}]}]},
        {"name": "btnSearch3", "kind": "rect", "x": 80, "y": 80, "width": 40, "height": 40}]},
      "template": {"children": [)" + rect("bg", 0, 0, 480, 480);
    // Slots a1 to a5 sit at x 60 to 300 in steps of 60. Each is 200 wide, so neighbours overlap.
    for (int k = 1; k <= kSlots; ++k)
        s += R"(, {"name": "a)" + std::to_string(k) + R"(", "symbol": "slot", "x": )" + std::to_string(k * 60) + "}";
    s += R"(]},
      "effects": {"kind": "clip", "pool": {
        "CENTRADO": {"children": [{"name": "CONTENEDORL3"}]})";
    // Numbering starts at 2 because state 1 holds CENTRADO alone. State 2 lists fx2 and CENTRADO,
    // and so on to fx75, so CENTRADO is in every state and only the fx child differs.
    for (int st = 2; st <= kEffectStates; ++st)
        s += R"(, "fx)" + std::to_string(st) + R"(": {"children": [)" + rect("art", 0, 0, 1024, 768) + "," +
             rect("over", 100, 100, 300, 300) + "]}";
    s += R"(}, "states": [{"children": ["CENTRADO"]})";
    for (int st = 2; st <= kEffectStates; ++st) s += R"(, {"children": ["fx)" + std::to_string(st) + R"(", "CENTRADO"]})";
    s += R"(]},
      "screen": {"children": [)" + rect("background", 0, 0, 720, 1280) + "," + rect("mascara", 0, 1000, 720, 150) +
         R"(, {"name": "faja2", "y": 1000, "mask": "mascara", "children": [)";
    // The first item takes no leading comma. A thumbnail is 180 wide on a 190 step, leaving a gap
    // of 10: mini1 is at x 0, mini3 at 380 and mini74 at 13870.
    for (int i = 0; i < kThumbs; ++i)
        s += std::string(i ? "," : "") + R"({"name": "mini)" + std::to_string(i + 1) + R"(", "symbol": "thumb", "x": )" +
             std::to_string(i * 190) + "}";
    s += R"(]}, {"name": "templates", "visible": false, "children": [)";
    for (int i = 0; i < kTemplates; ++i)
        s += std::string(i ? "," : "") + R"({"name": "t)" + std::to_string(i + 1) + R"(", "symbol": "template", "y": )" +
             std::to_string(i * 10) + "}";
    // The slots use this name for a plain node too; here it names the effects clip that
    // BM_EffectStateChange looks up as a Clip.
    s += R"(]}, {"name": "PRECONTENEDOR", "symbol": "effects", "y": 100}]}}})";
    return s;
}

struct Thumb : Controller {
    using Controller::Controller;
    // The handler is empty, so BM_TapThumbnail adds no work of the handler's own to the cost of
    // delivery.
    void setup() override {
        keep(node().on(EventType::Tap, [](Event&) {}));
    }
};

struct World {
    fs::path dir = fs::temp_directory_path() / "tinta_tree_bench";
    SceneLibrary lib;
    World() {
        fs::create_directories(dir / "art");
        // The stream is a temporary, closed at the end of this statement, so the drawing is fully
        // on disk before the scene that refers to it is loaded.
        std::ofstream(dir / "art/placeholder.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><rect width="400" height="300" fill="#456"/></svg>)";
        auto r = lib.loadSceneText(screenScene(), "bench.json", dir.string());
        if (!r) {
            std::fprintf(stderr, "%s\n", r.error().message.c_str());
            std::abort();
        }
        if (!lib.registerController("thumb", [](Node& n) { return std::make_unique<Thumb>(n); })) std::abort();
    }
    ~World() { fs::remove_all(dir); }
};

// Built on the first call and kept until normal exit, when the destructor removes the temporary
// folder.
World& world() {
    static World w;
    return w;
}

// Counts the node itself as well as its descendants: a leaf gives 1, a parent of two leaves 3.
size_t countNodes(const Node& n) {
    size_t c = 1;
    for (auto& k : n.children()) c += countNodes(*k);
    return c;
}

void BM_ParseScene(benchmark::State& state) {
    std::string text = screenScene();
    for (auto _ : state) {
        // A fresh library each time keeps one iteration's definitions out of the next. The text is
        // made once, outside the loop, so composing it is not timed.
        SceneLibrary lib;
        auto r = lib.loadSceneText(text, "bench.json", world().dir.string());
        benchmark::DoNotOptimize(r.ok());
    }
}
BENCHMARK(BM_ParseScene)->Unit(benchmark::kMillisecond);

// Every scene, preset and table file of the app, as the start reads them.
void BM_LoadAppAssets(benchmark::State& state) {
    for (auto _ : state) {
        SceneLibrary lib;
        auto r = lib.loadAssets(TINTA_ASSET_DIR);
        if (!r) state.SkipWithError(r.error().message.c_str());
        benchmark::DoNotOptimize(r.ok());
    }
}
BENCHMARK(BM_LoadAppAssets)->Unit(benchmark::kMillisecond);

void BM_InstantiateScreen(benchmark::State& state) {
    size_t nodes = 0;
    for (auto _ : state) {
        auto n = world().lib.instantiate("screen");
        state.PauseTiming();
        nodes = countNodes(*n);
        // Freed while the clock is stopped; left to the end of the scope, the tree's destruction
        // would be timed as well.
        n.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_InstantiateScreen)->Unit(benchmark::kMillisecond);

struct OnStage {
    Stage stage;
    // Declared after the stage and so destroyed before it, which drops the connections while their
    // nodes still exist. The handlers capture this, so an OnStage must stay where it was built.
    std::vector<Connection> ticks;
    int count = 0;
    OnStage() {
        stage.root().addChild(world().lib.instantiate("screen"));
        // A few per-frame handlers, as on a screen with two strips and a slider.
        for (const char* path : {"screen", "faja2", "mini40", "templates", "PRECONTENEDOR"})
            if (Node* n = path == std::string("screen") ? stage.root().childAt(0) : stage.root().find(path))
                ticks.push_back(n->on(EventType::Tick, [this](Event&) { ++count; }));
    }
};

void BM_IdleTick(benchmark::State& state) {
    OnStage s;
    for (auto _ : state) {
        s.stage.tick();
        benchmark::DoNotOptimize(s.stage.needsRedraw());
    }
    // Counted from the stage's root, so the root is included along with the screen.
    state.counters["nodes"] = double(countNodes(s.stage.root()));
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
    // At x 400 the point falls in mini3, which starts at 380, and y 1050 is inside the mask's 1000
    // to 1150. The other point, at y 900, lies above the strip.
    OnStage s;
    // Over a thumbnail in the strip (deep and masked), or over the plain background.
    Point p = state.range(0) ? Point{400, 1050} : Point{360, 900};
    for (auto _ : state) benchmark::DoNotOptimize(s.stage.hitTest(p));
}
BENCHMARK(BM_HitTest)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_TapThumbnail(benchmark::State& state) {
    OnStage s;
    for (auto _ : state) {
        // Press and release share one point, so no movement comes between them, and each iteration
        // ends with the pointer up.
        s.stage.pointerDown({400, 1050});
        s.stage.pointerUp({400, 1050});
    }
}
BENCHMARK(BM_TapThumbnail)->Unit(benchmark::kMicrosecond);

void BM_EffectStateChange(benchmark::State& state) {
    OnStage s;
    auto* clip = s.stage.root().find<Clip>("PRECONTENEDOR");
    int n = 2;
    for (auto _ : state) {
        clip->gotoAndStop(n);
        // Runs 2, 3, up to 75, then back to 2. State 1 is left out, so each step swaps one fx
        // child for another.
        n = n == kEffectStates ? 2 : n + 1;
    }
}
BENCHMARK(BM_EffectStateChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tinta

// This defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// The app from a cold start, as a user meets it: every repetition is a fresh process that does
// what the executable's main does (the SDL host, the app on its assets), then measures the time
// from its main to the first menu frame sent to the window, the resident memory at the menu
// (the whole process, as ps reports it), the CPU time of all its threads until then (from
// exec), and, opening each of the six screens once from the menu, the time from the tap to
// that screen's first frame on the window. Headless with SDL's
// dummy video driver, and in an X display (an Xvfb of its own).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/events.h"
#include "platform/sdl/host.h"
#include "shell/app.h"
#include "shell/app_root.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

Clock::time_point g_mainStarted;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double residentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// CPU time of every thread of the process so far (pinned to one core, what the wall time is
// made of, whatever else the machine runs).
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The menu's buttons and the screens they open, in the menu's order.
const char* const kScreens[][2] = {{"b_adjust", "adjust"},     {"b_color", "colour_effects"},
                                   {"b_special", "special"},   {"b_magazine", "magazine"},
                                   {"b_artistic", "artistic"}, {"b_frames", "frames"}};

// Steps the host until it has sent another frame to the window; false after `limitMs`.
bool untilPresented(tinta::sdl::Host& host, double limitMs = 5000) {
    const uint64_t before = host.framesPresented();
    const auto t = Clock::now();
    while (host.framesPresented() == before) {
        if (!host.step(2) || msSince(t) > limitMs) return false;
    }
    return true;
}

// The measured process: writes "name value" lines to `out`.
int child(const std::string& assets, const std::string& out) {
    tinta::sdl::Host::Options options;
    options.assetDir = assets;
    options.galleryFolder = fs::temp_directory_path() / ("tinta_startup_gallery_" + std::to_string(getpid()));
    options.advertLink = tinta::app::AppRoot::upgradeLink();
    std::map<std::string, double> figures0;
    auto host = tinta::sdl::Host::create(options);
    if (!host) {
        std::fprintf(stderr, "%s\n", host.error().message.c_str());
        return 1;
    }
    figures0["host_created_ms"] = msSince(g_mainStarted);
    auto app = tinta::app::App::create(host.value()->device(), host.value()->stage(), options.assetDir);
    figures0["app_created_ms"] = msSince(g_mainStarted);
    if (!app) {
        std::fprintf(stderr, "%s\n", app.error().message.c_str());
        return 1;
    }
    tinta::sdl::Host& h = *host.value();
    std::map<std::string, double> figures = figures0;
    if (!untilPresented(h)) return 2;
    figures["first_menu_ms"] = msSince(g_mainStarted);
    figures["first_menu_cpu_ms"] = cpuMs();
    figures["rss_MB"] = residentMB();

    for (auto& [button, screen] : kScreens) {
        tinta::Node* b = h.stage().root().find(button);
        if (!b) return 3;
        tinta::Rect r = b->contentBounds();
        tinta::Point at = b->localToGlobal({r.x + r.w / 2, r.y + r.h / 2});
        const auto t = Clock::now();
        h.stage().pointerDown(at);
        h.stage().pointerUp(at);
        if (!untilPresented(h)) return 4;
        figures[std::string("first_frame_") + screen + "_ms"] = msSince(t);
        h.stage().keyDown(tinta::Key::Back);
        if (!untilPresented(h)) return 5;
    }
    std::ofstream f(out);
    for (auto& [k, v] : figures) f << k << " " << v << "\n";
    app.value().reset();
    std::error_code ec;
    fs::remove_all(options.galleryFolder, ec);
    return f ? 0 : 6;
}

std::map<std::string, double> runChild(const std::map<std::string, std::string>& env, std::string& error) {
    std::string out = (fs::temp_directory_path() / ("tinta_startup_" + std::to_string(getpid()) + ".txt")).string();
    std::remove(out.c_str());
    pid_t pid = fork();
    if (pid == 0) {
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        execl("/proc/self/exe", "startup_bench", "--child", TINTA_ASSET_DIR, out.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::map<std::string, double> figures;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the measured process failed (status " + std::to_string(status) + ")";
        return figures;
    }
    std::ifstream f(out);
    std::string k;
    double v;
    while (f >> k >> v) figures[k] = v;
    std::remove(out.c_str());
    return figures;
}

void report(benchmark::State& state, const std::map<std::string, std::string>& env) {
    for (auto _ : state) {
        std::string error;
        auto figures = runChild(env, error);
        if (figures.empty()) {
            state.SkipWithError(error.empty() ? "no figures" : error.c_str());
            return;
        }
        state.SetIterationTime(figures["first_menu_ms"] / 1000.0);
        for (auto& [k, v] : figures) state.counters[k] = v;
    }
}

void BM_StartHeadless(benchmark::State& state) { report(state, {{"SDL_VIDEODRIVER", "dummy"}}); }

// An X server of our own for the windowed runs, started once and ended with the program.
struct Xvfb {
    pid_t pid = -1;
    std::string display;
    Xvfb() {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) return;
        for (int n = 140 + getpid() % 50; n < 260; ++n) {
            char lock[64], sock[64], d[16];
            std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", n);
            std::snprintf(sock, sizeof sock, "/tmp/.X11-unix/X%d", n);
            std::snprintf(d, sizeof d, ":%d", n);
            struct stat st;
            if (stat(lock, &st) == 0) continue;
            pid_t p = fork();
            if (p == 0) {
                int devnull = ::open("/dev/null", O_WRONLY);
                dup2(devnull, 1);
                dup2(devnull, 2);
                execlp("Xvfb", "Xvfb", d, "-screen", "0", "1080x1920x24", "-nolisten", "tcp", nullptr);
                _exit(127);
            }
            for (int i = 0; i < 100; ++i) {
                if (stat(sock, &st) == 0) {
                    pid = p;
                    display = d;
                    return;
                }
                int status;
                if (waitpid(p, &status, WNOHANG) == p) break;  // the number was taken meanwhile
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid < 0) {
                kill(p, SIGTERM);
                waitpid(p, nullptr, 0);
            }
        }
    }
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

void BM_StartXvfb(benchmark::State& state) {
    static Xvfb x;
    if (x.display.empty()) {
        for (auto _ : state) state.SkipWithError("no Xvfb");
        return;
    }
    report(state, {{"DISPLAY", x.display}, {"SDL_VIDEODRIVER", "x11"}});
}

BENCHMARK(BM_StartHeadless)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartXvfb)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    g_mainStarted = Clock::now();
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return child(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

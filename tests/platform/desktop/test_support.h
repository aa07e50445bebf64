// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/desktop/app_queue.h"
#include "platform/device.h"
#include "tests/fixtures.h"

namespace tinta::desktop::testing {

namespace fs = std::filesystem;

// Drains the app queue, as the host's loop does, until `done` holds or a generous bound passes
// (the bound only keeps a broken build from hanging; nothing here measures time).
inline bool pumpUntil(AppQueue& queue, const std::function<bool()>& done) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        if (queue.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Lets every job in flight finish and deliver (or not), then drains once more.
inline void settle(AppQueue& queue) {
    for (int i = 0; i < 200; ++i) {
        queue.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline fs::path fixtures() {
    return fs::path(tinta::testing::fixture(""));
}

inline std::string assets() {
    const char* a = std::getenv("TINTA_ASSETS");
    return a ? a : "assets";
}

class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "tinta-device-XXXXXX").string();
        path_ = ::mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The host's part of the device, recorded.
struct RecordingSystem : device::System {
    std::vector<std::string> links;
    int exitCode = -1;
    device::StageAlign align = device::StageAlign::Centre;
    void openLink(const std::string& url) override { links.push_back(url); }
    void exit(int code) override { exitCode = code; }
    void setStageAlign(device::StageAlign a) override { align = a; }
};

}  // namespace tinta::desktop::testing

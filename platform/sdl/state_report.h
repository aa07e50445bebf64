// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/sdl/host.h"

namespace tinta::sdl {

// What the app shows, written for a test that drives the real executable from outside: when
// TINTA_STATE_FILE names a file, after every turn of the loop that changed it, that file is
// replaced (whole, by a rename) with lines such as
//
//   frame 42          frames drawn so far: the state below is on screen once this counts it
//   screen frames     "menu" or the screen's state label
//   photos 2          photo bitmaps on the app's stage
//   picker open 3     "closed", "scanning" or "open" with the number of items listed
//   advert none       "shown" while the interstitial covers the app
//   busy 0            1 while a decode or a save is in flight
//   rest 1            1 when nothing more will be drawn until input or a completion arrives
//
// Unset (as always outside such tests), nothing is written and nothing is counted.
class StateReport {
public:
    StateReport(Host& host, std::function<std::string()> screen);
    // From the environment; an empty path turns the report off.
    static std::filesystem::path pathFromEnvironment();
    void setPath(std::filesystem::path path) { path_ = std::move(path); }
    // After a turn of the loop: writes the state when it differs from the last one written.
    void update();
    // The state as it would be written.
    std::string describe() const;

private:
    Host& host_;
    std::function<std::string()> screen_;
    std::filesystem::path path_;
    std::string written_;
};

}  // namespace tinta::sdl

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>

#include "engine/result.h"
#include "engine/stage.h"
#include "platform/device.h"

namespace tinta::app {

struct AppContext;

// The whole app on a device: loads the scene files and art, registers the controllers and
// puts `AppRoot` on the stage, which starts on the main menu. The host keeps the stage and the
// device alive for as long as the app.
class App {
public:
    static Result<std::unique_ptr<App>> create(device::Device& device, Stage& stage, const std::string& assetDir);
    ~App();

    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The context every controller is given, for tests and tools that put parts of the app
    // (a clip, a control) on the stage beside it.
    AppContext& context() const;
    // What the app shows: "menu" on the main menu, else the screen's state label ("frames").
    std::string screen() const;

private:
    struct Token {};

public:
    explicit App(Token);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tinta::app

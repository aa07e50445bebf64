// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "engine/clip.h"
#include "engine/node.h"

namespace tinta::app {

// The outermost controller, of the clip symbol "AppRoot": a state machine whose state 1 is the
// main menu and whose labelled states are the six screens. It is the app's navigator; the
// screens never see it. Only the context's values and the key handler registered on the stage
// root outlive a switch.
class AppRoot : public Controller, public Navigator {
public:
    static constexpr int kMainMenu = 1;  // a clip starts in its state 1

    AppRoot(Node& node, AppContext& ctx);
    ~AppRoot() override;

    // Sets the state scripts; the library then runs state 1's, the main menu set-up.
    void setup() override;

    Clip& clip() const { return clip_; }
    int currentState() const { return clip_.currentState(); }
    const std::string& currentLabel() const { return clip_.currentLabel(); }
    // The controller of the current state's screen node (the child named like the state's
    // label), whether AppRoot attached it or its symbol brought it; null on the menu.
    Controller* screen() const;

    // Switches state; the state being left goes with its screen.
    void switchTo(int state);
    void switchTo(std::string_view label);
    // Every back button and the back key.
    void showMainMenu() override;
    // Every pro button: "market://details?id=" followed by the paid edition's store id.
    void openUpgradeLink() override;
    static std::string upgradeLink();

    // Menu handlers.
    void fl_adjust(Event&);
    void fl_color(Event&);
    void fl_effect(Event&);
    void fl_magazine(Event&);
    void fl_artistic(Event&);
    void fl_frames(Event&);
    void fl_pro(Event&);
    void exitApp(Event&);
    // Key-down on the application object: the back key goes to the main menu from anywhere.
    void CheckKeypress(Event&);

    // How many times a state was entered and the key handler ran, for the harness's checks.
    int stateEntries() const { return stateEntries_; }
    // The manual-adjust values that live across visits.
    const AdjustValues& adjustValues() const { return ctx_.adjust; }
    int keyEventsHandled() const { return keyEvents_; }
    // The context every controller is given, for test fixtures that build screens of their own.
    AppContext& context() const { return ctx_; }

private:
    void mainMenuSetup();
    // Attaches the controller that the table gives the entered state's label, if any.
    void attachScreen(std::string_view label);

    Clip& clip_;
    AppContext& ctx_;
    device::AdService* ads_ = nullptr;
    Connection keyConnection_;
    std::vector<Connection> menuConnections_;
    int stateEntries_ = 0, keyEvents_ = 0;
};

}  // namespace tinta::app

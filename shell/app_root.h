#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clip.h"
#include "engine/node.h"
#include "shell/app_context.h"

namespace tinta::app {

// A screen that AppRoot hosts itself (manual adjust, colour effects, special effects). It is
// made when its state is entered, after the state's artwork exists, and its constructor runs
// the screen's set-up; it is destroyed when the state is left, before the artwork goes. Its
// handlers are AppRoot's handlers of that screen: it reads and writes AppRoot's fields through
// `ctx.root` and leaves through `ctx.root->showMainMenu()` (which destroys the screen, so that
// call is the last thing a handler does).
class HostedScreen {
public:
    virtual ~HostedScreen() = default;
};

// `view` is the state's screen node: the AppRoot child named like the state's label
// ("ajustemanual", "coloreffect", "specialEffect"), in which the screen finds its controls.
using HostedScreenFactory = std::function<std::unique_ptr<HostedScreen>(AppContext& ctx, Node& view)>;

struct HostedScreenEntry {
    std::string_view label;
    HostedScreenFactory make;
};

template <class Screen>
std::unique_ptr<HostedScreen> makeHosted(AppContext& ctx, Node& view) {
    return std::make_unique<Screen>(ctx, view);
}

// The screens AppRoot hosts, by state label: one line per screen (shell/hosted_screens.cpp).
const std::vector<HostedScreenEntry>& hostedScreens();

// The outermost controller, of the clip symbol "AppRoot": a state machine whose state 1 is the
// main menu and whose labelled states are the six screens. Only its fields and the key handler
// registered on the stage root outlive a switch.
class AppRoot : public Controller {
public:
    static constexpr int kMainMenu = 1;
    static constexpr int kManualAdjust = 14;   // "ajustemanual"
    static constexpr int kColourEffects = 37;  // "coloreffect"
    static constexpr int kSpecialEffects = 52; // "specialEffect"

    AppRoot(Node& node, AppContext& ctx);
    ~AppRoot() override;

    // Sets the state scripts; the library then runs state 1's, the main menu set-up.
    void setup() override;

    Clip& clip() const { return clip_; }
    AppContext& context() const { return ctx_; }
    int currentState() const { return clip_.currentState(); }
    const std::string& currentLabel() const { return clip_.currentLabel(); }
    // The screen object of the current hosted state, or null.
    HostedScreen* hostedScreen() const { return hosted_.get(); }

    // Switches state: the hosted screen of the state being left is destroyed first.
    void switchTo(int state);
    void switchTo(std::string_view label);
    // Every back button and the back key.
    void showMainMenu();
    // Every pro button: "market://details?id=" followed by the paid edition's store id.
    void openUpgradeLink();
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
    int keyEventsHandled() const { return keyEvents_; }

    // The manual-adjust screen's colour values, reset by every entry of the main menu.
    double SATURA = 0, BRILLO = 0, CONTRASTE = 0, HUE = 0;

private:
    void mainMenuSetup();
    void enterHosted(std::string_view label);

    Clip& clip_;
    AppContext& ctx_;
    device::AdService* ads_ = nullptr;
    Connection keyConnection_;
    std::vector<Connection> menuConnections_;
    std::unique_ptr<HostedScreen> hosted_;
    int stateEntries_ = 0, keyEvents_ = 0;
};

}  // namespace tinta::app

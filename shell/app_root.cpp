// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app_root.h"

#include "shell/app_config.h"
#include "shell/controllers.h"

namespace tinta::app {
AppRoot::AppRoot(Node& node, AppContext& ctx) : Controller(node), clip_(nodeAs<Clip>(node)), ctx_(ctx) {}

AppRoot::~AppRoot() = default;

void AppRoot::setup() {
    for (int n = 1; n <= clip_.numStates(); ++n) {
        keep(clip_.setStateScript(n, [this, n] {
            ++stateEntries_;
            if (n == kMainMenu)
                mainMenuSetup();
            else
                attachScreen(clip_.currentLabel());
        }));
    }
}

void AppRoot::attachScreen(std::string_view label) {
    if (label.empty()) return;
    for (const ControllerEntry& entry : controllerTable()) {
        if (entry.by != ControllerEntry::By::State || entry.name != label) continue;
        Node* view = clip_.child(label);
        if (!view) failMissingNode(clip_, label, "the screen node of its state");
        view->setController(entry.make(*view, ctx_));
        view->controller()->setup();
        return;
    }
}

Controller* AppRoot::screen() const {
    Node* view = currentLabel().empty() ? nullptr : clip_.child(currentLabel());
    return view ? view->controller() : nullptr;
}

void AppRoot::switchTo(int state) {
    if (state == clip_.currentState() || state < 1 || state > clip_.numStates()) return;
    clip_.gotoAndStop(state);
}

void AppRoot::switchTo(std::string_view label) {
    int state = clip_.stateForLabel(label);
    if (state > 0) switchTo(state);
}

void AppRoot::showMainMenu() {
    const bool leaving = clip_.currentState() != kMainMenu;
    switchTo(kMainMenu);
    if (!leaving) return;
    // The screen is gone with its photos: what was drawn of it and the heap it used go back
    // now, not at some later allocation.
    ctx_.renderer.trimCaches();
    ctx_.device.system().releaseMemory();
}

std::string AppRoot::upgradeLink() { return std::string("market://details?id=") + config::kStoreId; }

void AppRoot::openUpgradeLink() { ctx_.device.system().openLink(upgradeLink()); }

void AppRoot::mainMenuSetup() {
    ads_ = &ctx_.device.ads();
    ads_->setUnitIds(config::kBannerUnitId, config::kInterstitialUnitId);
    if (ads_->isInterstitialReady())
        ads_->showInterstitial();
    else
        ads_->loadInterstitial();
    ads_->showBanner();

    ctx_.adjust = AdjustValues{};

    // Keyed: a second registration of the same handler is inert, so the one made at start
    // stands for the whole run (and assigning the inert one would drop the live one).
    Connection key = ctx_.stage.root().on(EventType::KeyDown, this, &AppRoot::CheckKeypress);
    if (key.connected()) keyConnection_ = std::move(key);

    clip_.gotoAndStop(kMainMenu);

    struct Wiring {
        const char* button;
        void (AppRoot::*handler)(Event&);
    };
    static constexpr Wiring kMenu[] = {
        {"btnExit", &AppRoot::exitApp},         {"b_adjust", &AppRoot::fl_adjust},
        {"b_color", &AppRoot::fl_color},        {"b_special", &AppRoot::fl_effect},
        {"b_magazine", &AppRoot::fl_magazine},  {"b_artistic", &AppRoot::fl_artistic},
        {"b_frames", &AppRoot::fl_frames},      {"b_pro", &AppRoot::fl_pro},
    };
    menuConnections_.clear();
    for (const Wiring& w : kMenu)
        menuConnections_.push_back(needIn(clip_, w.button).on(EventType::Tap, this, w.handler));
}

void AppRoot::fl_adjust(Event&) { switchTo("ajustemanual"); }
void AppRoot::fl_color(Event&) { switchTo("coloreffect"); }
void AppRoot::fl_effect(Event&) { switchTo("specialEffect"); }
void AppRoot::fl_magazine(Event&) { switchTo("magazine"); }
void AppRoot::fl_artistic(Event&) { switchTo("artistic"); }
void AppRoot::fl_frames(Event&) { switchTo("frames"); }
void AppRoot::fl_pro(Event&) { openUpgradeLink(); }
void AppRoot::exitApp(Event&) { ctx_.device.system().exit(0); }

void AppRoot::CheckKeypress(Event& e) {
    ++keyEvents_;
    switch (e.key) {
        case Key::Back:
            // The system's default would leave the app; on the menu itself the key is only
            // consumed (the menu is not set up again).
            e.preventDefault();
            showMainMenu();
            break;
        case Key::Menu:
        case Key::Search:
            break;  // recognised, left to the system
        case Key::Other:
            break;
    }
}

}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app.h"

#include "common/app_context.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/library.h"
#include "shell/app_root.h"
#include "shell/controllers.h"

namespace tinta::app {
namespace {

// The context's navigator: AppRoot, once it exists. Nothing can navigate before it does (no
// screen exists yet), and controllers see only the Navigator.
class RootNavigator : public Navigator {
public:
    void showMainMenu() override {
        if (root) root->showMainMenu();
    }
    void openUpgradeLink() override {
        if (root) root->openUpgradeLink();
    }
    AppRoot* root = nullptr;
};

}  // namespace

struct App::Impl {
    Impl(device::Device& device, Stage& stage) : ctx{navigator, device, stage, library, renderer, adjust} {}
    ~Impl() {
        ctx.device.gallery().onDrop(nullptr);
        // The controllers point into this object: they go first, with the tree.
        if (rootNode) ctx.stage.root().removeChild(rootNode);
    }
    SceneLibrary library;
    Renderer renderer;
    RootNavigator navigator;
    AdjustValues adjust;
    AppContext ctx;
    Node* rootNode = nullptr;
};

Result<std::unique_ptr<App>> App::create(device::Device& device, Stage& stage, const std::string& assetDir) {
    auto app = std::make_unique<App>(Token{});
    app->impl_ = std::make_unique<Impl>(device, stage);
    Impl& impl = *app->impl_;

    // The menu's scenes are read now, the screens' when the first screen opens: the first
    // frame waits for no scene it does not show.
    Result<bool> loaded = impl.library.loadAssets(assetDir, {"scenes/app_root.json", "scenes/main_menu.json", "scenes/buttons.json"});
    if (!loaded) return loaded.error();

    AppContext& ctx = impl.ctx;
    RootNavigator& navigator = impl.navigator;
    Result<bool> registered = impl.library.registerController("AppRoot", [&ctx, &navigator](Node& node) {
        auto root = std::make_unique<AppRoot>(node, ctx);
        navigator.root = root.get();
        return std::unique_ptr<Controller>(std::move(root));
    });
    for (const ControllerEntry& c : controllerTable()) {
        if (!registered) break;
        if (c.by != ControllerEntry::By::Symbol) continue;
        registered = impl.library.registerController(std::string(c.name), [&ctx, make = c.make](Node& node) { return make(node, ctx); });
    }
    if (!registered) return Error{assetDir + "/scenes: " + registered.error().message};

    std::unique_ptr<Node> root = impl.library.instantiate("AppRoot");
    if (!root) return Error{assetDir + "/scenes: no symbol \"AppRoot\""};
    impl.rootNode = stage.root().addChild(std::move(root));
    // A photo dropped on the app goes to what lies under the point: the screen whose gallery
    // flow takes drops loads it (on the frames board, the slot under it).
    device.gallery().onDrop([&stage](const device::DroppedPhoto& d) { stage.drop(d.at, d.item.path); });
    return app;
}

App::App(Token) {}
AppContext& App::context() const { return impl_->ctx; }
std::string App::screen() const {
    const AppRoot* root = impl_->navigator.root;
    if (!root || root->currentState() == AppRoot::kMainMenu) return "menu";
    return root->currentLabel();
}
App::~App() = default;

}  // namespace tinta::app

#pragma once
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/node.h"
#include "shell/app_context.h"

namespace tinta::app {

// Behaviour bound to scene symbols: every instance of the symbol gets its controller.
struct SymbolController {
    std::string_view symbol;
    std::function<std::unique_ptr<Controller>(Node&, AppContext&)> make;
};

// One line per symbol with code (shell/controllers.cpp); AppRoot itself is registered by App.
const std::vector<SymbolController>& symbolControllers();

// The back button of a screen that is not built yet: a tap shows the main menu, so the app
// stays usable around it.
class PlaceholderBack : public Controller {
public:
    PlaceholderBack(Node& node, AppContext& ctx) : Controller(node), ctx_(ctx) {}
    void setup() override;

private:
    AppContext& ctx_;
};

}  // namespace tinta::app

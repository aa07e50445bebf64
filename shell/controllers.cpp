#include "shell/controllers.h"

#include "screens/barra_nueva.h"
#include "screens/preset_clips.h"
#include "screens/look_screen.h"
#include "shell/app_root.h"

namespace tinta::app {

template <class C>
std::unique_ptr<Controller> withContext(Node& node, AppContext& ctx) {
    return std::make_unique<C>(node, ctx);
}

template <class C>
std::unique_ptr<Controller> plain(Node& node, AppContext&) {
    return std::make_unique<C>(node);
}

const std::vector<SymbolController>& symbolControllers() {
    static const std::vector<SymbolController> table = {
        {"barraNueva", plain<barraNueva>},
        {"placeholderBack", withContext<PlaceholderBack>},
        {"NUEVOFM", withContext<NUEVOFM>},
        {"MC_CENTRADO_PENCILSKETCH2", withContext<MC_CENTRADO_PENCILSKETCH2>},
        {"magazine", withContext<magazine>},
        {"pencilSketcfaja", withContext<pencilSketcfaja>},
    };
    return table;
}

void PlaceholderBack::setup() {
    keep(node().on(EventType::Tap, [this](Event&) {
        if (ctx_.root) ctx_.root->showMainMenu();
    }));
}

}  // namespace tinta::app

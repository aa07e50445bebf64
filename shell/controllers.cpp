#include "shell/controllers.h"

#include "collage/collage_slot.h"
#include "collage/frame_pretop.h"
#include "collage/frames_principal.h"
#include "screens/barra_nueva.h"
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

// A collage slot of one of the three classes.
template <const SlotVariant& V>
std::unique_ptr<Controller> slot(Node& node, AppContext& ctx) {
    return std::make_unique<CollageSlot>(node, ctx, V);
}

const std::vector<SymbolController>& symbolControllers() {
    static const std::vector<SymbolController> table = {
        {"barraNueva", plain<barraNueva>},
        {"placeholderBack", withContext<PlaceholderBack>},
        {"framePretop", withContext<framePretop>},
        {"framesPrincipal", withContext<framesPrincipal>},
        {"frames1", slot<kSlotVariants[0]>},
        {"frames1copy2", slot<kSlotVariants[1]>},
        {"frames1copy10", slot<kSlotVariants[2]>},
    };
    return table;
}

void PlaceholderBack::setup() {
    keep(node().on(EventType::Tap, [this](Event&) {
        if (ctx_.root) ctx_.root->showMainMenu();
    }));
}

}  // namespace tinta::app

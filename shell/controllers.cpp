#include "shell/controllers.h"

#include "screens/barra_nueva.h"
#include "screens/color_effects.h"
#include "screens/look_screen.h"
#include "screens/manual_adjust.h"
#include "screens/preset_clips.h"

namespace tinta::app {

using By = ControllerEntry::By;

const std::vector<ControllerEntry>& controllerTable() {
    static const std::vector<ControllerEntry> table = {
        // The screens AppRoot hosts, by the label of their state.
        {By::State, "ajustemanual", make<ManualAdjust>},
        {By::State, "coloreffect", make<ColorEffects>},
        // Controls, clips, slots and screen objects, by symbol.
        {By::Symbol, "barraNueva", make<barraNueva>},
        {By::Symbol, "placeholderBack", make<PlaceholderBack>},
        {By::Symbol, "NUEVOFM", make<NUEVOFM>},
        {By::Symbol, "MC_CENTRADO_PENCILSKETCH2", make<MC_CENTRADO_PENCILSKETCH2>},
        {By::Symbol, "magazine", make<magazine>},
        {By::Symbol, "pencilSketcfaja", make<pencilSketcfaja>},
    };
    return table;
}

void PlaceholderBack::setup() {
    keep(node().on(EventType::Tap, [this](Event&) { ctx_.navigator.showMainMenu(); }));
}

}  // namespace tinta::app

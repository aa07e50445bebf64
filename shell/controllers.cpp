// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/controllers.h"

#include "collage/collage_slot.h"
#include "collage/frame_pretop.h"
#include "collage/frames_principal.h"
#include "screens/barra_nueva.h"
#include "screens/color_effects.h"
#include "screens/fx_screen.h"
#include "screens/look_screens.h"
#include "screens/manual_adjust.h"
#include "screens/preset_clips.h"

namespace tinta::app {

using By = ControllerEntry::By;

// A collage slot of one of the three classes: one controller, the class's differences as data.
template <const SlotVariant& V>
std::unique_ptr<Controller> slot(Node& node, AppContext& ctx) {
    return std::make_unique<CollageSlot>(node, ctx, V);
}

const std::vector<ControllerEntry>& controllerTable() {
    static const std::vector<ControllerEntry> table = {
        // The screens AppRoot hosts, by the label of their state.
        {By::State, "ajustemanual", make<ManualAdjust>},
        {By::State, "coloreffect", make<ColorEffects>},
        {By::State, "specialEffect", make<SpecialEffects>},
        // Controls, clips, slots and screen objects, by symbol.
        {By::Symbol, "barraNueva", make<barraNueva>},
        {By::Symbol, "NUEVOFM", make<NUEVOFM>},
        {By::Symbol, "MC_CENTRADO_PENCILSKETCH2", make<MC_CENTRADO_PENCILSKETCH2>},
        {By::Symbol, "magazine", make<magazine>},
        {By::Symbol, "pencilSketcfaja", make<pencilSketcfaja>},
        {By::Symbol, "framePretop", make<framePretop>},
        {By::Symbol, "framesPrincipal", make<framesPrincipal>},
        {By::Symbol, "frames1", slot<kSlotVariants[0]>},
        {By::Symbol, "frames1copy2", slot<kSlotVariants[1]>},
        {By::Symbol, "frames1copy10", slot<kSlotVariants[2]>},
    };
    return table;
}

}  // namespace tinta::app

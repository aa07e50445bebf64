#include "screens/color_effects.h"
#include "screens/manual_adjust.h"
#include "shell/app_root.h"

namespace tinta::app {

// The screens AppRoot hosts in its own states, by state label. A state with no line here
// shows its artwork only (see the placeholder back button in shell/controllers.h).
const std::vector<HostedScreenEntry>& hostedScreens() {
    static const std::vector<HostedScreenEntry> table = {
        {"ajustemanual", makeHosted<ManualAdjust>},
        {"coloreffect", makeHosted<ColorEffects>},
    };
    return table;
}

}  // namespace tinta::app

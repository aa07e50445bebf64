// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <SDL.h>

#include "engine/events.h"

namespace tinta::sdl {

// The keys the app knows: Escape and the Android back key are Back; the X11 Menu key
// (SDLK_APPLICATION) and Android's menu key are Menu; the search key is Search.
inline Key keyFromSdl(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Back;
        case SDLK_APPLICATION:
        case SDLK_MENU: return Key::Menu;
        case SDLK_AC_SEARCH: return Key::Search;
        default: return Key::Other;
    }
}

}  // namespace tinta::sdl

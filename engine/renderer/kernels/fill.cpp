// SPDX-License-Identifier: GPL-3.0-or-later
// Filling a surface with one premultiplied value. Plain stores are already as fast as memory
// allows, so there is no vector row.
#include <algorithm>

#include "engine/renderer/kernels.h"

namespace tinta::kernels {

void fill(SurfaceView s, uint32_t premultiplied) {
    for (int y = 0; y < s.height; ++y) std::fill_n(s.row(y), s.width, premultiplied);
}

}  // namespace tinta::kernels

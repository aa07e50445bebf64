#pragma once
#include "engine/renderer/surface.h"

namespace tinta {

// Bilinear enlargement by a whole factor: dst pixel (i, j) samples src at
// ((i + offX + 0.5) / factor - 0.5, (j + offY + 0.5) / factor - 0.5) in pixel index space,
// edges clamped. Used to bring a layer that was blurred at a reduced size back to full size.
void upsampleBilinear(ConstSurfaceView src, SurfaceView dst, int factor, int offX, int offY);

}  // namespace tinta

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "engine/node.h"

namespace tinta {

// A copy of what a subtree draws, detached from the stage, for drawing on another thread while
// the live tree goes on changing: every node's transform, visibility, alpha, blend, filters and
// mask, and its own content (a bitmap's buffer and a picture's art are shared, not copied; a
// clip becomes a plain container of the children of its current state). No listener,
// controller or cache comes along. Null when a node inside is masked by a node outside, which
// the copy could not place.
std::unique_ptr<Node> snapshotForDrawing(const Node& root);

}  // namespace tinta

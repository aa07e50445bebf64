// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>

#include "engine/art.h"
#include "engine/node.h"

namespace tinta::desktop {

// The device's own pieces of art from the assets folder, read when first drawn (Art::open). A
// missing piece is reported once on stderr and drawn as nothing: the device's chrome must
// never stop the app.
ArtPtr loadDeviceArt(const std::string& assetDir, const std::string& relativePath);

// A picture node showing `art` scaled to w x h units (null art: an empty container).
std::unique_ptr<Node> pictureSized(ArtPtr art, double w, double h, std::string name = {});

}  // namespace tinta::desktop

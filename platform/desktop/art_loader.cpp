// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/art_loader.h"

#include <cstdio>

#include "engine/picture_node.h"

namespace tinta::desktop {

ArtPtr loadDeviceArt(const std::string& assetDir, const std::string& relativePath) {
    // Only the size now; the content is read by whichever worker first draws it, so the
    // device's chrome (an interstitial that may never show) costs the start nothing.
    auto art = Art::open(assetDir + "/" + relativePath);
    if (!art) {
        std::fprintf(stderr, "tinta: %s\n", art.error().message.c_str());
        return nullptr;
    }
    return art.value();
}

std::unique_ptr<Node> pictureSized(ArtPtr art, double w, double h, std::string name) {
    if (!art || art->width() <= 0 || art->height() <= 0) {
        auto empty = std::make_unique<Node>();
        empty->setName(std::move(name));
        return empty;
    }
    auto pic = std::make_unique<PictureNode>(art);
    pic->setScale(w / art->width(), h / art->height());
    pic->setName(std::move(name));
    return pic;
}

}  // namespace tinta::desktop

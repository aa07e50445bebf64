// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/color_effects.h"

#include "common/gallery_flow_rows.h"
#include "common/numbered.h"
#include "engine/bitmap_node.h"

namespace tinta::app {

ColorEffects::ColorEffects(Node& view, AppContext& ctx) : Controller(view), ctx_(ctx) {}

ColorEffects::~ColorEffects() = default;

void ColorEffects::setup() {
    Node& view = node();
    infoBox2B_ = &need<TextField>("infoBox2B");
    salvo33_ = &need("salvo33");
    Node& faja2B = need("faja2B");
    faja2B_ = &faja2B;
    family_ = tableFamily(needTable(ctx_.library, "colorEffectThumbnails"), "thumbnail", "number");
    for (const NumberedNode& mini : family_) {
        minis_.push_back(&needIn(faja2B, mini.path));
        contenedores_.push_back(&needIn(*minis_.back(), "contenedor_mini"));
    }
    flow_ = std::make_unique<GalleryFlow>(ctx_, view, galleryFlowRow(FlowRowId::ColorEffects),
                                          GalleryFlowHooks{[this](const PixelBufferPtr& p) { placeThumbnails(p); }});

    // 1. Pick, save and back.
    flow_->wireButtons();
    keep(need("b_retorno2B").on(EventType::Tap, this, &ColorEffects::fretorno2B));
    // 2. The strip; a press on it hides the saved badge.
    strip_.bind(faja2B, need("mascara2B"), "HORZ2B", [this] { salvo33_->setVisible(false); });
    // 3. The gallery access (the flow) and a new, empty photo node.
    flow_->makePhotoNode();
    // 4. The support check.
    flow_->init();
    // 5. The saved badge hides itself when tapped.
    keep(salvo33_->on(EventType::Tap, this, &ColorEffects::quitarSalvo33));
    // The thumbnails answer taps only once a photo has loaded (placeThumbnails).
}

void ColorEffects::fretorno2B(Event&) {
    ctx_.navigator.showMainMenu();  // destroys this screen: nothing may follow
}

void ColorEffects::quitarSalvo33(Event&) { flow_->quitarSalvo(); }

void ColorEffects::onThumbnail(int number) {
    // Presets replace each other; an equal list leaves the photo node untouched.
    container2B().setFilters(thumbnail(number).filters());
    flow_->showStatus("");
}

void ColorEffects::placeThumbnails(const PixelBufferPtr& photo) {
    if (!thumbnailsWired_) {
        // A tap does the same however often its handler has been attached, so once per visit.
        wireFamily(*faja2B_, family_, EventType::Tap,
                   [this](int number, Event&) { onThumbnail(number); }, connections_);
        thumbnailsWired_ = true;
    }
    for (Node* holder : contenedores_) {
        if (holder->numChildren() > 0) holder->removeChildAt(0);
        holder->addChild(std::make_unique<BitmapNode>(photo));
        resizeMe(*holder, kThumbBoxWidth, kThumbBoxHeight);
    }
}

}  // namespace tinta::app

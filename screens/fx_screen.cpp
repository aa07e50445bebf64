// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/fx_screen.h"

#include <string>

#include "common/gallery_flow_rows.h"
#include "engine/bitmap_node.h"

namespace tinta::app {

SpecialEffects::SpecialEffects(Node& view, AppContext& ctx) : Controller(view), ctx_(ctx) {}

// The clip's state scripts capture this screen, and the clip outlives it with the screen's
// artwork: the scripts' connections go with the screen.
SpecialEffects::~SpecialEffects() = default;

void SpecialEffects::setup() {
    Node& view = node();
    infoBox3_ = &need<TextField>("infoBox3");
    salvo_ = &need("salvo");
    PRECONTENEDOR_ = &need<Clip>("PRE/PRECONTENEDOR");
    CENTRADO_ = &needIn(*PRECONTENEDOR_, "CENTRADO");
    Node& faja2 = need("faja2");
    photoWell_ = &need("photoWell");
    placeholder_ = &need("placeholder");
    const Table& table = needTable(ctx_.library, "specialEffects");
    targets_ = tableFamily(table, "target", "state");
    int holder = table.column("holder"), state = table.column("state"), pro = table.column("proButton");
    if (holder < 0 || state < 0 || pro < 0) failMissingNode(view, "specialEffects: holder, state, proButton", "table columns");
    for (size_t r = 0; r < table.size(); ++r) {
        effects_.push_back({table.integer(r, state), table.integer(r, pro)});
        contenedores_.push_back(&needIn(needIn(faja2, table.text(r, holder)), "contenedor_mini"));
    }
    // The 1024x768 save never shows more of the photo than its fit zoomed in as far as the
    // pinch goes (CENTRADO's zoom is the user's; PRECONTENEDOR is saved at one unit per pixel).
    flow_ = std::make_unique<GalleryFlow>(
        ctx_, view, galleryFlowRow(FlowRowId::SpecialEffects),
        GalleryFlowHooks{[this](const PixelBufferPtr& p) { placeThumbnails(p); },
                         [] { return std::optional(sharpUpToZoom(galleryFlowRow(FlowRowId::SpecialEffects).holders.front(), kMaxZoom)); }});

    // 1. Pick, save and back.
    flow_->wireButtons();
    keep(need("b_retorno3").on(EventType::Tap, this, &SpecialEffects::fretorno3));
    // 2. The strip; a press on it hides the saved badge, then clears the status text.
    strip_.bind(faja2, need("mascara"), "horz", [this] {
        salvo_->setVisible(false);
        infoBox3_->setText("");
    });
    // 3. A new, empty photo node.
    flow_->makePhotoNode();
    // 4. Drag, pinch and turn of CENTRADO inside PRECONTENEDOR, then the rotate buttons.
    gestures_ = std::make_unique<PhotoGestures>(
        ctx_.stage, PhotoGesturesConfig{.listener = PRECONTENEDOR_, .holder = CENTRADO_, .maxScale = kMaxZoom,
                                        .rotateButtonsIn = &view});
    // 5. The gallery access and its support check.
    flow_->init();
    // 6. The saved badge hides itself when tapped.
    keep(salvo_->on(EventType::Tap, this, &SpecialEffects::quitarSalvo));
    // 7. Every thumbnail's tap target to its handler: effects are chosen before any photo too.
    wireFamily(faja2, targets_, EventType::Tap, [this](int s, Event&) { funcion(s); }, connections_);

    // Entering a pro state wires its pro button; the clip itself starts in state 1.
    for (const Effect& e : effects_)
        if (e.proButton) keep(PRECONTENEDOR_->setStateScript(e.state, [this, b = e.proButton] { wireProButton(b); }));
}

void SpecialEffects::fretorno3(Event&) {
    ctx_.navigator.showMainMenu();  // destroys this screen: nothing may follow
}

void SpecialEffects::quitarSalvo(Event&) { flow_->quitarSalvo(); }

void SpecialEffects::funcion(int state) {
    if (PRECONTENEDOR_->currentState() != state) proTap_ = {};
    PRECONTENEDOR_->gotoAndStop(state);
}

void SpecialEffects::wireProButton(int button) {
    // One attachment per entry, whatever came before: the button is new with its state.
    Node& b = needIn(*PRECONTENEDOR_, "b" + std::to_string(button) + "_pro");
    proTap_ = b.on(EventType::Tap, [this, button](Event& e) { flPro(button, e); });
}

void SpecialEffects::flPro(int, Event&) { ctx_.navigator.openUpgradeLink(); }

void SpecialEffects::placeThumbnails(const PixelBufferPtr& photo) {
    // The empty photo area's art lies under the clip: once a photo covers it, it would only be
    // drawn for nothing on every frame.
    photoWell_->setVisible(false);
    placeholder_->setVisible(false);
    for (Node* holder : contenedores_) {
        if (holder->numChildren() > 0) holder->removeChildAt(0);
        holder->addChild(std::make_unique<BitmapNode>(photo));
        resizeMe(*holder, kThumbBoxWidth, kThumbBoxHeight);
    }
}

}  // namespace tinta::app

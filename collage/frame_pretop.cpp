// SPDX-License-Identifier: GPL-3.0-or-later
#include "collage/frame_pretop.h"

#include "collage/frames_principal.h"
#include "common/gallery_flow_rows.h"

namespace tinta::app {

framePretop::framePretop(Node& node, AppContext& ctx)
    : Controller(node), ctx_(ctx), templates_(tableFamily(needTable(ctx.library, "collageLayouts"), "template", "layout")) {}

framePretop::~framePretop() = default;

void framePretop::setup() {
    frame480_ = &need("frame480");
    faja2_ = &need("templates/faja2");
    mascara_ = &need("templates/mascara");
    btnSave3_ = &need("btnSave3");
    b_retorno3_ = &need("b_retorno3");
    b_retorno4_ = &need("b_retorno4");
    salvo_ = &need("salvo");
    infoBox3_ = &need<TextField>("infoBox3");
    board_ = need("frame480/frame1024").controllerAs<framesPrincipal>();
    if (!board_) failMissingNode(node(), "frame480/frame1024", "framesPrincipal");

    // 1. Browsing mode.
    frame480_->setVisible(false);
    b_retorno4_->setVisible(false);
    btnSave3_->setVisible(false);
    // 2. The buttons.
    connections_.push_back(btnSave3_->on(EventType::Tap, [this](Event&) { saveImg3(); }));
    connections_.push_back(b_retorno3_->on(EventType::Tap, [this](Event&) { fretorno3(); }));
    connections_.push_back(b_retorno4_->on(EventType::Tap, [this](Event&) { fretorno4(); }));
    // 3. cr3, for saving only; 4. the badge.
    flow_ = std::make_unique<GalleryFlow>(ctx_, node(), galleryFlowRow(FlowRowId::Frames));
    connections_.push_back(salvo_->on(EventType::Tap, [this](Event&) { quitarSalvo(); }));
    // 5. The templates.
    wireFamily(node(), templateButtons(), EventType::Tap, [this](int n, Event&) { fmarco(n); }, connections_);
    // 6. The only vertical strip; a press clears the status, then hides the badge.
    strip_.bind(*faja2_, *mascara_, "vert", [this] {
        infoBox3_->setText("");
        salvo_->setVisible(false);
    });
}

bool framePretop::editing() const { return frame480_->visible(); }

void framePretop::fmarco(int n) {
    btnSave3_->setVisible(true);
    b_retorno3_->setVisible(false);
    b_retorno4_->setVisible(true);
    faja2_->setVisible(false);
    mascara_->setVisible(false);
    frame480_->setVisible(true);
    board_->showLayout(n);
}

void framePretop::fretorno4() {
    // The board is only hidden: it keeps its layout, photos and background.
    b_retorno4_->setVisible(false);
    b_retorno3_->setVisible(true);
    frame480_->setVisible(false);
    mascara_->setVisible(true);
    faja2_->setVisible(true);
    btnSave3_->setVisible(false);
}

// Destroys this screen: the last thing the handler does.
void framePretop::fretorno3() { ctx_.navigator.showMainMenu(); }

}  // namespace tinta::app

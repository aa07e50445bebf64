// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "common/gallery_flow.h"
#include "common/kinetic_strip.h"
#include "common/numbered.h"
#include "engine/node.h"
#include "engine/text_field.h"
#include "common/app_context.h"

namespace tinta::app {

class framesPrincipal;

// The frames screen, placed in AppRoot's state "frames": browsing mode shows the vertical strip
// of 72 templates, editing mode the collage board with the save button and a way back to the
// strip. It saves the board's square (0, 0)-(1024, 1024) at one unit per pixel.
class framePretop : public Controller {
public:
    static constexpr int kTemplates = 72;
    static constexpr int kSaveSide = 1024;

    // The template buttons and the layouts they open (marco1 ... marco25, marco26B, marco27 ...
    // marco72), read from the board's table collageLayouts.
    const std::vector<NumberedNode>& templateButtons() const { return templates_; }

    framePretop(Node& node, AppContext& ctx);
    ~framePretop() override;
    void setup() override;

    void fmarco(int n);  // fmarco1 ... fmarco72 (fmarco26B for marco26B)
    void fretorno4();
    void fretorno3();
    void saveImg3() { cr3().saveImg(); }
    void quitarSalvo() { cr3().quitarSalvo(); }

    bool editing() const;
    GalleryFlow& cr3() const { return *flow_; }
    framesPrincipal& board() const { return *board_; }
    KineticStrip& strip() { return strip_; }
    TextField& infoBox3() const { return *infoBox3_; }

private:
    AppContext& ctx_;
    Node *frame480_ = nullptr, *faja2_ = nullptr, *mascara_ = nullptr;
    Node *btnSave3_ = nullptr, *b_retorno3_ = nullptr, *b_retorno4_ = nullptr, *salvo_ = nullptr;
    TextField* infoBox3_ = nullptr;
    framesPrincipal* board_ = nullptr;
    KineticStrip strip_;
    std::unique_ptr<GalleryFlow> flow_;
    std::vector<NumberedNode> templates_;
};

}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <vector>

#include "common/app_context.h"
#include "common/gallery_flow.h"
#include "common/numbered.h"
#include "common/kinetic_strip.h"
#include "engine/pixel_buffer.h"
#include "engine/text_field.h"

namespace tinta::app {

// The colour-effects screen, hosted by AppRoot in its state "coloreffect": the photo in
// container2B and a strip of 74 preset thumbnails (the generated table colorEffectThumbnails:
// miniA1 ... miniL30), each showing the photo under its own filter list; a tap puts that list on
// the photo, which is saved at its own pixel size with the preset on it. The fields and
// handlers carry the screen's suffix 2B.
class ColorEffects : public Controller {
public:
    static constexpr double kThumbBoxWidth = 173, kThumbBoxHeight = 1000;

    ColorEffects(Node& view, AppContext& ctx);
    ~ColorEffects() override;
    // The screen's set-up, in its order.
    void setup() override;

    void fretorno2B(Event&);
    void quitarSalvo33(Event&);
    // The tap on thumbnail `number` (1 = miniA1): its filter list, copied, replaces container2B's.
    void onThumbnail(int number);

    GalleryFlow& flow() const { return *flow_; }
    KineticStrip2B& strip() { return strip_; }
    Node& container2B() const { return flow_->photoNode(); }
    TextField& infoBox2B() const { return *infoBox2B_; }
    int numThumbnails() const { return int(minis_.size()); }
    // By number, 1 to numThumbnails().
    Node& thumbnail(int number) const { return *minis_[size_t(number - 1)]; }
    Node& contenedorMini(int number) const { return *contenedores_[size_t(number - 1)]; }

private:
    // Load, steps 5 and 6: the thumbnails' taps (once per visit) and their copies of the photo.
    void placeThumbnails(const PixelBufferPtr& photo);

    AppContext& ctx_;
    TextField* infoBox2B_ = nullptr;
    Node* salvo33_ = nullptr;
    Node* faja2B_ = nullptr;
    std::vector<NumberedNode> family_;
    std::vector<Node*> minis_, contenedores_;
    KineticStrip2B strip_;
    std::unique_ptr<GalleryFlow> flow_;
    bool thumbnailsWired_ = false;
};

}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <vector>

#include "common/app_context.h"
#include "common/gallery_flow.h"
#include "common/kinetic_strip.h"
#include "common/numbered.h"
#include "common/photo_gestures.h"
#include "engine/clip.h"
#include "engine/pixel_buffer.h"
#include "engine/text_field.h"

namespace tinta::app {

// The special-effects screen, hosted by AppRoot in its state "specialEffect": the photo in
// container3 inside the effect clip PRECONTENEDOR, whose 75 states are a starting state and 74
// effects drawn around, over or under the gesture holder CENTRADO. A strip of 74 thumbnails
// (the generated table specialEffects: picture holders miniWA1 ... miniWP29, tap targets
// miniWPA1 ... miniWPP29) chooses the effect, also before any photo; the photo is placed with
// gestures (largest zoom 4) and the four rotate buttons, and the clip is saved at 1024 by 768.
// The 42 pro states each show a pro button (b2_pro ... b43_pro) that opens the upgrade link.
class SpecialEffects : public Controller {
public:
    static constexpr double kThumbBoxWidth = 173, kThumbBoxHeight = 400;
    static constexpr double kMaxZoom = 4;

    SpecialEffects(Node& view, AppContext& ctx);
    ~SpecialEffects() override;
    // The screen's set-up, in its order.
    void setup() override;

    void fretorno3(Event&);
    void quitarSalvo(Event&);
    // The tap handler of an effect (funcionA1 ... funcionP29): the clip goes to its state.
    void funcion(int state);
    // The pro button of the current state was tapped (fl2_pro ... fl43_pro).
    void flPro(int button, Event&);

    GalleryFlow& flow() const { return *flow_; }
    KineticStrip& strip() { return strip_; }
    PhotoGestures& gestures() const { return *gestures_; }
    Clip& PRECONTENEDOR() const { return *PRECONTENEDOR_; }
    Node& CENTRADO() const { return *CENTRADO_; }
    Node& container3() const { return flow_->photoNode(); }
    TextField& infoBox3() const { return *infoBox3_; }
    int numEffects() const { return int(effects_.size()); }
    // By strip number, 1 to numEffects().
    Node& contenedorMini(int number) const { return *contenedores_[size_t(number - 1)]; }

private:
    struct Effect {
        int state = 0;
        int proButton = 0;  // 0 for a plain effect
    };
    // Load, step 5: every thumbnail gets its own picture node of the one photo.
    void placeThumbnails(const PixelBufferPtr& photo);
    // The state script of a pro state: its pro button opens the upgrade link.
    void wireProButton(int button);

    AppContext& ctx_;
    TextField* infoBox3_ = nullptr;
    Node* salvo_ = nullptr;
    Node* photoWell_ = nullptr;    // the empty photo area, shown until the first photo
    Node* placeholder_ = nullptr;
    Clip* PRECONTENEDOR_ = nullptr;
    Node* CENTRADO_ = nullptr;
    std::vector<Effect> effects_;
    std::vector<NumberedNode> targets_;
    std::vector<Node*> contenedores_;
    KineticStrip strip_;
    std::unique_ptr<GalleryFlow> flow_;
    std::unique_ptr<PhotoGestures> gestures_;
    Connection proTap_;  // the pro button of the current state, if it is a pro state
};

}  // namespace tinta::app

#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/gallery_flow.h"
#include "common/kinetic_strip.h"
#include "engine/pixel_buffer.h"
#include "engine/text_field.h"
#include "shell/app_root.h"

namespace tinta::app {

// The colour-effects screen, hosted by AppRoot in its state "coloreffect": the photo in
// container2B and a strip of 74 preset thumbnails (miniA1 ... miniL30), each showing the photo
// under its own filter list; a tap puts that list on the photo, which is saved at its own
// pixel size with the preset on it. The fields and handlers carry the screen's suffix 2B.
class ColorEffects : public HostedScreen {
public:
    static constexpr int kThumbnails = 74;
    static constexpr double kPhotoBoxWidth = 700, kPhotoBoxHeight = 525;
    static constexpr double kThumbBoxWidth = 173, kThumbBoxHeight = 1000;

    // The thumbnails' preset ids in strip order: A1..A4, ..., K1..K4, then L1..L30.
    static const std::array<std::string, kThumbnails>& presetIds();
    // "miniA1" for index 0, ..., "miniL30" for index 73.
    static std::string thumbnailName(int index);
    // The colour-effects row of the gallery flow.
    static GalleryFlowRow flowRow();

    // The screen's set-up, in its order.
    ColorEffects(AppContext& ctx, Node& view);
    ~ColorEffects() override;

    void fretorno2B(Event&);
    void quitarSalvo33(Event&);
    // The tap on thumbnail `index`: its filter list, copied, replaces container2B's.
    void onThumbnail(int index);

    GalleryFlow& flow() const { return *flow_; }
    KineticStrip2B& strip() { return strip_; }
    Node& container2B() const { return flow_->photoNode(); }
    TextField& infoBox2B() const { return *infoBox2B_; }
    Node& thumbnail(int index) const { return *minis_[index]; }
    Node& contenedorMini(int index) const { return *contenedores_[index]; }

private:
    // Load, steps 5 and 6: the thumbnails' taps (once per visit) and their copies of the photo.
    void placeThumbnails(const PixelBufferPtr& photo);

    AppContext& ctx_;
    Node& view_;
    TextField* infoBox2B_ = nullptr;
    Node* salvo33_ = nullptr;
    std::array<Node*, kThumbnails> minis_{};
    std::array<Node*, kThumbnails> contenedores_{};
    KineticStrip2B strip_;
    std::unique_ptr<GalleryFlow> flow_;
    bool thumbnailsWired_ = false;
    std::vector<Connection> connections_;
};

}  // namespace tinta::app

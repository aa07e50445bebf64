#include "screens/color_effects.h"

#include "engine/bitmap_node.h"

namespace tinta::app {

const std::array<std::string, ColorEffects::kThumbnails>& ColorEffects::presetIds() {
    static const std::array<std::string, kThumbnails> ids = [] {
        std::array<std::string, kThumbnails> out;
        int i = 0;
        for (char letter = 'A'; letter <= 'K'; ++letter)
            for (int n = 1; n <= 4; ++n) out[i++] = std::string(1, letter) + std::to_string(n);
        for (int n = 1; n <= 30; ++n) out[i++] = "L" + std::to_string(n);
        return out;
    }();
    return ids;
}

std::string ColorEffects::thumbnailName(int index) { return "mini" + presetIds()[index]; }

GalleryFlowRow ColorEffects::flowRow() {
    GalleryFlowRow row;
    row.searchButton = "btnSearch2B";
    row.saveButton = "btnSave2B";
    row.statusText = "infoBox2B";
    row.indicator = "guardando33";
    row.badge = "salvo33";
    row.photoNodeName = "container2B";
    row.supportMessage = "Error: Camera Roll browsing or saving not supported.";
    row.firstStep = GalleryFlowRow::FirstStep::RemovePhotoAndClear;
    row.cancelText = "Search canceled";
    row.errorText = "Gallery error. You can only load from Gallery.";
    HolderRule holder;
    holder.holder = "PRECONTENEDOR2B/CENTRADO2B/CONTENEDORL2B";
    holder.boxWidth = kPhotoBoxWidth;
    holder.boxHeight = kPhotoBoxHeight;
    holder.emptyFirstChildren = 2;
    holder.content = HolderRule::Content::PhotoNode;
    row.holders = {holder};
    row.lastStep = GalleryFlowRow::LastStep::ClearStatus;
    row.savingText = "saving...";
    row.doneText = "Saved!!!";
    row.savesOnePhoto = true;
    return row;  // sourceNode and saveSize unset: the photo node at its own size
}

ColorEffects::ColorEffects(AppContext& ctx, Node& view) : ctx_(ctx), view_(view) {
    infoBox2B_ = &needIn<TextField>(view_, "infoBox2B");
    salvo33_ = &needIn(view_, "salvo33");
    Node& faja2B = needIn(view_, "faja2B");
    for (int i = 0; i < kThumbnails; ++i) {
        minis_[i] = faja2B.child(thumbnailName(i));
        if (!minis_[i]) failMissingNode(faja2B, thumbnailName(i), "a thumbnail");
        contenedores_[i] = &needIn(*minis_[i], "contenedor_mini");
    }
    flow_ = std::make_unique<GalleryFlow>(ctx_, view_, flowRow(),
                                          GalleryFlowHooks{[this](const PixelBufferPtr& p) { placeThumbnails(p); }});

    // 1. Pick, save and back.
    flow_->wireButtons();
    connections_.push_back(needIn(view_, "b_retorno2B").on(EventType::Tap, this, &ColorEffects::fretorno2B));
    // 2. The strip; a press on it hides the saved badge.
    strip_.bind(faja2B, needIn(view_, "mascara2B"), "HORZ2B", [this] { salvo33_->setVisible(false); });
    // 3. The gallery access (the flow) and a new, empty photo node.
    flow_->makePhotoNode();
    // 4. The support check.
    flow_->init();
    // 5. The saved badge hides itself when tapped.
    connections_.push_back(salvo33_->on(EventType::Tap, this, &ColorEffects::quitarSalvo33));
    // The thumbnails answer taps only once a photo has loaded (placeThumbnails).
}

ColorEffects::~ColorEffects() = default;

void ColorEffects::fretorno2B(Event&) {
    ctx_.root->showMainMenu();  // destroys this screen: nothing may follow
}

void ColorEffects::quitarSalvo33(Event&) { flow_->quitarSalvo(); }

void ColorEffects::onThumbnail(int index) {
    // Presets replace each other; an equal list leaves the photo node untouched.
    container2B().setFilters(minis_[index]->filters());
    flow_->showStatus("");
}

void ColorEffects::placeThumbnails(const PixelBufferPtr& photo) {
    if (!thumbnailsWired_) {
        // A tap does the same however often its handler has been attached, so once per visit.
        for (int i = 0; i < kThumbnails; ++i)
            connections_.push_back(minis_[i]->on(EventType::Tap, [this, i](Event&) { onThumbnail(i); }));
        thumbnailsWired_ = true;
    }
    for (Node* holder : contenedores_) {
        if (holder->numChildren() > 0) holder->removeChildAt(0);
        holder->addChild(std::make_unique<BitmapNode>(photo));
        resizeMe(*holder, kThumbBoxWidth, kThumbBoxHeight);
    }
}

}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bitmap_node.h"
#include "engine/node.h"
#include "engine/pixel_buffer.h"
#include "engine/text_field.h"
#include "platform/device.h"
#include "common/app_context.h"

namespace tinta::app {

// Fits `node` into a box of its parent's units by scaling it: each axis gets box / content
// size (the content measured in the node's own coordinates); with keepAspect both take the
// smaller of the two. A box height of 0 stands for the box width. The position is unchanged.
void resizeMe(Node& node, double boxWidth, double boxHeight = 0, bool keepAspect = true);

// Moves a fitted `node` so that the centre of its content lies on its parent's origin (the
// pivot of a gesture holder), so that a photo lands centred and turns and zooms about its
// middle. When `cover` (a box of the parent's units) is given and the fit leaves part of it
// uncovered, the node is first scaled up, both axes alike, just enough to cover it.
void centreOnOrigin(Node& node, std::optional<Rect> cover = std::nullopt);

// One holder that a load fills. Paths are relative to the flow's view and are resolved at
// every load, so holders inside clips that rebuild them are found afresh.
struct HolderRule {
    enum class Content {
        PhotoNode,   // the flow's photo node (with the bitmap node inside it)
        BitmapNode,  // a bitmap node of its own of the same photo; the photo node stays empty
    };
    enum class When {
        Always,
        Portrait,     // only for a photo higher than wide; the holder is shown, else hidden
        NotPortrait,  // only for a photo that is not portrait; the holder is shown, else hidden
    };
    std::string holder;  // "VERT1/CONTENEDORP"
    double boxWidth = 0, boxHeight = 0;
    // When set: the box used instead when the filled holder is wider than high.
    std::optional<std::pair<double, double>> wideBox{};
    int emptyFirstChildren = 1;  // how many times the holder's first child is removed first
    Content content = Content::PhotoNode;
    When when = When::Always;
    // The fitted photo's centre goes on the holder parent's origin (centreOnOrigin).
    bool centred = false;
};

// The decode that a fixed-size save needs to stay sharp up to `zoom`: the photo fitted by
// `rule` (turned to the photo's shape when the rule has a wide box), at `scale` save pixels per
// unit of the holder's parent with the user's zoom left out, times `zoom`.
device::DecodeSize sharpUpToZoom(const HolderRule& rule, double zoom, double scale = 1);

// One screen's values of the gallery flow: every screen's flow is the same sequence with its
// own row. Empty names mean the screen has no such control.
struct GalleryFlowRow {
    std::string searchButton;   // "btnSearch"
    std::string saveButton;     // "btnSave"
    std::string statusText;     // "infoBox"
    std::string indicator;      // "guardando3": shown from the save to its completion
    std::string badge;          // "salvo3": shown at completion, hidden by a tap on it
    std::string photoNodeName;  // "container": the photo node the flow makes

    std::string supportMessage;  // shown by init when the gallery cannot pick or add
    enum class FirstStep {
        None,                // the status text is left as it is
        ShowText,            // show firstStepText
        ClearStatus,         // empty the status text
        RemovePhotoAndClear, // take the shown photo out of the photo node, then clear
    };
    FirstStep firstStep = FirstStep::ClearStatus;
    std::string firstStepText;
    std::string cancelText = "Search canceled";  // "" shows nothing
    std::string errorText;                       // gallery and decoder errors

    std::vector<HolderRule> holders;
    enum class LastStep { ClearStatus, HideSearchButton };
    LastStep lastStep = LastStep::ClearStatus;

    bool canSave = true;
    std::string savingText = "Saving...";
    std::string doneText;
    std::string sourceNode;  // path in the view; "" = the photo node
    // Fixed bitmap size; unset = the source node's own width by height.
    std::optional<std::pair<int, int>> saveSize;
    // The saved image is the loaded photo changed: the gallery is given that photo's date taken
    // and camera so that it files the image beside it.
    bool savesOnePhoto = false;
    enum class SaveOrder {
        SavingShownFirst,  // indicator and saving text, then the image is drawn
        ClearThenRender,   // the status cleared, the image drawn, then indicator and text
    };
    SaveOrder saveOrder = SaveOrder::SavingShownFirst;

    // Texts for the two cases the sequence has no path of its own for.
    std::string nothingToSaveText = "Load a photo first.";
    std::string notSavedText = "Image not saved.";
};

// What a screen adds to the load. Called in step 5, after the holders are filled and fitted,
// with the one decoded buffer (no copies are made).
struct GalleryFlowHooks {
    std::function<void(const PixelBufferPtr& photo)> placeThumbnails{};
    // The most of the photo the screen can show, asked for at each pick (a collage slot
    // shows a small part of a large photo); unset decodes at full size.
    std::function<std::optional<device::DecodeSize>()> decodeSize{};
    // What a centred photo covers at its first placement, in the units of its holder's parent
    // (a collage cell); unset covers nothing more than the fit gives.
    std::function<std::optional<Rect>()> coverBox{};
    // Where the flow's texts go when its view has no status text of its own (a collage slot
    // says its errors in the frames screen's); null or unset shows them nowhere.
    std::function<TextField*()> statusText{};
};

// Pick, decode, place, fit, render and add to the gallery for one screen. Made at the
// screen's set-up and dropped when the screen is left; dropping it drops its pending requests,
// so completions that arrive after the screen was left are never delivered.
class GalleryFlow {
public:
    GalleryFlow(AppContext& ctx, Node& view, GalleryFlowRow row, GalleryFlowHooks hooks = {});
    ~GalleryFlow();
    GalleryFlow(const GalleryFlow&) = delete;
    GalleryFlow& operator=(const GalleryFlow&) = delete;

    // The set-up's parts; each screen calls them in its own order, and wires the badge to its
    // own handler (quitarSalvo3, quitarSalvo33, ...), which calls quitarSalvo.
    void makePhotoNode();
    void wireButtons();  // search -> onSearch, save -> saveImg
    // Support check: shows the row's support message when the gallery cannot pick or add.
    void init();

    void onSearch();
    // A photo dropped on the view (from outside the app) loads as a pick of it would.
    void onDrop(const device::GalleryItem& item);
    void addBrowseListeners();
    void removeBrowseListeners();
    void onCancel();
    void onError(const std::string& cause);
    void onImgSelect(const device::GalleryItem& item);
    void onImageLoaded(const PixelBufferPtr& photo);
    void saveImg();
    void onSave(const device::AddResult& result);
    void quitarSalvo();

    // The photo node (a plain container holding at most the photo's bitmap node).
    Node& photoNode() const { return *photoNode_; }
    // The shown photo's bitmap node inside the photo node, or null.
    BitmapNode* photoBitmap() const;
    // The last decoded photo, or null.
    const PixelBufferPtr& photo() const { return photo_; }
    void showStatus(const std::string& text);
    // The status text the flow writes to: its view's own, else the one its hooks give.
    TextField* statusText() const;
    Node* badge() const { return badge_; }

    bool listeningToGallery() const { return browsing_; }
    bool listeningToDecoder() const { return decodeRequest_ != nullptr; }
    bool listeningForSave() const { return savingListened_; }

private:
    void firstStep();
    void placeIn(const HolderRule& rule, Node& holder);
    std::unique_ptr<Node> detachPhotoNode();

    AppContext& ctx_;
    Node& view_;
    GalleryFlowRow row_;
    GalleryFlowHooks hooks_;
    TextField* status_ = nullptr;
    Node* indicator_ = nullptr;
    Node* badge_ = nullptr;
    Node* photoNode_ = nullptr;
    std::unique_ptr<Node> ownedPhotoNode_;  // while the photo node is in no holder
    PixelBufferPtr photo_;
    device::PhotoInfo photoInfo_;  // of the last decoded photo
    bool portrait_ = false;
    bool browsing_ = false;
    device::RequestPtr pickRequest_;
    device::RequestPtr decodeRequest_;
    // The one save that runs: from the tap on save until its outcome is shown, further taps on
    // save do nothing.
    device::RequestPtr addRequest_;
    bool savingListened_ = false;
    // The art of the save's source at the save's size, asked for ahead of a tap on save each
    // time the source changes, and held so that a save finds it made.
    void keepSaveArtAhead();
    std::vector<std::shared_ptr<const ArtRaster>> saveArt_;
    uint64_t saveArtVersion_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace tinta::app

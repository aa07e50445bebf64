// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gallery_flow.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/renderer/art_service.h"
#include "engine/renderer/renderer.h"
#include "engine/snapshot.h"

namespace tinta::app {

void resizeMe(Node& node, double boxWidth, double boxHeight, bool keepAspect) {
    if (boxHeight == 0) boxHeight = boxWidth;
    Rect content = node.contentBounds();
    if (content.w <= 0 || content.h <= 0) return;  // nothing to fit: a scale would be infinite
    double sx = boxWidth / content.w;
    double sy = boxHeight / content.h;
    if (keepAspect) {
        if (sx < sy)
            sy = sx;
        else
            sx = sy;
    }
    node.setScale(sx, sy);
}

void centreOnOrigin(Node& node, std::optional<Rect> cover) {
    Rect content = node.contentBounds();
    if (content.w <= 0 || content.h <= 0) return;
    double sx = node.scaleX(), sy = node.scaleY();
    if (cover) {
        // The centred content reaches half its size either way from the origin.
        double halfW = std::max(-cover->x, cover->x + cover->w);
        double halfH = std::max(-cover->y, cover->y + cover->h);
        double k = std::max({1.0, 2 * halfW / (content.w * sx), 2 * halfH / (content.h * sy)});
        sx *= k;
        sy *= k;
        node.setScale(sx, sy);
    }
    node.setPosition(-(content.x + content.w / 2) * sx, -(content.y + content.h / 2) * sy);
}

device::DecodeSize sharpUpToZoom(const HolderRule& rule, double zoom, double scale) {
    auto side = [&](double length) { return std::max(1, int(std::ceil(length * scale * zoom))); };
    return {side(rule.boxWidth), side(rule.boxHeight), rule.wideBox.has_value()};
}

GalleryFlow::GalleryFlow(AppContext& ctx, Node& view, GalleryFlowRow row, GalleryFlowHooks hooks)
    : ctx_(ctx), view_(view), row_(std::move(row)), hooks_(std::move(hooks)) {
    if (!row_.statusText.empty()) status_ = &needIn<TextField>(view_, row_.statusText);
    if (!row_.indicator.empty()) indicator_ = &needIn(view_, row_.indicator);
    if (!row_.badge.empty()) badge_ = &needIn(view_, row_.badge);
    // Where a photo can be searched for, one can be dropped; the innermost flow under the
    // point takes it (a collage slot before its board).
    if (!row_.searchButton.empty())
        connections_.push_back(view_.on(EventType::Drop, [this](Event& e) {
            e.stopPropagation();
            const size_t slash = e.dropped.find_last_of('/');
            onDrop({e.dropped, slash == std::string::npos ? e.dropped : e.dropped.substr(slash + 1)});
        }));
}

GalleryFlow::~GalleryFlow() = default;

void GalleryFlow::makePhotoNode() {
    ownedPhotoNode_ = std::make_unique<Node>();
    ownedPhotoNode_->setName(row_.photoNodeName);
    photoNode_ = ownedPhotoNode_.get();
}

void GalleryFlow::wireButtons() {
    if (!row_.searchButton.empty())
        connections_.push_back(needIn(view_, row_.searchButton).on(EventType::Tap, [this](Event&) { onSearch(); }));
    if (!row_.saveButton.empty() && row_.canSave) {
        connections_.push_back(needIn(view_, row_.saveButton).on(EventType::Tap, [this](Event&) { saveImg(); }));
        if (row_.saveSize && !row_.sourceNode.empty())
            connections_.push_back(view_.on(EventType::Tick, [this](Event&) { keepSaveArtAhead(); }));
    }
}

void GalleryFlow::keepSaveArtAhead() {
    const Node& source = needIn(view_, row_.sourceNode);
    if (source.subtreeVersion() == saveArtVersion_) return;
    saveArtVersion_ = source.subtreeVersion();
    saveArt_ = ctx_.renderer.prefetchForSave(source);
}

void GalleryFlow::init() {
    auto& gallery = ctx_.device.gallery();
    if ((!gallery.canPick() || !gallery.canAdd()) && !row_.supportMessage.empty()) showStatus(row_.supportMessage);
}

TextField* GalleryFlow::statusText() const {
    if (status_) return status_;
    return hooks_.statusText ? hooks_.statusText() : nullptr;
}

void GalleryFlow::showStatus(const std::string& text) {
    if (TextField* status = statusText()) status->setText(text);
}

void GalleryFlow::onSearch() {
    firstStep();
    addBrowseListeners();
    pickRequest_ = ctx_.device.gallery().pick([this](const device::PickResult& r) {
        if (!browsing_) return;
        switch (r.kind) {
            case device::PickResult::Kind::Selected: onImgSelect(r.item); break;
            case device::PickResult::Kind::Cancelled: onCancel(); break;
            case device::PickResult::Kind::Error: onError(r.error); break;
        }
    });
}

void GalleryFlow::onDrop(const device::GalleryItem& item) {
    firstStep();
    onImgSelect(item);
}

void GalleryFlow::firstStep() {
    switch (row_.firstStep) {
        case GalleryFlowRow::FirstStep::None: break;
        case GalleryFlowRow::FirstStep::ShowText: showStatus(row_.firstStepText); break;
        case GalleryFlowRow::FirstStep::ClearStatus: showStatus(""); break;
        case GalleryFlowRow::FirstStep::RemovePhotoAndClear:
            if (photoNode_) photoNode_->removeAllChildren();
            showStatus("");
            break;
    }
}

void GalleryFlow::addBrowseListeners() { browsing_ = true; }
void GalleryFlow::removeBrowseListeners() { browsing_ = false; }

void GalleryFlow::onCancel() {
    if (!row_.cancelText.empty()) showStatus(row_.cancelText);
    removeBrowseListeners();
}

// The row's fixed text; the cause is for the device's own reporting, never shown.
void GalleryFlow::onError(const std::string&) { showStatus(row_.errorText); }

void GalleryFlow::onImgSelect(const device::GalleryItem& item) {
    removeBrowseListeners();
    // A new request per pick: replacing the old one drops it, so an earlier pick that is still
    // decoding never arrives.
    std::optional<device::DecodeSize> size;
    if (hooks_.decodeSize) size = hooks_.decodeSize();
    decodeRequest_ = ctx_.device.decoder().load(
        item,
        [this](const device::DecodeResult& r) {
            if (r.ok()) {
                photoInfo_ = r.info;
                onImageLoaded(r.image);
            } else {
                decodeRequest_.reset();  // a failed decode has nothing more to say
                onError(r.error);
            }
        },
        size);
}

BitmapNode* GalleryFlow::photoBitmap() const {
    return photoNode_ ? dynamic_cast<BitmapNode*>(photoNode_->childAt(0)) : nullptr;
}

std::unique_ptr<Node> GalleryFlow::detachPhotoNode() {
    if (ownedPhotoNode_) return std::move(ownedPhotoNode_);
    return photoNode_->parent()->removeChild(photoNode_);
}

void GalleryFlow::placeIn(const HolderRule& rule, Node& holder) {
    for (int i = 0; i < rule.emptyFirstChildren && holder.numChildren() > 0; ++i) {
        std::unique_ptr<Node> first = holder.removeChildAt(0);
        if (first.get() == photoNode_) ownedPhotoNode_ = std::move(first);  // put back below
    }
    if (rule.content == HolderRule::Content::PhotoNode)
        holder.addChild(detachPhotoNode());
    else
        holder.addChild(std::make_unique<BitmapNode>(photo_));
}

void GalleryFlow::onImageLoaded(const PixelBufferPtr& photo) {
    if (!photo) return;
    photo_ = photo;
    portrait_ = photo->uprightHeight() > photo->uprightWidth();

    bool usesPhotoNode = false;
    for (const HolderRule& r : row_.holders) usesPhotoNode |= r.content == HolderRule::Content::PhotoNode;
    if (usesPhotoNode && photoNode_) {
        photoNode_->removeAllChildren();
        photoNode_->addChild(std::make_unique<BitmapNode>(photo_));
    }

    for (const HolderRule& rule : row_.holders) {
        Node& holder = needIn(view_, rule.holder);
        bool applies = rule.when == HolderRule::When::Always ||
                       (rule.when == HolderRule::When::Portrait) == portrait_;
        if (rule.when != HolderRule::When::Always) holder.setVisible(applies);
        if (!applies) continue;
        placeIn(rule, holder);
        double w = rule.boxWidth, h = rule.boxHeight;
        if (rule.wideBox) {
            Rect filled = holder.contentBounds();
            if (filled.w > filled.h) std::tie(w, h) = *rule.wideBox;
        }
        resizeMe(holder, w, h);
        if (rule.centred) centreOnOrigin(holder, hooks_.coverBox ? hooks_.coverBox() : std::nullopt);
    }

    if (hooks_.placeThumbnails) hooks_.placeThumbnails(photo_);
    decodeRequest_.reset();
    if (row_.lastStep == GalleryFlowRow::LastStep::ClearStatus) {
        showStatus("");
    } else {
        if (!row_.searchButton.empty()) needIn(view_, row_.searchButton).setVisible(false);
        // A status text shared with the screen loses the error this load made good, and
        // nothing else the screen said.
        if (TextField* status = statusText(); status && status->text() == row_.errorText) status->setText("");
    }
}

void GalleryFlow::saveImg() {
    // A tap while a save runs is a duplicate of that tap, not a second wish: the save that runs
    // is the one whose outcome is shown.
    if (savingListened_) return;
    Node* source = row_.sourceNode.empty() ? photoNode_ : &needIn(view_, row_.sourceNode);
    int w = 0, h = 0;
    if (row_.saveSize) {
        std::tie(w, h) = *row_.saveSize;
    } else if (source) {
        Rect own = source->contentBounds();
        w = int(std::lround(own.w));
        h = int(std::lround(own.h));
    }
    // An own-size save with no photo shown would hand the gallery an image of no pixels.
    if (!source || w <= 0 || h <= 0) {
        showStatus(row_.nothingToSaveText);
        return;
    }
    bool savingFirst = row_.saveOrder == GalleryFlowRow::SaveOrder::SavingShownFirst;
    if (savingFirst) {
        if (indicator_) indicator_->setVisible(true);
        showStatus(row_.savingText);
    } else {
        showStatus("");
    }
    // The image is drawn on the gallery's worker from a copy of what the screen shows now, so
    // the frames keep coming while it is made and what was on screen at the tap is what is
    // saved. A source the copy cannot take whole is drawn here instead.
    device::Gallery::ImageMaker make;
    std::shared_ptr<const Node> shown;
    if (PixelBuffer::sizeAllowed(w, h)) shown = snapshotForDrawing(*source);
    if (shown) {
        // The art made ahead at the save's size is drawn as it is, not rasterised again.
        std::vector<std::shared_ptr<const ArtRaster>> ready = ctx_.renderer.prefetchForSave(*source);
        std::erase_if(ready, [](const auto& r) { return !r->ready() || !r->pixels(); });
        make = [shown, w, h, ready = std::move(ready)] {
            Renderer renderer;
            renderer.useRasters(ready);
            return renderer.renderToBitmap(*shown, w, h);
        };
    } else {
        std::shared_ptr<PixelBuffer> image = ctx_.renderer.renderToBitmap(*source, w, h);
        if (!image) {  // beyond what the device can hold
            if (indicator_) indicator_->setVisible(false);
            showStatus(row_.notSavedText);
            return;
        }
        make = [image] { return image; };
    }
    if (!savingFirst) {
        if (indicator_) indicator_->setVisible(true);
        showStatus(row_.savingText);
    }
    savingListened_ = true;
    std::optional<device::PhotoInfo> from;
    if (row_.savesOnePhoto) from = photoInfo_;
    addRequest_ = ctx_.device.gallery().addMade(
        std::move(make), [this](const device::AddResult& r) {
            if (savingListened_) onSave(r);
        },
        std::move(from));
}

void GalleryFlow::onSave(const device::AddResult& result) {
    if (result.ok) {
        if (badge_) badge_->setVisible(true);
        if (indicator_) indicator_->setVisible(false);
        showStatus(row_.doneText);
    } else {
        // The gallery refused the image: end the saving state instead of leaving it up.
        if (indicator_) indicator_->setVisible(false);
        showStatus(row_.notSavedText);
    }
    savingListened_ = false;
}

void GalleryFlow::quitarSalvo() {
    if (badge_) badge_->setVisible(false);
}

}  // namespace tinta::app

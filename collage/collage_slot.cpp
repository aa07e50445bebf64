// SPDX-License-Identifier: GPL-3.0-or-later
#include "collage/collage_slot.h"

#include <algorithm>
#include <cmath>

#include "common/gallery_flow_rows.h"

namespace tinta::app {

CollageSlot::CollageSlot(Node& node, AppContext& ctx, const SlotVariant& variant)
    : Controller(node), ctx_(ctx), variant_(variant) {}

CollageSlot::~CollageSlot() = default;

void CollageSlot::setup() {
    btnSearch3_ = &need("btnSearch3");
    pre_ = &need("PRECONTENEDOR");
    centrado_ = &need("PRECONTENEDOR/CENTRADO");
    holder_ = &need("PRECONTENEDOR/CENTRADO/CONTENEDORL3");
    // Whatever the art put in the holder is removed by the first load; start without it.
    holder_->removeAllChildren();

    keep(btnSearch3_->on(EventType::Tap, [this](Event&) { onSearch3(); }));
    PhotoGesturesConfig gestures;
    gestures.listener = pre_;
    gestures.holder = centrado_;
    gestures.minScale = kMinScale;
    gestures.maxScale = kMaxScale;
    gestures_ = std::make_unique<PhotoGestures>(ctx_.stage, std::move(gestures));

    GalleryFlowHooks hooks;
    hooks.decodeSize = [this]() -> std::optional<device::DecodeSize> { return decodeSize(); };
    centradoAtSetup_ = centrado_->localTransform();
    hooks.coverBox = [this] { return cellBox(); };
    hooks.statusText = [this] { return screenStatus(); };
    flow_ = std::make_unique<GalleryFlow>(ctx_, node(), galleryFlowRow(variant_.flowRow), std::move(hooks));
    flow_->init();  // the check runs and, with no status text, shows nothing
}

void CollageSlot::empty() {
    if (!filled()) return;
    holder_->removeChildAt(0);
    btnSearch3_->setVisible(true);
}

std::optional<Rect> CollageSlot::cellBox() const {
    // The slot's mask is the cell's shape, a sibling of the slot in the layout; a shape's box
    // is what a centred photo must reach to cover it, whatever the shape.
    const Node* mask = node().mask();
    if (!mask || !node().parent() || mask->parent() != node().parent()) return std::nullopt;
    Affine maskToHolderParent = centradoAtSetup_.inverted() * pre_->localTransform().inverted() *
                                node().localTransform().inverted() * mask->localTransform();
    Rect box = maskToHolderParent.mapRect(mask->contentBounds());
    if (box.empty()) return std::nullopt;
    return box;
}

TextField* CollageSlot::screenStatus() const {
    // Looked up when there is something to say: the slot is made with its layout, inside a
    // board that may not be in its screen yet.
    for (Node* n = node().parent(); n; n = n->parent())
        if (auto* status = dynamic_cast<TextField*>(n->child(kScreenStatus))) return status;
    return nullptr;
}

device::DecodeSize CollageSlot::decodeSize() const {
    // CENTRADO's own zoom is the user's; the scale from its parent to the slot's parent (the
    // board, saved at one unit per pixel) is the art's.
    const Node* board = node().parent();
    Affine t = pre_->transformTo(board);
    double k = std::sqrt(std::fabs(t.determinant()));
    return sharpUpToZoom(galleryFlowRow(variant_.flowRow).holders.front(), kSharpUpToZoom, k);
}

}  // namespace tinta::app

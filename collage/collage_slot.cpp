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
    gestures.rotateTurns = variant_.rotateTurns;
    gestures_ = std::make_unique<PhotoGestures>(ctx_.stage, std::move(gestures));

    GalleryFlowHooks hooks;
    hooks.decodeSize = [this]() -> std::optional<device::DecodeSize> { return decodeSize(); };
    flow_ = std::make_unique<GalleryFlow>(ctx_, node(), galleryFlowRow(variant_.flowRow), std::move(hooks));
    flow_->init();  // the check runs and, with no status text, shows nothing
}

void CollageSlot::empty() {
    if (!filled()) return;
    holder_->removeChildAt(0);
    btnSearch3_->setVisible(true);
}

device::DecodeSize CollageSlot::decodeSize() const {
    // CENTRADO's own zoom is the user's; the scale from its parent to the slot's parent (the
    // board, saved at one unit per pixel) is the art's.
    const Node* board = node().parent();
    Affine t = pre_->transformTo(board);
    double k = std::sqrt(std::fabs(t.determinant()));
    const HolderRule& box = galleryFlowRow(variant_.flowRow).holders.front();
    auto side = [&](double length) { return int(std::ceil(length * k * kSharpUpToZoom)); };
    return {std::max(1, side(box.boxWidth)), std::max(1, side(box.boxHeight))};
}

}  // namespace tinta::app

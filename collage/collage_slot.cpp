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
    keep(pre_->on(EventType::Press, this, &CollageSlot::fl_StartDrag));
    keep(pre_->on(EventType::Release, this, &CollageSlot::fl_StopDrag));
    keep(pre_->on(EventType::Zoom, this, &CollageSlot::fl_ZoomHandler));
    keep(pre_->on(EventType::Rotate, this, &CollageSlot::fl_RotateHandler));

    GalleryFlowHooks hooks;
    hooks.decodeSize = [this]() -> std::optional<device::DecodeSize> { return decodeSize(); };
    flow_ = std::make_unique<GalleryFlow>(ctx_, node(), galleryFlowRow(variant_.flowRow), std::move(hooks));
    flow_->init();  // the check runs and, with no status text, shows nothing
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

void CollageSlot::fl_StartDrag(Event&) { ctx_.stage.startDrag(centrado_); }

void CollageSlot::fl_StopDrag(Event&) {
    if (ctx_.stage.dragged() == centrado_) ctx_.stage.stopDrag();
}

void CollageSlot::fl_ZoomHandler(Event& e) {
    // Multiply first, then limit, testing the horizontal scale only.
    const double f = (e.scaleX + e.scaleY) / 2;
    centrado_->setScale(centrado_->scaleX() * f, centrado_->scaleY() * f);
    if (centrado_->scaleX() > kMaxScale) centrado_->setScale(kMaxScale, kMaxScale);
    if (centrado_->scaleX() < kMinScale) centrado_->setScale(kMinScale, kMinScale);
}

void CollageSlot::fl_RotateHandler(Event& e) {
    if (variant_.turnsTouchedNode) {
        // The innermost touchable node under the gesture inside PRECONTENEDOR, or PRECONTENEDOR;
        // when that is CENTRADO, CENTRADO turns twice.
        Node* touched = e.target && pre_->contains(e.target) ? e.target : pre_;
        touched->setRotation(touched->rotation() + e.rotation);
    }
    centrado_->setRotation(centrado_->rotation() + e.rotation);
    if (e.phase == GesturePhase::End && ctx_.stage.dragged() == centrado_) ctx_.stage.stopDrag();
}

}  // namespace tinta::app

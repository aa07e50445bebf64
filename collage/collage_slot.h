// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "common/gallery_flow.h"
#include "common/gallery_flow_rows.h"
#include "common/photo_gestures.h"
#include "engine/node.h"
#include "engine/text_field.h"
#include "common/app_context.h"

namespace tinta::app {

// What tells the three slot classes apart: the gallery-flow row with its fit box of
// CONTENEDORL3. A two-finger turn turns CENTRADO alone in every class, so the photo turns
// once, about its centre; frames1copy10 is the class of the turned prints.
struct SlotVariant {
    std::string_view symbol;  // "frames1", "frames1copy2", "frames1copy10"
    FlowRowId flowRow;
};

// The three classes, as data.
inline constexpr SlotVariant kSlotVariants[] = {
    {"frames1", FlowRowId::Slot},
    {"frames1copy2", FlowRowId::SlotSquare},
    {"frames1copy10", FlowRowId::Slot},
};

// One photo cell of a collage layout: its own search button, its own gallery handle (cr3) and
// decoder of the latest pick (loader3), both held by its gallery flow, and its own gesture
// stage PRECONTENEDOR / CENTRADO / CONTENEDORL3. A tap anywhere on it reaches the layout,
// which selects it; the layout's delete reaches into CONTENEDORL3 and btnSearch3 by name.
class CollageSlot : public Controller {
public:
    static constexpr double kMinScale = 0.5, kMaxScale = 5;
    // The slot keeps the pixels a save can show of its photo zoomed to this factor.
    static constexpr double kSharpUpToZoom = 2;

    CollageSlot(Node& node, AppContext& ctx, const SlotVariant& variant);
    ~CollageSlot() override;
    // Wires btnSearch3, then PRECONTENEDOR's press, release, pinch and rotate, then makes cr3.
    void setup() override;

    void onSearch3() { cr3().onSearch(); }
    void onImgSelect3(const device::GalleryItem& item) { cr3().onImgSelect(item); }
    void onImageLoaded3(const PixelBufferPtr& photo) { cr3().onImageLoaded(photo); }
    void fl_StartDrag(Event& e) { gestures_->fl_StartDrag(e); }
    void fl_StopDrag(Event& e) { gestures_->fl_StopDrag(e); }

    // The cell, in the units of CENTRADO as the art placed it: a photo landing in the slot
    // is centred on CENTRADO's origin and covers this box. Null without a mask.
    std::optional<Rect> cellBox() const;
    // The status text of the screen around the slot (the frames screen's infoBox3), where the
    // slot says its errors; null when the slot is in no such screen.
    static constexpr std::string_view kScreenStatus = "infoBox3";
    TextField* screenStatus() const;

    // The size that a decode for this slot needs: the photo fitted into the box at the save's
    // scale of the slot, times kSharpUpToZoom.
    device::DecodeSize decodeSize() const;

    const SlotVariant& variant() const { return variant_; }
    GalleryFlow& cr3() const { return *flow_; }
    Node& btnSearch3() const { return *btnSearch3_; }
    Node& PRECONTENEDOR() const { return *pre_; }
    Node& CENTRADO() const { return *centrado_; }
    Node& CONTENEDORL3() const { return *holder_; }
    bool filled() const { return holder_->numChildren() > 0; }
    // Takes the photo out (the board's delete button): the cell shows its face and search
    // button again. An empty slot stays as it is.
    void empty();

private:
    AppContext& ctx_;
    const SlotVariant& variant_;
    Node* btnSearch3_ = nullptr;
    Node* pre_ = nullptr;
    Node* centrado_ = nullptr;
    Node* holder_ = nullptr;
    Affine centradoAtSetup_;  // the art's placement of CENTRADO: the first placement's frame
    std::unique_ptr<PhotoGestures> gestures_;
    std::unique_ptr<GalleryFlow> flow_;
};

}  // namespace tinta::app

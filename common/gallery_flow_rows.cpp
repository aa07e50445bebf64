// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gallery_flow_rows.h"

#include <array>

#include "common/enum_table.h"

namespace tinta::app {
namespace {

using First = GalleryFlowRow::FirstStep;
using Last = GalleryFlowRow::LastStep;
using Content = HolderRule::Content;
using When = HolderRule::When;

constexpr const char* kGalleryError = "Gallery error. You can only load from Gallery.";
constexpr const char* kCameraRollError = "Error on Camera Roll, browsing or saving - not supported.";
constexpr const char* kReadError = "Error reading gallery";

// The load columns: buttons, status text, support message, first step, error text, holders
// and fit boxes, last step. The save columns: saving text, source node, size, done text,
// indicator, badge. A row's unnamed controls are "" (the screen has none).

GalleryFlowRow manualAdjust() {
    GalleryFlowRow r;
    r.searchButton = "btnSearch", r.saveButton = "btnSave", r.statusText = "infoBox";
    r.supportMessage = "Camera or saving not supported.";
    r.firstStep = First::ShowText, r.firstStepText = "Manual Adjust";
    r.errorText = kGalleryError;
    r.holders = {{.holder = "VERT1/CONTENEDORP", .boxWidth = 525, .boxHeight = 525, .when = When::Portrait},
                 {.holder = "CONTENEDORL", .boxWidth = 437, .boxHeight = 437, .when = When::NotPortrait}};
    r.lastStep = Last::ClearStatus;
    r.photoNodeName = "container";
    r.savingText = "Saving...", r.doneText = "Image Saved!!!";
    r.indicator = "guardando3", r.badge = "salvo3";
    r.savesOnePhoto = true;
    return r;
}

GalleryFlowRow colorEffects() {
    GalleryFlowRow r;
    r.searchButton = "btnSearch2B", r.saveButton = "btnSave2B", r.statusText = "infoBox2B";
    r.supportMessage = "Error: Camera Roll browsing or saving not supported.";
    r.firstStep = First::RemovePhotoAndClear;
    r.errorText = kGalleryError;
    r.holders = {{.holder = "PRECONTENEDOR2B/CENTRADO2B/CONTENEDORL2B", .boxWidth = 700, .boxHeight = 525,
                  .emptyFirstChildren = 2}};
    r.lastStep = Last::ClearStatus;
    r.photoNodeName = "container2B";
    r.savingText = "saving...", r.doneText = "Saved!!!";
    r.indicator = "guardando33", r.badge = "salvo33";
    r.savesOnePhoto = true;
    return r;
}

GalleryFlowRow specialEffects() {
    GalleryFlowRow r;
    r.searchButton = "btnSearch3", r.saveButton = "btnSave3", r.statusText = "infoBox3";
    r.supportMessage = kCameraRollError;
    r.firstStep = First::None;
    r.errorText = kReadError;
    // By the filled holder's shape: wider than high 2000 by 1024, else 1024 by 2000.
    r.holders = {{.holder = "PRE/PRECONTENEDOR/CENTRADO/CONTENEDORL3", .boxWidth = 1024, .boxHeight = 2000,
                  .wideBox = std::pair{2000.0, 1024.0}, .centred = true}};
    r.lastStep = Last::ClearStatus;
    r.photoNodeName = "container3";
    r.savingText = "Saving...", r.sourceNode = "PRE/PRECONTENEDOR", r.saveSize = std::pair{1024, 768};
    r.doneText = "Image Saved!!!", r.indicator = "guardando", r.badge = "salvo";
    return r;
}

// The magazine and artistic screens are twins but for their fit box's height and save order.
GalleryFlowRow lookScreen(bool magazine) {
    GalleryFlowRow r;
    double boxHeight = magazine ? 2000 : 1400;
    r.searchButton = "btnSearch3", r.saveButton = "btnSave3", r.statusText = "infoBox3";
    r.supportMessage = kCameraRollError;
    r.firstStep = First::ClearStatus;
    r.errorText = kReadError;
    // Two bitmap nodes of the one photo; the photo node stays empty.
    r.holders = {{.holder = "PRE/PRECONTENEDOR/CENTRADO/CONTENEDORL3", .boxWidth = 1024, .boxHeight = boxHeight,
                  .content = Content::BitmapNode, .centred = true},
                 {.holder = "PRE/PRECONTENEDOR/CENTRADO/CONTENEDORL4", .boxWidth = 1024, .boxHeight = boxHeight,
                  .content = Content::BitmapNode, .centred = true}};
    r.lastStep = Last::ClearStatus;
    r.photoNodeName = "container3";
    r.savingText = "Saving...", r.sourceNode = "PRE/PRECONTENEDOR", r.saveSize = std::pair{1024, 1024};
    r.doneText = magazine ? "Saved" : "Saved!", r.indicator = "guardando", r.badge = "salvo";
    // The magazine clears its status, draws, then shows the saving state.
    r.saveOrder = magazine ? GalleryFlowRow::SaveOrder::ClearThenRender : GalleryFlowRow::SaveOrder::SavingShownFirst;
    return r;
}
GalleryFlowRow magazine() { return lookScreen(true); }
GalleryFlowRow artistic() { return lookScreen(false); }

GalleryFlowRow frames() {
    GalleryFlowRow r;
    // No search and no support check: the photos come from the slots.
    r.saveButton = "btnSave3", r.statusText = "infoBox3";
    r.savingText = "saving...", r.sourceNode = "frame480/frame1024", r.saveSize = std::pair{1024, 1024};
    r.doneText = "Saved!", r.indicator = "guardando", r.badge = "salvo";
    return r;
}

// frames1 and frames1copy10 fit into 1024 by 2000, frames1copy2 into the square.
GalleryFlowRow slot(bool square) {
    GalleryFlowRow r;
    // No status text, indicators or save of its own; an error is said in the frames
    // screen's status text (the slot's hooks give it), a cancel only stops the listening.
    r.searchButton = "btnSearch3";
    r.firstStep = First::None;
    r.cancelText = "";
    r.errorText = kReadError;
    r.holders = {{.holder = "PRECONTENEDOR/CENTRADO/CONTENEDORL3", .boxWidth = 1024,
                  .boxHeight = square ? 1024.0 : 2000.0, .content = Content::BitmapNode, .centred = true}};
    r.lastStep = Last::HideSearchButton;
    r.photoNodeName = "container3";
    r.canSave = false;
    return r;
}
GalleryFlowRow slotTall() { return slot(false); }
GalleryFlowRow slotSquare() { return slot(true); }

using Entry = EnumRow<FlowRowId, GalleryFlowRow>;
// One entry per FlowRowId, in the enum's order.
constexpr std::array kEntries = {
    Entry{FlowRowId::ManualAdjust, "ManualAdjust", manualAdjust},
    Entry{FlowRowId::ColorEffects, "ColorEffects", colorEffects},
    Entry{FlowRowId::SpecialEffects, "SpecialEffects", specialEffects},
    Entry{FlowRowId::Magazine, "Magazine", magazine},
    Entry{FlowRowId::Artistic, "Artistic", artistic},
    Entry{FlowRowId::Frames, "Frames", frames},
    Entry{FlowRowId::Slot, "Slot", slotTall},
    Entry{FlowRowId::SlotSquare, "SlotSquare", slotSquare},
};
static_assert(coversEnum(kEntries), "every FlowRowId has its row, in the enum's order");

}  // namespace

const char* flowRowName(FlowRowId id) { return kEntries[size_t(id)].name; }

const GalleryFlowRow& galleryFlowRow(FlowRowId id) {
    static const auto rows = makeRows(kEntries);
    return rows[size_t(id)];
}

}  // namespace tinta::app

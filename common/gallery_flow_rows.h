// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "common/gallery_flow.h"

namespace tinta::app {

// The screens and slots that run the gallery flow, one row each.
enum class FlowRowId {
    ManualAdjust,
    ColorEffects,
    SpecialEffects,
    Magazine,
    Artistic,
    Frames,     // the frames screen: its save only
    Slot,       // the collage slots frames1 and frames1copy10
    SlotSquare, // the collage slot frames1copy2
    Count,      // stays last: the rows' table is checked against it
};

// Every screen's values of the gallery flow, side by side (common/gallery_flow_rows.cpp).
const GalleryFlowRow& galleryFlowRow(FlowRowId id);
// The row's name as the enum spells it ("SlotSquare"), for traces and logs.
const char* flowRowName(FlowRowId id);

}  // namespace tinta::app

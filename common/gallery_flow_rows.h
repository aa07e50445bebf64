#pragma once
#include "common/gallery_flow.h"

namespace tinta::app {

// The screens and slots that run the gallery flow, one row each.
enum class FlowRowId {
    ManualAdjust,
    ColourEffects,
    SpecialEffects,
    Magazine,
    Artistic,
    Frames,     // the frames screen: its save only
    Slot,       // the collage slots frames1 and frames1copy10
    SlotSquare, // the collage slot frames1copy2
};

// Every screen's values of the gallery flow, side by side (common/gallery_flow_rows.cpp).
const GalleryFlowRow& galleryFlowRow(FlowRowId id);

}  // namespace tinta::app

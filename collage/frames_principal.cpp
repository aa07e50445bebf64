// SPDX-License-Identifier: GPL-3.0-or-later
#include "collage/frames_principal.h"

#include "collage/collage_slot.h"
#include "common/numbered.h"

namespace tinta::app {

namespace {

// The board's table: a row per layout in order, whose runs cover a1 ... a232 one after another.
std::array<LayoutRun, framesPrincipal::kLayouts> readLayouts(const SceneLibrary& library) {
    const Table& t = needTable(library, "collageLayouts");
    const int layout = needColumn(t, "layout"), first = needColumn(t, "firstSlot"), slots = needColumn(t, "slots");
    if (t.size() != size_t(framesPrincipal::kLayouts)) failBadTable(t.name, std::to_string(t.size()) + " rows for the 72 layouts");
    std::array<LayoutRun, framesPrincipal::kLayouts> runs{};
    int next = 1;
    for (size_t r = 0; r < t.size(); ++r) {
        runs[r] = {t.integer(r, first), t.integer(r, slots)};
        // Each row must start where the one before ended: a run of 3 from slot 1 moves next to 4,
        // so the second row must begin at 4. A gap, an overlap, an empty run or a row out of order
        // is refused here.
        if (t.integer(r, layout) != int(r) + 1 || runs[r].first != next || runs[r].count < 1)
            failBadTable(t.name, "rows[" + std::to_string(r) + "] is not the run of layout " + std::to_string(r + 1));
        next += runs[r].count;
    }
    if (next - 1 != framesPrincipal::kSlots) failBadTable(t.name, "the runs do not cover the 232 slots");
    return runs;
}

}  // namespace

// Scans the half-open runs, so a run {4, 3} holds 4, 5 and 6. Zero, the value of an empty
// selection, lies in no run and gives 0.
int framesPrincipal::layoutOfSlot(int n) const {
    for (int k = 1; k <= kLayouts; ++k) {
        const LayoutRun& r = runs_[size_t(k - 1)];
        if (n >= r.first && n < r.first + r.count) return k;
    }
    return 0;
}

framesPrincipal::framesPrincipal(Node& node, AppContext& ctx)
    : Controller(node), clip_(nodeAs<Clip>(node)), ctx_(ctx), runs_(readLayouts(ctx.library)) {}

framesPrincipal::~framesPrincipal() = default;

void framesPrincipal::setup() {
    background_ = &need<Clip>("framebackground");
    for (int k = 1; k <= kLayouts; ++k) keep(clip_.setStateScript(k, [this, k] { layoutScript(k); }));
}

void framesPrincipal::wireChooser() {
    // The chooser and the background are in every state: wired once, they keep working, with
    // the chosen background and the strip's scroll, while the layouts change.
    if (chooserWired_) return;
    chooserWired_ = true;
    Node& faja2 = need("faja2");
    wireFamily(faja2, numberedFamily("fra", 1, kBackgrounds), EventType::Tap,
               [this](int n, Event&) { ffra(n); }, chooser_);
    strip_.bind(faja2, need("mascara"), "horz");
}

void framesPrincipal::layoutScript(int k) {
    if (k == 1) wireChooser();
    // Entering a layout forgets its earlier selection, so its delete button does nothing until a
    // slot is tapped.
    selframe_[size_t(k - 1)] = 0;
    // The old layout's connections go before the new ones are added; otherwise they would pile up
    // with each change of layout.
    layout_.clear();
    const LayoutRun& run = runs_[size_t(k - 1)];
    // The last number is inclusive, hence the -1.
    wireFamily(node(), numberedFamily("a", run.first, run.first + run.count - 1), EventType::Tap,
               [this](int n, Event&) { fa(n); }, layout_);
    const NumberedNode del{handlerName("delPhoto", k), k};
    wireFamily(node(), std::span(&del, 1), EventType::Tap, [this](int layout, Event&) { fdel(layout); }, layout_);
}

void framesPrincipal::showLayout(int n) {
    // Numbers outside 1 to 72 are ignored, so state 73 cannot be reached from here.
    if (n < 1 || n > kLayouts) return;
    clip_.gotoAndStop(n);
}

void framesPrincipal::fa(int n) {
    if (int k = layoutOfSlot(n)) selframe_[size_t(k - 1)] = n;
}

CollageSlot* framesPrincipal::slot(int n) const {
    // Looked up by name at each call, because the slots come and go with the clip's state and a
    // stored pointer could outlive its node.
    Node* a = node().child(handlerName("a", n));
    return a ? a->controllerAs<CollageSlot>() : nullptr;
}

void framesPrincipal::fdel(int k) {
    if (k < 1 || k > kLayouts) return;
    const int n = selframe_[size_t(k - 1)];
    // With no selection n is 0 and its layout is 0, which never equals a k that passed the range
    // check. The selection outlasts the delete; a repeat finds an empty slot and changes nothing.
    if (layoutOfSlot(n) != k) return;  // nothing of this layout selected
    if (CollageSlot* a = slot(n)) a->empty();
}

void framesPrincipal::ffra(int n) { background_->gotoAndStop(n); }

}  // namespace tinta::app

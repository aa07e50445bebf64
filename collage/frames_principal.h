// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <span>
#include <vector>

#include "common/kinetic_strip.h"
#include "engine/clip.h"
#include "engine/node.h"
#include "common/app_context.h"

namespace tinta::app {

class CollageSlot;

// The slots of one layout: a contiguous run of slot numbers, the runs in the layouts' order.
struct LayoutRun {
    int first, count;
};

// The collage board: a clip whose states 1 to 72 are the layouts (slots a1 ... a232 and one
// delete button each) and whose state 73 holds none; the background clip framebackground
// and its chooser strip faja2 / mascara are in every state. Selection is never shown.
class framesPrincipal : public Controller {
public:
    static constexpr int kLayouts = 72;
    static constexpr int kStates = 73;
    static constexpr int kSlots = 232;
    static constexpr int kBackgrounds = 37;

    // The runs of the 72 layouts, read from the table collageLayouts that tools/gen_collage.py
    // writes with the art (a table that does not cover a1 ... a232 in order is an asset fault).
    std::span<const LayoutRun, kLayouts> layouts() const { return std::span<const LayoutRun, kLayouts>(runs_); }
    // The layout holding slot n (1..232), or 0.
    int layoutOfSlot(int n) const;

    framesPrincipal(Node& node, AppContext& ctx);
    ~framesPrincipal() override;
    // Registers the layout scripts; the library then runs state 1's.
    void setup() override;

    // Goes to layout n (1..72) and rests there; the layout shown already keeps its photos.
    void showLayout(int n);

    void fa(int n);     // fa1 ... fa232
    void fdel(int k);   // fdel1 ... fdel72
    void ffra(int n);   // ffra1 ... ffra37

    Clip& clip() const { return clip_; }
    int currentLayout() const { return clip_.currentState(); }
    // selframe1 ... selframe72 (k from 1).
    int selframe(int k) const { return selframe_[size_t(k - 1)]; }
    // Slot a{n} of the current layout, or null when another layout is shown.
    CollageSlot* slot(int n) const;
    Clip& framebackground() const { return *background_; }
    KineticStrip& strip() { return strip_; }

private:
    void layoutScript(int k);
    void wireChooser();

    Clip& clip_;
    AppContext& ctx_;
    Clip* background_ = nullptr;
    std::array<LayoutRun, kLayouts> runs_{};
    std::array<int, kLayouts> selframe_{};
    KineticStrip strip_;
    bool chooserWired_ = false;
    std::vector<Connection> chooser_;
    std::vector<Connection> layout_;  // the current layout's taps
};

}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <optional>
#include <string_view>

#include "common/photo_gestures.h"
#include "engine/clip.h"
#include "engine/pixel_buffer.h"
#include "app/testing/harness.h"
#include "screens/preset_clips.h"

namespace tinta::testing {

// A small screen that holds one preset clip with a photo, laid out as the magazine and artistic
// screens hold theirs: PRE > PRECONTENEDOR (a 1024 x 1024 panel, what a save renders) >
// CENTRADO (the clip, its origin at the panel's centre) > CONTENEDORL3 and CONTENEDORL4, with
// those screens' photo gestures (bounds 0.5 to 5, the drag hides the top layer, all four
// rotate buttons in a bar above the panel). It lies over the app's main menu inside AppRoot's
// node, so the harness reaches its nodes by name; it goes when the fixture does.
class PresetClipFixture {
public:
    static constexpr int kSaveSize = 1024;
    static constexpr double kStageScale = 720.0 / kSaveSize;  // the panel across the stage
    static constexpr double kPanelTop = 140;                  // stage units

    PresetClipFixture(Harness& h, std::string_view clipSymbol);
    ~PresetClipFixture();
    PresetClipFixture(const PresetClipFixture&) = delete;
    PresetClipFixture& operator=(const PresetClipFixture&) = delete;

    // Puts one bitmap node over `photo` into each layer (no pixel copy), fitted into the panel
    // and centred on the clip's origin, replacing what the layers held.
    void load(const PixelBufferPtr& photo);
    bool gotoState(int n) { return CENTRADO_->gotoAndStop(n); }
    // PRECONTENEDOR drawn into a new 1024 x 1024 image, as a save does.
    std::shared_ptr<PixelBuffer> save() const;

    Harness& harness() const { return h_; }
    Node& PRE() const { return *PRE_; }
    Node& PRECONTENEDOR() const { return *PRECONTENEDOR_; }
    Clip& CENTRADO() const { return *CENTRADO_; }
    app::PresetClip& clip() const { return *clip_; }
    app::PhotoGestures& gestures() { return *gestures_; }

private:
    Harness& h_;
    Node* PRE_ = nullptr;
    Node* PRECONTENEDOR_ = nullptr;
    Clip* CENTRADO_ = nullptr;
    app::PresetClip* clip_ = nullptr;
    std::optional<app::PhotoGestures> gestures_;
};

}  // namespace tinta::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/gallery_flow.h"
#include "common/gallery_flow_rows.h"
#include "common/numbered.h"
#include "common/kinetic_strip.h"
#include "common/photo_gestures.h"
#include "engine/clip.h"
#include "engine/node.h"
#include "engine/pixel_buffer.h"
#include "engine/scene/table.h"
#include "engine/text_field.h"

namespace tinta::app {

// What tells the two look screens apart; everything else they share.
struct LookScreenValues {
    std::string_view clipSymbol;   // CENTRADO's preset clip
    std::string_view lookTable;    // the thumbnail table in the scene files
    FlowRowId flowRow;             // the fit box, texts and save order
    bool pencils;                  // pencil overlays, Posi and the pencil drag hook
    // The strip's press hook: hide the badge first (magazine) or clear the status first.
    bool hookHidesBadgeFirst;
};

// One thumbnail's row of the look table: the clip state it selects, its pencil overlay (0 for
// none, else 2..5), its colour overlay ("" for none) and whether the pro button shows.
struct LookRow {
    std::string thumbnail;
    int state = 1;
    int pencil = 0;
    std::string colour;
    bool pro = false;
};

// The magazine and artistic screens: a photo in the two layers of a preset clip (CENTRADO),
// a strip of 21 looks, each a clip state with its overlays, drag/pinch/turn of the photo and a
// 1024 x 1024 save of the stage PRECONTENEDOR. Written once; each screen is a set of values.
class LookScreen : public Controller {
public:
    static constexpr int kThumbnails = 21;
    static constexpr double kThumbBox = 130;
    static constexpr int kSaveSize = 1024;
    static constexpr double kMaxZoom = 5;  // the pinch's largest zoom

    LookScreen(Node& node, AppContext& ctx, const LookScreenValues& values);
    ~LookScreen() override;
    void setup() override;

    // The screen's thumbnail table as read from the scene files (an asset fault if missing).
    static std::vector<LookRow> readLooks(const SceneLibrary& library, std::string_view table);

    // The tap on thumbnail k (1..21).
    void funcionA(int k);
    void fl_StartDragHook();
    void fl_StopDragHook();
    void quitarSalvo(Event&);
    void update_pro(Event&);
    void fretorno3(Event&);

    const LookScreenValues& values() const { return values_; }
    const std::vector<LookRow>& looks() const { return looks_; }
    GalleryFlow& flow() const { return *flow_; }
    KineticStrip& strip() { return strip_; }
    PhotoGestures& gestures() const { return *gestures_; }
    Clip& centrado() const { return *centrado_; }
    Node& precontenedor() const { return *precontenedor_; }
    Node& topLayer() const;
    Node& bottomLayer() const;
    // The preset number now chosen on the artistic screen, 0 until a thumbnail is tapped.
    int Posi = 0;

private:
    void placeThumbnails(const PixelBufferPtr& photo);
    // Gives each thumbnail's two holders the blend and filters of its clip state, read from a
    // probe of the screen's own clip so the looks are defined in one place.
    void dressThumbnails();
    Node* pencil(int n) const;

    AppContext& ctx_;
    LookScreenValues values_;
    std::vector<LookRow> looks_;
    std::vector<NumberedNode> family_;
    Node* precontenedor_ = nullptr;
    Clip* centrado_ = nullptr;
    Node* updatePro_ = nullptr;
    Node* salvo_ = nullptr;
    std::vector<std::pair<std::string, Node*>> colourOverlays_;
    std::array<Node*, 4> pencils_{};  // pencil2 .. pencil5
    std::array<Node*, kThumbnails> minis_{};
    std::array<Node*, kThumbnails> miniBase_{};
    std::array<Node*, kThumbnails> miniOver_{};
    Point thumbOrigin_;  // the holders' place in a thumbnail before any photo
    KineticStrip strip_;
    std::unique_ptr<GalleryFlow> flow_;
    std::unique_ptr<PhotoGestures> gestures_;
};

// The screen labelled "magazine": 21 blends of the photo with a second copy of itself.
class magazine : public LookScreen {
public:
    static const LookScreenValues kValues;
    magazine(Node& node, AppContext& ctx) : LookScreen(node, ctx, kValues) {}
};

// The screen labelled "artistic": 21 pencil sketches of the photo.
class pencilSketcfaja : public LookScreen {
public:
    static const LookScreenValues kValues;
    pencilSketcfaja(Node& node, AppContext& ctx) : LookScreen(node, ctx, kValues) {}
};

}  // namespace tinta::app

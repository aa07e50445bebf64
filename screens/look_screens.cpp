// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/look_screens.h"

#include <cmath>
#include <map>

#include "engine/bitmap_node.h"
#include "engine/stage.h"

namespace tinta::app {

namespace {

constexpr std::string_view kStage = "PRE/PRECONTENEDOR";
constexpr std::string_view kLayerBottom = "CONTENEDORL3";
constexpr std::string_view kLayerTop = "CONTENEDORL4";
constexpr std::string_view kPlaceholderSymbol = "lookStagePlaceholder";

// Blur widths are device pixels; a thumbnail is the stage in miniature, so its blurs shrink
// with it and the thumbnail looks like the stage would at its size.
FilterList scaledForThumbnail(const FilterList& filters, double ratio) {
    FilterList out = filters;
    for (Filter& f : out)
        if (auto* blur = std::get_if<BlurFilter>(&f)) {
            blur->blurX *= ratio;
            blur->blurY *= ratio;
        }
    return out;
}

}  // namespace

const LookScreenValues magazine::kValues{"NUEVOFM", "magazineLooks", FlowRowId::Magazine,
                                         /*pencils=*/false, /*hookHidesBadgeFirst=*/true};

const LookScreenValues pencilSketcfaja::kValues{"MC_CENTRADO_PENCILSKETCH2", "artisticLooks", FlowRowId::Artistic,
                                                /*pencils=*/true, /*hookHidesBadgeFirst=*/false};

std::vector<LookRow> LookScreen::readLooks(const SceneLibrary& library, std::string_view name) {
    const Table* t = &needTable(library, name);
    int thumb = needColumn(*t, "thumbnail"), state = needColumn(*t, "state"),
        pencil = needColumn(*t, "pencil"), colour = needColumn(*t, "colour"), pro = needColumn(*t, "pro");
    std::vector<LookRow> rows;
    for (size_t r = 0; r < t->size(); ++r)
        rows.push_back({t->text(r, thumb), t->integer(r, state), t->integer(r, pencil), t->text(r, colour),
                        t->integer(r, pro) != 0});
    if (rows.size() != kThumbnails) failMissingTable(name, "a row per thumbnail");
    return rows;
}

LookScreen::LookScreen(Node& node, AppContext& ctx, const LookScreenValues& values)
    : Controller(node), ctx_(ctx), values_(values) {}

LookScreen::~LookScreen() = default;

Node& LookScreen::topLayer() const { return needIn(*centrado_, kLayerTop); }
Node& LookScreen::bottomLayer() const { return needIn(*centrado_, kLayerBottom); }

Node* LookScreen::pencil(int n) const { return n >= 2 && n <= 5 ? pencils_[size_t(n - 2)] : nullptr; }

void LookScreen::setup() {
    Node& view = node();
    looks_ = readLooks(ctx_.library, values_.lookTable);
    family_ = tableFamily(needTable(ctx_.library, values_.lookTable), "thumbnail", "number");
    precontenedor_ = &needIn(view, kStage);
    centrado_ = &needIn<Clip>(*precontenedor_, "CENTRADO");
    updatePro_ = &needIn(*precontenedor_, "update_pro");
    salvo_ = &needIn(view, "salvo");
    const Table* overlays = &needTable(ctx_.library, "lookOverlays");
    int overlayCol = needColumn(*overlays, "overlay");
    for (size_t r = 0; r < overlays->size(); ++r) {
        const std::string& name = overlays->text(r, overlayCol);
        colourOverlays_.emplace_back(name, &needIn(*precontenedor_, name));
    }
    if (values_.pencils)
        for (int n = 2; n <= 5; ++n) pencils_[size_t(n - 2)] = &needIn(*precontenedor_, handlerName("pencil", n));
    // The clip's pivot is the middle of the stage, so that zoom and turns happen about it; until
    // a photo arrives each layer shows the stage's placeholder over the square, and a photo
    // arriving is centred on the pivot by the load.
    for (std::string_view layer : {kLayerBottom, kLayerTop}) {
        Node& holder = needIn(*centrado_, layer);
        holder.setPosition(-kSaveSize / 2.0, -kSaveSize / 2.0);
        if (holder.numChildren() == 0) holder.addChild(ctx_.library.instantiate(kPlaceholderSymbol));
    }
    Node& faja2 = needIn(view, "faja2");
    for (int k = 1; k <= kThumbnails; ++k) {
        Node& mini = needIn(faja2, looks_[size_t(k - 1)].thumbnail);
        minis_[size_t(k - 1)] = &mini;
        miniBase_[size_t(k - 1)] = &needIn(mini, "contenedor_mini_base");
        miniOver_[size_t(k - 1)] = &needIn(mini, "contenedor_mini_over");
    }
    thumbOrigin_ = {miniBase_[0]->x(), miniBase_[0]->y()};
    // The 1024 square save never shows more of the photo than its fit zoomed in as far as the
    // pinch goes (CENTRADO's zoom is the user's; PRECONTENEDOR is saved at one unit per pixel).
    flow_ = std::make_unique<GalleryFlow>(
        ctx_, view, galleryFlowRow(values_.flowRow),
        GalleryFlowHooks{[this](const PixelBufferPtr& p) { placeThumbnails(p); },
                         [this] { return std::optional(sharpUpToZoom(galleryFlowRow(values_.flowRow).holders.front(), kMaxZoom)); }});

    // 1. Pick, save and back.
    flow_->wireButtons();
    keep(needIn(view, "b_retorno3").on(EventType::Tap, this, &LookScreen::fretorno3));
    // 2. The strip, with its press hook.
    TextField* status = flow_->statusText();
    strip_.bind(faja2, needIn(view, "mascara"), "horz", [this, status] {
        if (values_.hookHidesBadgeFirst) {
            salvo_->setVisible(false);
            status->setText("");
        } else {
            status->setText("");
            salvo_->setVisible(false);
        }
    });
    // 3. The stage's press, release, pinch and turn, then the four rotate buttons.
    PhotoGesturesConfig gestures;
    gestures.listener = precontenedor_;
    gestures.holder = centrado_;
    gestures.minScale = 0.5;
    gestures.maxScale = kMaxZoom;
    gestures.dragHook = [this] { fl_StartDragHook(); };
    gestures.dragUndo = [this] { fl_StopDragHook(); };
    gestures.rotateButtonsIn = &view;
    gestures_ = std::make_unique<PhotoGestures>(ctx_.stage, std::move(gestures));
    // 4. The gallery handle and its check.
    flow_->makePhotoNode();
    flow_->init();
    // 5. The saved badge.
    keep(salvo_->on(EventType::Tap, this, &LookScreen::quitarSalvo));
    // 6. Every overlay and the pro button hidden; no preset yet.
    for (auto& [name, overlay] : colourOverlays_) overlay->setVisible(false);
    for (Node* p : pencils_)
        if (p) p->setVisible(false);
    updatePro_->setVisible(false);
    Posi = 0;
    // 7. The thumbnails and the pro button.
    wireFamily(faja2, family_, EventType::Tap, [this](int k, Event&) { funcionA(k); }, connections_);
    keep(updatePro_->on(EventType::Tap, this, &LookScreen::update_pro));

    dressThumbnails();
}

void LookScreen::funcionA(int k) {
    const LookRow& look = looks_[size_t(k - 1)];
    if (!values_.pencils) centrado_->gotoAndStop(look.state);
    // Every overlay is set, shown or hidden: nothing is left as the last look had it.
    for (auto& [name, overlay] : colourOverlays_) overlay->setVisible(name == look.colour);
    for (int n = 2; n <= 5; ++n)
        if (Node* p = pencil(n)) p->setVisible(n == look.pencil);
    updatePro_->setVisible(look.pro);
    if (values_.pencils) {
        Posi = look.state;
        centrado_->gotoAndStop(look.state);
    }
}

// While the finger moves the photo, the plain (or grey) bottom layer shows alone.
void LookScreen::fl_StartDragHook() {
    topLayer().setVisible(false);
    if (Node* p = pencil(Posi)) p->setVisible(false);
}

void LookScreen::fl_StopDragHook() {
    topLayer().setVisible(true);
    if (Node* p = pencil(Posi)) p->setVisible(true);
}

void LookScreen::quitarSalvo(Event&) { flow_->quitarSalvo(); }

void LookScreen::update_pro(Event&) { ctx_.navigator.openUpgradeLink(); }

void LookScreen::fretorno3(Event&) {
    ctx_.navigator.showMainMenu();  // destroys this screen: nothing may follow
}

void LookScreen::placeThumbnails(const PixelBufferPtr& photo) {
    for (int i = 0; i < kThumbnails; ++i) {
        Rect box{};
        for (Node* holder : {miniBase_[size_t(i)], miniOver_[size_t(i)]}) {
            if (holder->numChildren() > 0) holder->removeChildAt(0);
            holder->addChild(std::make_unique<BitmapNode>(photo));
            resizeMe(*holder, kThumbBox, kThumbBox);
            // Centred in the thumbnail's square, and the look's overlays laid over the photo
            // alone, so a thumbnail is the look on the photo rather than on the rim.
            double w = holder->displayedWidth(), h = holder->displayedHeight();
            box = {thumbOrigin_.x + (kThumbBox - w) / 2, thumbOrigin_.y + (kThumbBox - h) / 2, w, h};
            holder->setPosition(box.x, box.y);
        }
        for (std::string_view art : {"lapiz", "color"})
            if (Node* overlay = minis_[size_t(i)]->child(art)) {
                Rect own = overlay->contentBounds();
                if (own.w <= 0 || own.h <= 0) continue;
                overlay->setPosition(box.x, box.y);
                overlay->setScale(box.w / own.w, box.h / own.h);
            }
    }
}

void LookScreen::dressThumbnails() {
    // A fresh clip of the screen's own class, sent to each thumbnail's state: its layers then
    // carry that state's settings, which the thumbnail's holders copy. The opacity is put back
    // before each state so a thumbnail shows its own state's, not the one left before it.
    std::unique_ptr<Node> probeNode = ctx_.library.instantiate(values_.clipSymbol);
    auto* probe = dynamic_cast<Clip*>(probeNode.get());
    if (!probe) failMissingNode(node(), values_.clipSymbol, "a preset clip");
    Node& top = needIn(*probe, kLayerTop);
    Node& bottom = needIn(*probe, kLayerBottom);
    // The thumbnail's share of the stage as the screen shows it.
    double shown = std::abs(precontenedor_->transformTo(&node()).a) * kSaveSize;
    double ratio = shown > 0 ? kThumbBox / shown : 1;
    struct Settings {
        BlendMode blend;
        double alpha;
        FilterList top, bottom;
    };
    std::map<int, Settings> byState;
    for (const LookRow& look : looks_) {
        if (byState.count(look.state)) continue;
        probe->gotoAndStop(1);
        top.setAlpha(1);
        probe->gotoAndStop(look.state);
        byState[look.state] = {top.blendMode(), top.alpha(), scaledForThumbnail(top.filters(), ratio),
                               scaledForThumbnail(bottom.filters(), ratio)};
    }
    for (int i = 0; i < kThumbnails; ++i) {
        const Settings& s = byState[looks_[size_t(i)].state];
        Node& over = *miniOver_[size_t(i)];
        over.setBlendMode(s.blend);
        over.setAlpha(s.alpha);
        over.setFilters(s.top);
        miniBase_[size_t(i)]->setFilters(s.bottom);
    }
}

}  // namespace tinta::app

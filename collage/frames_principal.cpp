#include "collage/frames_principal.h"

#include "collage/collage_slot.h"
#include "common/numbered.h"

namespace tinta::app {

namespace {
constexpr LayoutRun kRuns[framesPrincipal::kLayouts] = {
#include "collage/layout_table.inc"
};
}  // namespace

std::span<const LayoutRun, framesPrincipal::kLayouts> framesPrincipal::layouts() { return std::span(kRuns); }

int framesPrincipal::layoutOfSlot(int n) {
    for (int k = 1; k <= kLayouts; ++k) {
        const LayoutRun& r = kRuns[k - 1];
        if (n >= r.first && n < r.first + r.count) return k;
    }
    return 0;
}

framesPrincipal::framesPrincipal(Node& node, AppContext& ctx)
    : Controller(node), clip_(dynamic_cast<Clip&>(node)), ctx_(ctx) {}

framesPrincipal::~framesPrincipal() = default;

void framesPrincipal::setup() {
    background_ = &need<Clip>("framebackground");
    for (int k = 1; k <= kLayouts; ++k) clip_.setStateScript(k, [this, k] { layoutScript(k); });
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
    selframe_[size_t(k - 1)] = 0;
    layout_.clear();
    const LayoutRun& run = kRuns[k - 1];
    wireFamily(node(), numberedFamily("a", run.first, run.first + run.count - 1), EventType::Tap,
               [this](int n, Event&) { fa(n); }, layout_);
    const NumberedNode del{handlerName("delPhoto", k), k};
    wireFamily(node(), std::span(&del, 1), EventType::Tap, [this](int layout, Event&) { fdel(layout); }, layout_);
}

void framesPrincipal::showLayout(int n) {
    if (n < 1 || n > kLayouts) return;
    clip_.gotoAndStop(n);
}

void framesPrincipal::fa(int n) {
    if (int k = layoutOfSlot(n)) selframe_[size_t(k - 1)] = n;
}

CollageSlot* framesPrincipal::slot(int n) const {
    Node* a = node().child(handlerName("a", n));
    return a ? a->controllerAs<CollageSlot>() : nullptr;
}

void framesPrincipal::fdel(int k) {
    if (k < 1 || k > kLayouts) return;
    const int n = selframe_[size_t(k - 1)];
    if (layoutOfSlot(n) != k) return;  // nothing of this layout selected
    Node* a = node().child(handlerName("a", n));
    if (!a) return;
    Node& holder = need(handlerName("a", n) + "/PRECONTENEDOR/CENTRADO/CONTENEDORL3");
    if (holder.numChildren() == 0) return;  // already empty
    holder.removeChildAt(0);
    need(handlerName("a", n) + "/btnSearch3").setVisible(true);
}

void framesPrincipal::ffra(int n) { background_->gotoAndStop(n); }

}  // namespace tinta::app

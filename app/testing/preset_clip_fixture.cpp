// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/testing/preset_clip_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/app_context.h"
#include "common/gallery_flow.h"
#include "engine/bitmap_node.h"
#include "engine/shape_node.h"
#include "shell/app_root.h"

namespace tinta::testing {

namespace {
template <class T>
T* addNamed(Node& parent, std::unique_ptr<T> n, const char* name) {
    // Named first, because the next line gives the node away to its parent.
    n->setName(name);
    return parent.add(std::move(n));
}
}  // namespace

// Needs a harness whose app has started, and must be destroyed before it, since the destructor
// still reaches the app's root. An unknown symbol, or one that is no preset clip, aborts the
// program.
PresetClipFixture::PresetClipFixture(Harness& h, std::string_view clipSymbol) : h_(h) {
    app::AppContext& ctx = h.context();
    Node& appRoot = h.root().node();
    PRE_ = addNamed(appRoot, std::make_unique<Node>(), "PRE");
    PRE_->setPosition(0, kPanelTop);
    PRE_->setScale(kStageScale);
    auto panel = std::make_unique<ShapeNode>();
    panel->setSize(kSaveSize, kSaveSize);
    panel->setStyle({.fill = 0xff22232a});
    PRECONTENEDOR_ = addNamed(*PRE_, std::move(panel), "PRECONTENEDOR");
    std::unique_ptr<Node> clip = ctx.library.instantiate(clipSymbol);
    CENTRADO_ = dynamic_cast<Clip*>(clip.get());
    // Both pointers are taken while `clip` still owns the node; they stay good after the move
    // because the node itself stays in place.
    clip_ = clip ? clip->controllerAs<app::PresetClip>() : nullptr;
    if (!CENTRADO_ || !clip_) {
        std::fprintf(stderr, "preset clip fixture: \"%.*s\" is no preset clip\n", int(clipSymbol.size()), clipSymbol.data());
        std::abort();
    }
    CENTRADO_ = static_cast<Clip*>(addNamed(*PRECONTENEDOR_, std::move(clip), "CENTRADO"));
    CENTRADO_->setPosition(kSaveSize / 2.0, kSaveSize / 2.0);

    Node* bar = addNamed(appRoot, std::make_unique<Node>(), "rotateBar");
    // 140 + 1024 * 0.703125 + 16 = 876, which is 16 units past the panel's lower edge.
    bar->setPosition(0, kPanelTop + kSaveSize * kStageScale + 16);
    double x = 24;
    for (const auto& b : app::PhotoGestures::kRotateButtons) {
        auto button = std::make_unique<ShapeNode>();
        button->setName(std::string(b.node));
        button->setSize(150, 88);
        button->setStyle({.fill = 0xff2e3039, .radius = 20});
        button->setPosition(x, 0);
        bar->add(std::move(button));
        // A width of 150 and a gap of 24: buttons start at 24, 198, 372 and so on.
        x += 174;
    }
    app::PhotoGesturesConfig c;
    c.listener = PRECONTENEDOR_;
    c.holder = CENTRADO_;
    c.maxScale = 5;
    Node* top = &clip_->topLayer();
    // Captures the node pointer by value, as the local `top` is gone when the hook runs.
    c.dragHook = [top] { top->setVisible(false); };
    c.dragUndo = [top] { top->setVisible(true); };
    c.rotateButtonsIn = bar;
    gestures_.emplace(ctx.stage, std::move(c));
}

PresetClipFixture::~PresetClipFixture() {
    // The gestures hold pointers to the panel, clip and bar, so they go before those nodes.
    gestures_.reset();
    Node& appRoot = h_.root().node();
    // The bar has no member of its own and is found by name; removing PRE_ takes the panel and
    // clip with it.
    if (Node* bar = appRoot.child("rotateBar")) appRoot.removeChild(bar);
    appRoot.removeChild(PRE_);
}

void PresetClipFixture::load(const PixelBufferPtr& photo) {
    for (Node* layer : {&clip_->bottomLayer(), &clip_->topLayer()}) {
        layer->removeAllChildren();
        BitmapNode* b = addNamed(*layer, std::make_unique<BitmapNode>(photo), "photo");
        app::resizeMe(*b, kSaveSize, kSaveSize);
        // Must follow the resize, as it uses the fitted size: 1024 x 768 is placed at (-512,
        // -384), its middle on the layer's origin.
        b->setPosition(-b->displayedWidth() / 2, -b->displayedHeight() / 2);
    }
}

std::shared_ptr<PixelBuffer> PresetClipFixture::save() const {
    // Drawing starts at the panel, so the rotate bar, which hangs beside PRE, stays out of the
    // image.
    return h_.context().renderer.renderToBitmap(*PRECONTENEDOR_, kSaveSize, kSaveSize);
}

}  // namespace tinta::testing

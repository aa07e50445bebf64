// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of a subtree for drawing elsewhere (a save made on a worker): it draws exactly what
// the subtree drew when it was taken, whatever the subtree does afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/art.h"
#include "engine/picture_node.h"
#include "engine/renderer/art_service.h"
#include "engine/renderer/renderer.h"
#include "engine/shape_node.h"
#include "engine/snapshot.h"
#include "engine/text_field.h"
#include "tests/engine/renderer/renderer_test_support.h"

namespace tinta {
namespace {

using test::bitmapNode;
using test::makeBuffer;

ArtPtr circleArt() {
    auto art = Art::fromSvg("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                            "<circle cx='20' cy='20' r='18' fill='#2080ff'/></svg>",
                            "circle.svg");
    return art ? art.value() : nullptr;
}

// Every kind of node and every property that changes pixels: a turned, scaled holder with a
// mask inside, a blurred and tinted layer, blend modes, alpha, a hidden node, text and art.
struct Scene {
    Node root;
    Node* holder = nullptr;
    TextField* text = nullptr;
    ShapeNode* panel = nullptr;

    Scene() {
        panel = root.add(std::make_unique<ShapeNode>());
        panel->setSize(120, 90);
        panel->setStyle({.fill = 0xff30a050, .radius = 12});
        holder = root.add(std::make_unique<Node>());
        holder->setPosition(60, 40);
        holder->setScale(1.5, 1.2);
        holder->setRotation(20);
        auto* photo = holder->add(bitmapNode(makeBuffer(64, 48, [](int x, int y) {
            return argb(255, uint32_t(x * 4), uint32_t(y * 5), uint32_t((x ^ y) * 3 & 255));
        })));
        auto* round = holder->add(std::make_unique<ShapeNode>());
        round->setSize(50, 40);
        round->setStyle({.fill = 0xffffffff, .radius = 20});
        photo->setMask(round);
        auto* layer = root.add(std::make_unique<Node>());
        layer->setPosition(20, 70);
        layer->setAlpha(0.7);
        layer->setBlendMode(BlendMode::Multiply);
        ColorMatrixFilter warm;
        warm.m[0] = 0.8;
        warm.m[4] = 30;
        layer->setFilters({BlurFilter{3, 3, 2}, warm});
        layer->add(std::make_unique<PictureNode>(circleArt()));
        auto* hidden = root.add(std::make_unique<ShapeNode>());
        hidden->setSize(200, 200);
        hidden->setVisible(false);
        text = root.add(std::make_unique<TextField>());
        text->setPosition(10, 130);
        text->setBox(180, 40);
        text->setText("Tinta 12");
    }
};

TEST(Snapshot, DrawsWhatTheTreeDrewWhenItWasTaken) {
    Scene s;
    ASSERT_TRUE(s.root.childAt(2)->childAt(0) && static_cast<PictureNode*>(s.root.childAt(2)->childAt(0))->art());
    Renderer renderer;
    auto live = renderer.renderToBitmap(s.root, 200, 180);
    auto copy = snapshotForDrawing(s.root);
    ASSERT_TRUE(copy);
    auto drawn = Renderer().renderToBitmap(*copy, 200, 180);
    EXPECT_EQ(test::maxDiff(*live, *drawn), 0);

    // The live tree moves on; the copy keeps what it was.
    s.holder->setRotation(-35);
    s.text->setText("changed");
    s.panel->setVisible(false);
    auto later = renderer.renderToBitmap(s.root, 200, 180);
    EXPECT_GT(test::maxDiff(*live, *later), 50) << "the changes show on the live tree";
    EXPECT_EQ(test::maxDiff(*live, *Renderer().renderToBitmap(*copy, 200, 180)), 0);
}

TEST(Snapshot, RefusesAMaskOutsideTheSubtree) {
    Node root;
    auto* inside = root.add(std::make_unique<Node>());
    auto* mask = root.add(std::make_unique<ShapeNode>());
    mask->setSize(10, 10);
    auto* photo = inside->add(bitmapNode(makeBuffer(8, 8, [](int, int) { return 0xff808080u; })));
    photo->setMask(mask);
    EXPECT_EQ(snapshotForDrawing(*inside), nullptr);
    EXPECT_NE(snapshotForDrawing(root), nullptr);
}

// The art of a save's source asked for ahead on the service's workers, at the save's scale
// and turn, is what a save's renderer on another thread draws: the same pixels, no rasterising.
TEST(Snapshot, ASaveDrawsTheArtMadeAheadForIt) {
    Scene s;
    s.root.childAt(2)->setScale(2.5);  // art at a scale of its own, turned by nothing above it
    ArtService service(1);
    Renderer screen;
    screen.setArtService(&service);
    auto ahead = screen.prefetchForSave(s.root);
    ASSERT_EQ(ahead.size(), 1u) << "the one picture";
    for (int i = 0; i < 5000 && !ahead[0]->ready(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        service.tick();
    }
    ASSERT_TRUE(ahead[0]->ready());

    auto copy = snapshotForDrawing(s.root);
    Renderer alone, withAhead;
    withAhead.useRasters(ahead);
    auto expected = alone.renderToBitmap(*copy, 200, 180);
    auto drawn = withAhead.renderToBitmap(*copy, 200, 180);
    EXPECT_EQ(test::maxDiff(*expected, *drawn), 0);
    EXPECT_EQ(withAhead.stats().rasterised + 1, alone.stats().rasterised) << "the art was not rasterised again";
}

}  // namespace
}  // namespace tinta

// SPDX-License-Identifier: GPL-3.0-or-later
// The frames screen, its collage board and the collage slots, through the whole app.
#include <cmath>
#include <map>

#include "collage/collage_slot.h"
#include "collage/frame_pretop.h"
#include "collage/frames_principal.h"
#include "engine/clip.h"
#include "engine/renderer/renderer.h"
#include "tests/app/app_test_support.h"

namespace tinta::testing {
namespace {

using app::CollageSlot;
using app::framePretop;
using app::framesPrincipal;

class CollageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.ok()) << h.error();
        ASSERT_TRUE(h.tap("b_frames")) << h.error();
        ASSERT_EQ(h.label(), "frames");
        screen_ = h.find("frames")->controllerAs<framePretop>();
        ASSERT_NE(screen_, nullptr);
    }
    framePretop& screen() { return *screen_; }
    framesPrincipal& board() { return screen_->board(); }
    CollageSlot& slot(int n) {
        CollageSlot* s = board().slot(n);
        EXPECT_NE(s, nullptr) << "a" << n << " is not in layout " << board().currentLayout();
        return *s;
    }
    bool shown(std::string_view path) {
        Node* n = h.find(path);
        return n && n->visible();
    }
    // The stage point of a slot's origin, the centre of its cell.
    Point cellCentre(int n) { return slot(n).node().localToGlobal({0, 0}); }
    void tapSlot(int n) { h.tapAt(cellCentre(n)); }
    // A tap on the slot's search button, answered with the photo, decoded.
    void fill(int n, const std::string& relative = kSquare) {
        h.gallery().queuePick(fixture(relative));
        std::string button = "a" + std::to_string(n) + "/btnSearch3";
        ASSERT_TRUE(h.tap(button)) << h.error();
        h.tick(2);
        ASSERT_TRUE(slot(n).filled()) << "a" << n;
    }
    BitmapNode* photo(int n) { return dynamic_cast<BitmapNode*>(slot(n).CONTENEDORL3().childAt(0)); }
    void openTemplate(int n) {
        if (screen().editing()) {
            ASSERT_TRUE(h.tap("b_retorno4")) << h.error();
        }
        // Scroll the strip so the template is in view, as a flick would.
        Node& strip = app::needIn(*h.find("frames"), "templates/faja2");
        Node& button = app::needIn(*h.find("frames"), screen().templateButtons()[size_t(n - 1)].path);
        strip.setY(-button.y());
        ASSERT_TRUE(h.tap(button.name())) << h.error();
        strip.setY(0);
    }

    Harness h;
    framePretop* screen_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The layouts

TEST_F(CollageTest, LayoutRunsAreContiguousWithTheBoardsCounts) {
    auto runs = board().layouts();
    std::map<int, int> layoutsOfSize;
    int next = 1;
    for (const app::LayoutRun& r : runs) {
        EXPECT_EQ(r.first, next);
        next += r.count;
        ++layoutsOfSize[r.count];
    }
    EXPECT_EQ(next - 1, framesPrincipal::kSlots);
    EXPECT_EQ(layoutsOfSize, (std::map<int, int>{{2, 26}, {3, 24}, {4, 11}, {5, 5}, {6, 5}, {9, 1}}));
    struct Row {
        int layout, first, count;
    };
    for (Row row : {Row{1, 1, 4}, Row{2, 5, 3}, Row{8, 21, 6}, Row{17, 55, 9}, Row{26, 90, 5}, Row{36, 120, 5},
                    Row{61, 181, 6}, Row{72, 229, 4}}) {
        EXPECT_EQ(runs[size_t(row.layout - 1)].first, row.first) << "layout " << row.layout;
        EXPECT_EQ(runs[size_t(row.layout - 1)].count, row.count) << "layout " << row.layout;
    }
    EXPECT_EQ(board().layoutOfSlot(5), 2);
    EXPECT_EQ(board().layoutOfSlot(232), 72);
    EXPECT_EQ(board().layoutOfSlot(233), 0);
}

// Every layout state of the board's art holds exactly its run of slots, each a slot of one
// of the three classes, and its own delete button; the chooser and background are in all.
TEST_F(CollageTest, EveryLayoutStateHoldsItsRunOfSlots) {
    Clip& clip = board().clip();
    ASSERT_EQ(clip.numStates(), framesPrincipal::kStates);
    std::map<std::string, int> variants;
    for (int k = 1; k <= framesPrincipal::kStates; ++k) {
        board().clip().gotoAndStop(k);
        std::vector<int> slots;
        int deletes = 0;
        for (auto& c : clip.children()) {
            const std::string& name = c->name();
            if (name.size() > 1 && name[0] == 'a' && std::isdigit(static_cast<unsigned char>(name[1]))) {
                slots.push_back(std::stoi(name.substr(1)));
                ASSERT_NE(c->controllerAs<CollageSlot>(), nullptr) << name;
                ++variants[c->symbol()];
            }
            if (name.rfind("delPhoto", 0) == 0) {
                EXPECT_EQ(name, "delPhoto" + std::to_string(k));
                ++deletes;
            }
        }
        EXPECT_NE(clip.child("framebackground"), nullptr);
        EXPECT_NE(clip.child("faja2"), nullptr);
        if (k == framesPrincipal::kStates) {
            EXPECT_TRUE(slots.empty());
            EXPECT_EQ(deletes, 0);
            continue;
        }
        const app::LayoutRun run = board().layouts()[size_t(k - 1)];
        std::vector<int> want;
        for (int n = run.first; n < run.first + run.count; ++n) want.push_back(n);
        EXPECT_EQ(slots, want) << "layout " << k;
        EXPECT_EQ(deletes, 1) << "layout " << k;
    }
    EXPECT_EQ(variants.size(), 3u);  // every class is used somewhere
    EXPECT_EQ(board().framebackground().numStates(), framesPrincipal::kBackgrounds);
}

// ---------------------------------------------------------------------------------------------
// The slot

// A photo dropped on the board fills the slot under the pointer and no other; on the templates
// strip, where no slot is shown, it fills nothing.
TEST_F(CollageTest, ADroppedPhotoFillsTheSlotUnderThePointer) {
    ASSERT_TRUE(h.gallery().drop(fixture(kSmall), {360, 640}));
    h.tick(2);
    EXPECT_EQ(h.device().fakeDecoder().loads(), 0);

    openTemplate(1);
    const app::LayoutRun run = board().layouts()[0];
    ASSERT_GE(run.count, 2);
    const int slots[] = {run.first, run.first + 1};
    ASSERT_TRUE(h.gallery().drop(fixture(kSmall), cellCentre(slots[1])));
    h.tick(2);
    EXPECT_FALSE(slot(slots[0]).filled());
    EXPECT_TRUE(slot(slots[1]).filled());
    ASSERT_TRUE(h.gallery().drop(fixture(kSquare), cellCentre(slots[0])));
    h.tick(2);
    EXPECT_TRUE(slot(slots[0]).filled());
    ASSERT_NE(photo(slots[1]), nullptr);
    EXPECT_EQ(photo(slots[1])->pixels()->width(), 451);  // the other slot kept its photo
}

TEST_F(CollageTest, FitEnlargesSmallPhotosIntoEachClassBox) {
    struct Case {
        int layout, slot;
        const char* symbol;
        int w, h;
        double scale, shownW, shownH;
    };
    const Case cases[] = {
        {3, 8, "frames1", 900, 300, 1024.0 / 900, 1024, 341.333},
        {3, 8, "frames1", 300, 900, 2000.0 / 900, 666.667, 2000},
        {3, 8, "frames1", 500, 400, 2.048, 1024, 819.2},
        {10, 31, "frames1copy2", 300, 900, 1024.0 / 900, 341.333, 1024},
        {10, 31, "frames1copy2", 600, 600, 1024.0 / 600, 1024, 1024},
        {18, 64, "frames1copy10", 600, 600, 1024.0 / 600, 1024, 1024},
        {18, 64, "frames1copy10", 3000, 1000, 1024.0 / 3000, 1024, 341.333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        board().showLayout(c.layout);
        CollageSlot& s = slot(c.slot);
        ASSERT_EQ(s.node().symbol(), c.symbol);
        // The fit alone: without its cell's mask the slot has no cell to cover.
        s.node().setMask(nullptr);
        s.onImageLoaded3(PixelBuffer::filled(c.w, c.h, 0xff808080));
        EXPECT_NEAR(s.CONTENEDORL3().scaleX(), c.scale, 1e-4);
        EXPECT_EQ(s.CONTENEDORL3().scaleX(), s.CONTENEDORL3().scaleY());
        EXPECT_NEAR(s.CONTENEDORL3().displayedWidth(), c.shownW, 0.01);
        EXPECT_NEAR(s.CONTENEDORL3().displayedHeight(), c.shownH, 0.01);
        EXPECT_EQ(s.CONTENEDORL3().numChildren(), 1u);  // the new photo replaced the last one
        EXPECT_FALSE(s.btnSearch3().visible());
        // Centred on CENTRADO's origin, the pivot.
        Rect b = s.CONTENEDORL3().contentBounds();
        Point mid = s.CONTENEDORL3().localTransform().apply({b.x + b.w / 2, b.y + b.h / 2});
        EXPECT_NEAR(mid.x, 0, 1e-9);
        EXPECT_NEAR(mid.y, 0, 1e-9);
    }
}

// In every cell of every layout a photo of a usual shape, either way round, lands centred and
// covers the cell at its first placement: where the fit alone would leave part of the cell's
// face showing, it is scaled up just enough. Checked on the rendered board: no pixel of the
// cell shows the empty cell's face.
TEST_F(CollageTest, APhotoOfAUsualShapeCoversItsWholeCell) {
    struct Shape {
        const char* name;
        int w, h;
    };
    const Shape shapes[] = {{"4:3", 1600, 1200}, {"3:4", 1200, 1600}, {"3:2", 1500, 1000},
                            {"2:3", 1000, 1500}, {"16:9", 1920, 1080}, {"9:16", 1080, 1920}};
    const uint32_t red = argb(255, 200, 20, 20);
    board().framebackground().setVisible(false);  // white around the cells
    int scaledUp = 0;
    for (int k = 1; k <= framesPrincipal::kLayouts; ++k) {
        board().showLayout(k);
        for (auto& c : board().node().children())
            if (c->name().starts_with("decor")) c->setVisible(false);
        const auto run = board().layouts()[size_t(k - 1)];
        for (const Shape& shape : shapes) {
            SCOPED_TRACE("layout " + std::to_string(k) + ", " + shape.name);
            for (int n = run.first; n < run.first + run.count; ++n) {
                CollageSlot& s = slot(n);
                s.onImageLoaded3(PixelBuffer::filled(shape.w, shape.h, red));
                scaledUp += s.CONTENEDORL3().scaleX() > std::min(1024.0 / shape.w, 2000.0 / shape.h) + 1e-9;
            }
            auto img = h.context().renderer.renderToBitmap(board().node(), 1024, 1024);
            for (int n = run.first; n < run.first + run.count; ++n) {
                CollageSlot& s = slot(n);
                auto box = s.cellBox();
                ASSERT_TRUE(box.has_value()) << "a" << n;
                // Points over the cell's box, 2 board units in from its edge, in the slot's
                // units (the cell is upright there), mapped onto the board.
                const double inset = 2 / std::sqrt(std::fabs(s.node().localTransform().determinant()));
                int face = 0;
                for (double v = box->y + inset; v <= box->bottom() - inset; v += 6)
                    for (double u = box->x + inset; u <= box->right() - inset; u += 6) {
                        Point b = s.node().localTransform().apply(s.PRECONTENEDOR().localTransform().apply({u, v}));
                        int x = int(b.x), y = int(b.y);
                        if (x < 0 || y < 0 || x >= 1024 || y >= 1024) continue;
                        uint32_t p = img->pixel(x, y);
                        auto near = [&](int shift, int want) { return std::abs(int((p >> shift) & 255) - want) <= 8; };
                        face += near(16, 0xe6) && near(8, 0xe4) && near(0, 0xee);
                    }
                EXPECT_EQ(face, 0) << "a" << n << " shows its empty face";
            }
        }
    }
    EXPECT_GT(scaledUp, 0) << "no cell needed more than the fit";
}

TEST_F(CollageTest, PinchMultipliesByTheMeanThenLimitsWithinHalfAndFive) {
    struct Case {
        double start, fx, fy, want;
    };
    openTemplate(3);
    fill(8);  // an empty slot's centre is its search button, which takes no gestures
    for (Case c : {Case{4.8, 1.1, 1.1, 5}, Case{0.55, 0.8, 0.8, 0.5}, Case{1, 1.3, 1.1, 1.2}, Case{2, 0.5, 0.5, 1},
                   Case{5, 1.0, 1.0, 5}}) {
        SCOPED_TRACE(c.start);
        openTemplate(3);
        CollageSlot& s = slot(8);
        s.CENTRADO().setScale(c.start);
        h.stage().zoomGesture(cellCentre(8), c.fx, c.fy, GesturePhase::Update);
        EXPECT_NEAR(s.CENTRADO().scaleX(), c.want, 1e-9);
        EXPECT_EQ(s.CENTRADO().scaleX(), s.CENTRADO().scaleY());
    }
}

// A turn turns the photo once, about CENTRADO, which the photo's centre lies on, in every
// class: on a turned print (frames1copy10) as on the others, filled or empty, and whatever node
// under the fingers it lands on. Nothing else of the cell turns.
TEST_F(CollageTest, ATurnTurnsThePhotoOnceAboutItsCentreInEveryClass) {
    struct Case {
        int layout, slot;
        bool filled;
    };
    for (Case c : {Case{3, 8, true}, Case{10, 31, true}, Case{18, 64, true}, Case{18, 65, false}}) {
        openTemplate(c.layout);
        if (c.filled) fill(c.slot, kLandscape);
        CollageSlot& s = slot(c.slot);
        SCOPED_TRACE(std::string(s.node().symbol()) + (c.filled ? ", filled" : ", empty"));
        Node& face = app::needIn(s.PRECONTENEDOR(), "cellFace");
        Point at = cellCentre(c.slot);
        at.x += 60;  // off the pivot and the search button, on the photo or on the cell's face
        at.y += 60;
        Point middle{};
        if (c.filled) {
            Rect b = photo(c.slot)->contentBounds();
            middle = photo(c.slot)->localToGlobal({b.w / 2, b.h / 2});
        }
        h.stage().rotateGesture(at, 0, GesturePhase::Begin);
        h.stage().rotateGesture(at, 30, GesturePhase::Update);
        h.stage().rotateGesture(at, 0, GesturePhase::End);
        EXPECT_DOUBLE_EQ(s.CENTRADO().rotation(), 30);
        EXPECT_DOUBLE_EQ(face.rotation(), 0);
        EXPECT_DOUBLE_EQ(s.CONTENEDORL3().rotation(), 0);
        if (c.filled) {
            EXPECT_DOUBLE_EQ(photo(c.slot)->rotation(), 0);
            Rect b = photo(c.slot)->contentBounds();
            Point now = photo(c.slot)->localToGlobal({b.w / 2, b.h / 2});
            EXPECT_NEAR(now.x, middle.x, 1e-6);
            EXPECT_NEAR(now.y, middle.y, 1e-6);
        }
    }
}

TEST_F(CollageTest, TheHolderTransformOutlivesADeleteAndANewPhoto) {
    openTemplate(3);
    fill(8, kSquare);
    CollageSlot& s = slot(8);
    s.CENTRADO().setScale(2.5);
    s.CENTRADO().setRotation(33);
    s.CENTRADO().setPosition(12, -7);
    tapSlot(8);
    ASSERT_TRUE(h.tap("delPhoto3")) << h.error();
    EXPECT_FALSE(s.filled());
    fill(8, kLandscape);
    EXPECT_DOUBLE_EQ(s.CENTRADO().scaleX(), 2.5);
    EXPECT_DOUBLE_EQ(s.CENTRADO().rotation(), 33);
    EXPECT_DOUBLE_EQ(s.CENTRADO().x(), 12);
    EXPECT_DOUBLE_EQ(s.CENTRADO().y(), -7);
}

// ---------------------------------------------------------------------------------------------
// Selection, delete, layouts and background

TEST_F(CollageTest, DeleteEmptiesOnlyTheSelectedSlotOfItsLayout) {
    openTemplate(1);
    ASSERT_TRUE(h.tap("delPhoto1")) << h.error();  // nothing selected yet: nothing happens
    fill(2);
    fill(3);
    tapSlot(2);
    tapSlot(3);
    EXPECT_EQ(board().selframe(1), 3);
    ASSERT_TRUE(h.tap("delPhoto1"));
    EXPECT_TRUE(slot(2).filled());
    EXPECT_FALSE(slot(3).filled());
    EXPECT_TRUE(slot(3).btnSearch3().visible());
    // A second delete on the emptied slot does nothing.
    ASSERT_TRUE(h.tap("delPhoto1"));
    EXPECT_TRUE(slot(2).filled());
    // The search tap selects too: a new photo, then a delete, empties it again.
    fill(3);
    EXPECT_EQ(board().selframe(1), 3);
    ASSERT_TRUE(h.tap("delPhoto1"));
    EXPECT_FALSE(slot(3).filled());
    EXPECT_TRUE(slot(2).filled());
}

TEST_F(CollageTest, AnotherLayoutDiscardsThePhotosAndKeepsTheBackground) {
    openTemplate(8);
    ASSERT_TRUE(h.tap("fra3")) << h.error();
    fill(21);
    board().showLayout(8);  // the layout shown already: nothing changes
    EXPECT_TRUE(slot(21).filled());
    board().showLayout(30);
    EXPECT_EQ(board().framebackground().currentState(), 3);
    board().showLayout(8);
    EXPECT_FALSE(slot(21).filled());
    EXPECT_TRUE(slot(21).btnSearch3().visible());
    EXPECT_EQ(board().selframe(8), 0);
    EXPECT_DOUBLE_EQ(slot(21).CENTRADO().scaleX(), 1);
    EXPECT_EQ(board().framebackground().currentState(), 3);
}

// Every background covers the whole saved board, edge to edge: colours, gradients, patterns
// and textures alike (an art file drawn at the wrong size, or missing, leaves a corner bare).
TEST_F(CollageTest, EveryBackgroundCoversTheWholeBoard) {
    Clip& backgrounds = board().framebackground();
    constexpr int kBoard = 1024;
    Renderer renderer;
    for (int k = 1; k <= backgrounds.numStates(); ++k) {
        ASSERT_TRUE(backgrounds.gotoAndStop(k) || backgrounds.currentState() == k);
        auto img = PixelBuffer::filled(kBoard, kBoard, 0);
        ASSERT_TRUE(img);
        renderer.draw(backgrounds, SurfaceView{img->data(), kBoard, kBoard, img->stride()},
                      Affine::translate(-backgrounds.x(), -backgrounds.y()));
        for (auto [x, y] : {std::pair{0, 0}, {kBoard - 1, 0}, {0, kBoard - 1}, {kBoard - 1, kBoard - 1}, {512, 512}})
            EXPECT_EQ(alphaOf(img->pixel(x, y)), 255u) << "background " << k << " at " << x << ", " << y;
    }
}

// ---------------------------------------------------------------------------------------------
// The frames screen

TEST_F(CollageTest, ModesOnEntryAndAfterEachButton) {
    struct Mode {
        const char* when;
        bool strip, board, back3, back4, save;
    };
    auto check = [&](const Mode& m) {
        SCOPED_TRACE(m.when);
        EXPECT_EQ(shown("templates/faja2"), m.strip);
        EXPECT_EQ(shown("templates/mascara"), m.strip);
        EXPECT_EQ(shown("frame480"), m.board);
        EXPECT_EQ(shown("b_retorno3"), m.back3);
        EXPECT_EQ(shown("b_retorno4"), m.back4);
        EXPECT_EQ(shown("btnSave3"), m.save);
    };
    check({"entry", true, false, true, false, false});
    EXPECT_EQ(board().currentLayout(), 1);
    openTemplate(5);
    check({"template", false, true, false, true, true});
    EXPECT_EQ(board().currentLayout(), 5);
    ASSERT_TRUE(h.tap("b_retorno4")) << h.error();
    check({"back to the strip", true, false, true, false, false});
    ASSERT_TRUE(h.tap("b_retorno3")) << h.error();
    EXPECT_EQ(h.state(), 1);
}

// Browsing the templates never opens one: a flick that starts on a template scrolls the strip
// and keeps the collage being filled; a press in a gap between templates scrolls it too; a tap
// with a trembling finger still opens its template.
TEST_F(CollageTest, AFlickOnTheTemplateStripOpensNothingAndKeepsTheCollage) {
    openTemplate(3);
    fill(8);
    ASSERT_TRUE(h.tap("b_retorno4")) << h.error();
    Node& strip = app::needIn(*h.find("frames"), "templates/faja2");
    ASSERT_TRUE(h.drag("marco5", 0, -140)) << h.error();
    EXPECT_FALSE(screen().editing());
    EXPECT_LT(strip.y(), -100) << "the strip followed the finger";
    EXPECT_EQ(board().currentLayout(), 3);
    EXPECT_TRUE(slot(8).filled());

    h.tick(600);
    strip.setY(0);
    const Node& first = app::needIn(strip, "marco1");
    const Node& second = app::needIn(strip, "marco2");
    Point gap = strip.localToGlobal({(first.x() + 208 + second.x()) / 2, first.y() + 100});
    h.pressAt(gap);
    h.moveTo({gap.x, gap.y - 60});
    h.releaseAt({gap.x, gap.y - 60});
    EXPECT_NEAR(strip.y(), -60, 1e-9);
    EXPECT_FALSE(screen().editing());

    h.tick(600);
    strip.setY(0);
    Point p = h.centreOf(second);
    h.pressAt(p);
    h.moveTo({p.x + 5, p.y - 7});
    h.releaseAt({p.x + 5, p.y - 7});
    EXPECT_TRUE(screen().editing());
    EXPECT_EQ(board().currentLayout(), 2);
}

// The board is shown scaled down; its background chooser still moves with the finger one to
// one on screen, and a drag across its swatches chooses none of them.
TEST_F(CollageTest, TheBackgroundChooserFollowsTheFingerOnScreen) {
    openTemplate(3);
    Node& chooser = *h.find("frame1024/faja2");
    const int before = board().framebackground().currentState();
    Point p = h.centreOf(*h.find("fra2"));
    const double x0 = chooser.localToGlobal({0, 0}).x;
    h.pressAt(p);
    for (int i = 1; i <= 25; ++i) h.moveTo({p.x - 4 * i, p.y});
    EXPECT_NEAR(chooser.localToGlobal({0, 0}).x - x0, -100, 1e-9);
    h.releaseAt({p.x - 100, p.y});
    EXPECT_EQ(board().framebackground().currentState(), before);

    // A press between two swatches moves it too.
    h.tick(600);
    chooser.setX(0);
    const Node& second = app::needIn(chooser, "fra2");
    Point gap = chooser.localToGlobal({second.x() + 130, 60});
    h.pressAt(gap);
    h.moveTo({gap.x - 50, gap.y});
    h.releaseAt({gap.x - 50, gap.y});
    EXPECT_NEAR(chooser.localToGlobal({0, 0}).x - x0, -50, 1e-9);
}

// What the user sees after a tap on template n: the board in edit mode with that layout's cells,
// each offering its search button, and no cell of the layout before or after.
TEST_F(CollageTest, TemplateButtonsOpenTheirLayouts) {
    for (int n : {26, 72, 1, 25, 27}) {
        SCOPED_TRACE("template " + std::to_string(n));
        openTemplate(n);
        EXPECT_TRUE(screen().editing());
        const app::LayoutRun run = board().layouts()[size_t(n - 1)];
        for (int k = run.first; k < run.first + run.count; ++k)
            EXPECT_TRUE(shown("a" + std::to_string(k) + "/btnSearch3")) << "a" << k;
        for (int k : {run.first - 1, run.first + run.count})
            EXPECT_FALSE(shown("a" + std::to_string(k))) << "a" << k << " belongs to another layout";
        ASSERT_TRUE(h.tap("b_retorno4"));
    }
}

TEST_F(CollageTest, TheSameTemplateKeepsItsPhotosAnotherEmptiesThem) {
    openTemplate(3);
    fill(8, kSquare);
    fill(9, kLandscape);
    slot(8).CENTRADO().setScale(1.7);
    slot(8).CENTRADO().setRotation(-12);
    ASSERT_TRUE(h.tap("b_retorno4"));
    openTemplate(3);
    EXPECT_TRUE(slot(8).filled());
    EXPECT_TRUE(slot(9).filled());
    EXPECT_DOUBLE_EQ(slot(8).CENTRADO().scaleX(), 1.7);
    EXPECT_DOUBLE_EQ(slot(8).CENTRADO().rotation(), -12);
    ASSERT_TRUE(h.tap("b_retorno4"));
    openTemplate(4);
    ASSERT_TRUE(h.tap("b_retorno4"));
    openTemplate(3);
    EXPECT_FALSE(slot(8).filled());
    EXPECT_FALSE(slot(9).filled());
}

uint32_t channelsAt(const PixelBuffer& img, int x, int y) { return img.pixel(x, y) & 0xffffff; }

TEST_F(CollageTest, SavingAnEmptyLayoutGivesTheLayoutWithItsSearchButtons) {
    openTemplate(3);
    ASSERT_TRUE(h.tap("btnSave3"));
    EXPECT_EQ(screen().infoBox3().text(), "saving...");
    EXPECT_TRUE(shown("guardando"));
    h.tick(1);
    ASSERT_EQ(h.gallery().saved().size(), 1u);
    const PixelBuffer& img = *h.gallery().saved()[0];
    ASSERT_EQ(img.width(), 1024);
    ASSERT_EQ(img.height(), 1024);
    EXPECT_EQ(channelsAt(img, 4, 4), 0xffffffu);  // the white background, first choice unmade
    // The search button's accent at the cell's centre, and the empty cell's face near its edge.
    Point c = board().node().globalToLocal(cellCentre(8));
    EXPECT_EQ(channelsAt(img, int(c.x), int(c.y + 40)), 0xff6b57u);
    EXPECT_EQ(channelsAt(img, int(c.x), int(c.y + 300)), 0xe6e4eeu);
    EXPECT_EQ(screen().infoBox3().text(), "Saved!");
    EXPECT_TRUE(shown("salvo"));
    EXPECT_FALSE(shown("guardando"));
}

// A drag ends at its release wherever the finger is lifted: a tap on a background swatch and
// the save that follow leave the photo where the drag left it, and the save shows it in its cell.
TEST_F(CollageTest, ADragEndsAtEveryReleaseAndTheSaveShowsThePhotoWhereItWasLeft) {
    struct Case {
        const char* where;
        const char* node;  // lifted over this node's centre, or over the margin when null
    };
    for (Case c : {Case{"over the delete button", "delPhoto3"}, Case{"over the background chooser", "fra3"},
                   Case{"over the margin beside the board", nullptr}}) {
        SCOPED_TRACE(c.where);
        openTemplate(4);  // another layout first, so that layout 3 starts empty
        openTemplate(3);
        h.gallery().clearSaved();
        fill(8);
        CollageSlot& s = slot(8);
        s.CENTRADO().setScale(2);  // large enough to cover the cell's middle after the drag
        Point middle = cellCentre(8);
        Point before = s.CENTRADO().localToGlobal({0, 0});
        h.pressAt({middle.x + 20, middle.y + 10});
        h.moveTo({middle.x + 60, middle.y + 40});
        Point moved = s.CENTRADO().localToGlobal({0, 0});
        EXPECT_NEAR(moved.x - before.x, 40, 1e-6);
        EXPECT_NEAR(moved.y - before.y, 30, 1e-6);
        Point lift = c.node ? h.centreOf(*h.find(c.node)) : Point{10, middle.y + 60};
        h.moveTo(lift);
        h.releaseAt(lift);
        EXPECT_EQ(h.stage().dragged(), nullptr);
        const Point left = s.CENTRADO().localToGlobal({0, 0});

        ASSERT_TRUE(h.tap("fra5")) << h.error();
        ASSERT_TRUE(h.tap("btnSave3")) << h.error();
        h.tick(1);
        Point now = s.CENTRADO().localToGlobal({0, 0});
        EXPECT_NEAR(now.x, left.x, 1e-9);
        EXPECT_NEAR(now.y, left.y, 1e-9);
        ASSERT_EQ(h.gallery().saved().size(), 1u);
        // The photo, not the empty cell's face, at the cell's middle.
        Point at = board().node().globalToLocal(middle);
        EXPECT_NE(channelsAt(*h.gallery().saved()[0], int(at.x), int(at.y)), 0xe6e4eeu);
    }
}

TEST_F(CollageTest, TheDoneTextAndBadgeStayUntilTheFirstPressOnTheStrip) {
    openTemplate(2);
    ASSERT_TRUE(h.tap("btnSave3"));
    ASSERT_TRUE(h.tap("b_retorno4"));
    h.tick(1);  // the completion arrives in browsing mode
    EXPECT_EQ(screen().infoBox3().text(), "Saved!");
    EXPECT_TRUE(shown("salvo"));
    ASSERT_TRUE(h.press("marco4"));
    EXPECT_EQ(screen().infoBox3().text(), "");
    EXPECT_FALSE(shown("salvo"));
}

TEST_F(CollageTest, TheBackKeyLeadsToTheMenuFromEitherMode) {
    openTemplate(3);
    fill(8);
    h.key(Key::Back);
    EXPECT_EQ(h.state(), 1);
    ASSERT_TRUE(h.tap("b_frames"));
    EXPECT_FALSE(h.find("frame480")->visible());  // a new screen, in browsing mode, layout 1
    h.key(Key::Back);
    EXPECT_EQ(h.state(), 1);
}

// ---------------------------------------------------------------------------------------------
// Faults the plain sequence would have

TEST_F(CollageTest, ARefusedSaveSaysSoAndEndsTheSavingState) {
    openTemplate(3);
    h.gallery().refuseNextSaves = 1;
    ASSERT_TRUE(h.tap("btnSave3"));
    h.tick(1);
    EXPECT_EQ(screen().infoBox3().text(), "Image not saved.");
    EXPECT_FALSE(shown("guardando"));
    EXPECT_FALSE(shown("salvo"));
}

TEST_F(CollageTest, TheNewestPickWinsOverAnOlderDecode) {
    openTemplate(3);
    CollageSlot& s = slot(8);
    s.onImgSelect3({fixture(kPortrait), "older"});
    s.onImgSelect3({fixture(kSmall), "newer"});
    h.tick(3);
    ASSERT_TRUE(s.filled());
    auto small = decodeFixture(kSmall);
    EXPECT_EQ(photo(8)->pixels()->width(), small->width());
    EXPECT_EQ(photo(8)->pixels()->height(), small->height());
    EXPECT_EQ(s.CONTENEDORL3().numChildren(), 1u);
    EXPECT_FALSE(s.cr3().listeningToDecoder());
}

TEST_F(CollageTest, APhotoThatCannotBeReadIsSaidOnTheScreenAndLeavesTheSlotEmpty) {
    openTemplate(3);
    // Empty, truncated, too large, a folder, a file gone since it was listed.
    for (const char* bad : {"corrupt/empty.jpg", "corrupt/chelsea_trunc_50pct.png",
                            "corrupt/bomb_jpeg_sof_65500x65500.jpg", "corrupt", "absent/gone.jpg"}) {
        SCOPED_TRACE(bad);
        screen().infoBox3().setText("");
        h.gallery().queuePick(fixture(bad));
        ASSERT_TRUE(h.tap("a8/btnSearch3"));
        h.tick(3);
        EXPECT_EQ(screen().infoBox3().text(), "Error reading gallery");
        EXPECT_FALSE(slot(8).filled());
        EXPECT_TRUE(slot(8).btnSearch3().visible());
        EXPECT_FALSE(slot(8).cr3().listeningToDecoder());
        EXPECT_FALSE(slot(8).cr3().listeningToGallery());
    }
    // A gallery that fails to pick is said alike.
    h.gallery().queueError();
    ASSERT_TRUE(h.tap("a9/btnSearch3"));
    screen().infoBox3().setText("");
    h.tick(2);
    EXPECT_EQ(screen().infoBox3().text(), "Error reading gallery");
    fill(8);  // and a new pick works, and ends the error
    EXPECT_EQ(screen().infoBox3().text(), "");
}

// ---------------------------------------------------------------------------------------------
// Memory: reduced decodes that stay sharp

// Over the rectangle only: the cell, not the rest of the board that both draw alike.
double psnr(const PixelBuffer& a, const PixelBuffer& b, Rect r) {
    double sum = 0;
    int count = 0;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
        for (int x = int(r.x); x < int(r.x + r.w); ++x) {
            ++count;
            uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            for (int sh : {0, 8, 16}) {
                double d = double((p >> sh) & 0xff) - double((q >> sh) & 0xff);
                sum += d * d;
            }
        }
    double mse = sum / (3.0 * count);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(CollageTest, ASmallCellKeepsAReducedPhotoThatSavesAsSharpAtZoomTwo) {
    openTemplate(17);  // the 3 x 3 grid
    fill(59, kPortrait);
    CollageSlot& s = slot(59);
    auto full = decodeFixture(kPortrait);
    PixelBufferPtr reducedPhoto = photo(59)->pixels();
    const PixelBuffer& kept = *reducedPhoto;
    EXPECT_LT(int64_t(kept.width()) * kept.height() * 4, int64_t(full->width()) * full->height());
    // Never below what the save shows at twice the fit.
    device::DecodeSize need = s.decodeSize();
    double fit = std::min(double(need.width) / full->width(), double(need.height) / full->height());
    EXPECT_GE(kept.width(), int(std::floor(full->width() * fit)));

    Node& mask = app::needIn(board().node(), "m59");
    const Rect cell = mask.transformTo(&board().node()).mapRect(mask.contentBounds());
    Renderer renderer;
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        s.CENTRADO().setScale(zoom);
        s.onImageLoaded3(reducedPhoto);
        auto reduced = renderer.renderToBitmap(board().node(), 1024, 1024);
        s.onImageLoaded3(full);
        auto fromFull = renderer.renderToBitmap(board().node(), 1024, 1024);
        EXPECT_GE(psnr(*reduced, *fromFull, cell), 40.0) << kept.width() << "x" << kept.height();
    }
}

}  // namespace
}  // namespace tinta::testing

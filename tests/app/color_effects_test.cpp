// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/bitmap_node.h"
#include "engine/picture_node.h"
#include "engine/renderer/kernels.h"
#include "engine/text_field.h"
#include "platform/desktop/codecs/decode.h"
#include "app/testing/harness.h"
#include "screens/color_effects.h"
#include "shell/app_root.h"
#include "tests/app/app_test_support.h"
#include "tests/fixtures.h"

namespace tinta::app {
namespace {

using testing::fixture;
using testing::patternPhoto;

// Drives the colour effects screen as a user would, by taps, drags and keys on named nodes, and
// then reads the node tree, the status text and the gallery's saved images. A test calls enter()
// first, since the other helpers use the screen pointer it sets. Gallery answers are queued by the
// test, and picking, decoding and saving move on only as the harness ticks. A chosen preset shows
// as the filter list of container2B, whose child is the photo's bitmap. Thumbnails hold bitmaps of
// their own that share the photo's pixels.
class ColorEffectsScreen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.ok()) << h.error(); }

    // Must start from the main menu. An ASSERT in a helper ends only the helper, so the test
    // itself runs on after a failure here.
    void enter() {
        ASSERT_TRUE(h.tap("b_color")) << h.error();
        ASSERT_EQ(h.label(), "coloreffect");
        screen = dynamic_cast<ColorEffects*>(h.root().screen());
        ASSERT_NE(screen, nullptr);
    }
    // Does not check that a photo arrived, so it also serves for files that fail to decode.
    // Callers look at the status or the bitmap.
    void load(const std::string& path) {
        ASSERT_TRUE(h.tap("btnSearch2B")) << h.error();
        h.gallery().queuePick(path);
        h.tick(3);  // the picker's answer, then the decode
    }
    void tapThumb(const std::string& id) {
        // Bring the thumbnail into the viewport first: the strip rests where its items lie.
        Node& mini = *h.find("mini" + id);
        Node& faja = *h.find("faja2B");
        double x = mini.x() + faja.x();
        // A thumbnail is 173 wide and the viewport 720. One at 1000 in a strip at 0 would end at
        // 1173, so the strip moves to -982 and the thumbnail shows at 18.
        if (x < 0 || x + 173 > 720) {
            faja.setX(-(mini.x() - 18));
            // Speed left over from an earlier drag would carry the thumbnail away again.
            screen->strip()._velocity2B = 0;
        }
        ASSERT_TRUE(h.tap("mini" + id)) << h.error();
    }
    std::string status() const { return screen->infoBox2B().text(); }
    Node& node(const std::string& name) const { return *h.find(name); }
    // Null when the first child is not a bitmap, so tests assert on it before use.
    BitmapNode* photoBitmap() const { return dynamic_cast<BitmapNode*>(screen->container2B().childAt(0)); }
    // The tap only starts the save; the tick completes it. A test that wants the state in between
    // taps the button itself.
    void save() {
        ASSERT_TRUE(h.tap("btnSave2B")) << h.error();
        h.tick(1);
    }

    testing::Harness h;
    // Not owned. It is stale once the screen is left, and enter() must then set it again.
    ColorEffects* screen = nullptr;
};

TEST_F(ColorEffectsScreen, EntryShowsPlaceholdersAndHidesTheIndicators) {
    enter();
    EXPECT_FALSE(node("guardando33").visible());
    EXPECT_FALSE(node("salvo33").visible());
    EXPECT_EQ(screen->container2B().numChildren(), 0u);
    EXPECT_TRUE(screen->container2B().filters().empty());
    EXPECT_EQ(status(), "");
    // The photo area shows its placeholder art until the first photo replaces it.
    Node& photoHolder = node("CONTENEDORL2B");
    // An ASSERT, because the next line reads child 0.
    ASSERT_EQ(photoHolder.numChildren(), 1u);
    EXPECT_NE(dynamic_cast<PictureNode*>(photoHolder.childAt(0)), nullptr);
    // Thumbnails are numbered from 1, so the last index is the count itself.
    for (int i = 1; i <= screen->numThumbnails(); ++i) {
        Node& holder = screen->contenedorMini(i);
        ASSERT_EQ(holder.numChildren(), 1u) << screen->thumbnail(i).name();
        EXPECT_NE(dynamic_cast<PictureNode*>(holder.childAt(0)), nullptr) << screen->thumbnail(i).name();
        EXPECT_FALSE(screen->thumbnail(i).filters().empty()) << screen->thumbnail(i).name();
    }
    // The strip is bound horizontally to its own mask.
    EXPECT_EQ(node("faja2B").mask(), &node("mascara2B"));
    EXPECT_EQ(screen->strip().dir2B, "HORZ2B");
    EXPECT_FALSE(screen->strip().vertical());
}

TEST_F(ColorEffectsScreen, ThumbnailsAreInStripOrderWithTheirOwnPresets) {
    enter();
    // The fixed indexes below go up to 74, so a wrong count has to stop the test here.
    ASSERT_EQ(screen->numThumbnails(), 74);
    EXPECT_EQ(screen->thumbnail(1).name(), "miniA1");
    EXPECT_EQ(screen->thumbnail(44).name(), "miniK4");
    EXPECT_EQ(screen->thumbnail(45).name(), "miniL1");
    EXPECT_EQ(screen->thumbnail(74).name(), "miniL30");
    // Starts below zero so that a first thumbnail at x = 0 passes the strict comparison.
    double lastX = -1;
    for (int i = 1; i <= screen->numThumbnails(); ++i) {
        Node& mini = screen->thumbnail(i);
        EXPECT_GT(mini.x(), lastX) << mini.name();
        lastX = mini.x();
        for (int j = 1; j < i; ++j)
            EXPECT_NE(mini.filters(), screen->thumbnail(j).filters()) << mini.name() << " repeats " << screen->thumbnail(j).name();
    }
}

TEST_F(ColorEffectsScreen, UnsupportedGalleryShowsTheMessageAndThumbnailsIgnoreTaps) {
    // Set before enter(), because the message is expected as soon as the screen is shown.
    h.gallery().addSupported = false;
    enter();
    EXPECT_EQ(status(), "Error: Camera Roll browsing or saving not supported.");
    tapThumb("B3");
    tapThumb("L7");
    EXPECT_TRUE(screen->container2B().filters().empty());
    // With a working gallery a thumbnail tap clears the status, so the message still being there
    // shows that the taps did nothing.
    EXPECT_EQ(status(), "Error: Camera Roll browsing or saving not supported.");
}

TEST_F(ColorEffectsScreen, FitsThePhotoAndEveryThumbnail) {
    struct Case {
        int w, h;
        double shownW, shownH;
    };
    // Both cases come out at a scale of 0.175, the smaller of 700 / w and 525 / h. For 1000x3000
    // that is 525 / 3000, as 700 / 1000 would make the photo 2100 high.
    const Case cases[] = {{4000, 3000, 700, 525}, {1000, 3000, 175, 525}};
    enter();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The second case loads over the first within the same visit, so replacing a photo is
        // covered too.
        load(patternPhoto(c.w, c.h));
        BitmapNode* bmp = photoBitmap();
        ASSERT_NE(bmp, nullptr);
        ASSERT_EQ(bmp->pixels()->width(), c.w);
        Node& holder = node("CONTENEDORL2B");
        ASSERT_EQ(holder.numChildren(), 1u);
        EXPECT_EQ(holder.childAt(0), &screen->container2B());
        Node& centrado = node("CENTRADO2B");
        ASSERT_EQ(holder.parent(), &centrado);
        // Mapping the bounds into the parent's coordinates takes in both the holder's scale and
        // its offset, so this tests where the photo really lies.
        Rect shown = holder.transformTo(&centrado).mapRect(holder.contentBounds());
        EXPECT_NEAR(shown.x, 0, 1e-9);
        EXPECT_NEAR(shown.y, 0, 1e-9);
        EXPECT_NEAR(shown.w, c.shownW, 1e-9);
        EXPECT_NEAR(shown.h, c.shownH, 1e-9);
        for (int i = 1; i <= screen->numThumbnails(); ++i) {
            Node& mini = screen->contenedorMini(i);
            ASSERT_EQ(mini.numChildren(), 1u);
            auto* copy = dynamic_cast<BitmapNode*>(mini.childAt(0));
            ASSERT_NE(copy, nullptr) << screen->thumbnail(i).name();
            EXPECT_EQ(copy->pixels(), bmp->pixels()) << "one decoded buffer for every copy";
            EXPECT_NE(copy, bmp);
            EXPECT_NEAR(mini.displayedWidth(), 173, 1e-9) << screen->thumbnail(i).name();
            // 4000x3000 gives 129.75 and 1000x3000 gives 519.
            EXPECT_NEAR(mini.displayedHeight(), 173.0 * c.h / c.w, 1e-9) << screen->thumbnail(i).name();
        }
        EXPECT_EQ(status(), "");
    }
}

TEST_F(ColorEffectsScreen, AVeryTallPhotoMakesThumbnails1000High) {
    enter();
    // At the usual width of 173 the thumbnail would be 1384 high. The height of 1000 rules
    // instead: 1000 / 800 is 1.25, which makes it 125 wide.
    load(patternPhoto(100, 800));  // 8 times as tall as wide
    // A step of 17 samples thumbnails 1, 18, 35, 52 and 69.
    for (int i = 1; i <= screen->numThumbnails(); i += 17) {
        EXPECT_NEAR(screen->contenedorMini(i).displayedHeight(), 1000, 1e-9);
        EXPECT_NEAR(screen->contenedorMini(i).displayedWidth(), 125, 1e-9);
    }
}

TEST_F(ColorEffectsScreen, PresetsReplaceEachOtherAndSurviveANewPhoto) {
    enter();
    load(fixture("photos/chelsea.png"));
    tapThumb("C1");
    // A copy, not a reference: the later check on miniC1 needs the list as it was before the other
    // taps.
    const FilterList c1 = node("miniC1").filters();
    EXPECT_EQ(screen->container2B().filters(), c1);
    tapThumb("C1");
    EXPECT_EQ(screen->container2B().filters(), c1) << "a second tap changes nothing";
    tapThumb("L24");
    EXPECT_EQ(screen->container2B().filters(), node("miniL24").filters()) << "the new preset replaces the old";
    // The photo node holds a copy: the thumbnail's own list is untouched.
    EXPECT_EQ(node("miniC1").filters(), c1);

    load(fixture("photos/sunset.jpg"));
    // The preset belongs to container2B and not to the bitmap inside it, so it outlasts the change
    // of photo.
    EXPECT_EQ(screen->container2B().filters(), node("miniL24").filters());
    BitmapNode* bmp = photoBitmap();
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->pixels()->width(), 1024);
    for (int i = 1; i <= screen->numThumbnails(); ++i) {
        auto* copy = dynamic_cast<BitmapNode*>(screen->contenedorMini(i).childAt(0));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->pixels(), bmp->pixels());
    }
}

TEST_F(ColorEffectsScreen, AThumbnailTapClearsTheStatus) {
    enter();
    load(fixture("photos/chelsea.png"));
    save();
    EXPECT_EQ(status(), "Saved!!!");
    tapThumb("E3");
    EXPECT_EQ(status(), "");
}

TEST_F(ColorEffectsScreen, SaveTextsIndicatorAndBadge) {
    enter();
    load(fixture("photos/chelsea.png"));
    // Tapped directly instead of through save(), whose tick would already have passed the
    // "saving..." state.
    ASSERT_TRUE(h.tap("btnSave2B")) << h.error();
    EXPECT_EQ(status(), "saving...");
    EXPECT_TRUE(node("guardando33").visible());
    EXPECT_FALSE(node("salvo33").visible());
    h.tick(1);
    EXPECT_EQ(status(), "Saved!!!");
    EXPECT_FALSE(node("guardando33").visible());
    EXPECT_TRUE(node("salvo33").visible());
    // Tapping the badge dismisses the badge alone; the text stays.
    ASSERT_TRUE(h.tap("salvo33")) << h.error();
    EXPECT_FALSE(node("salvo33").visible());
    EXPECT_EQ(status(), "Saved!!!");
}

TEST_F(ColorEffectsScreen, APressOnTheStripHidesTheBadgeButKeepsTheStatus) {
    enter();
    load(fixture("photos/chelsea.png"));
    save();
    ASSERT_TRUE(node("salvo33").visible());
    // On a caption: the strip itself, not a thumbnail.
    ASSERT_TRUE(h.press("nombreA2")) << h.error();
    EXPECT_TRUE(screen->strip()._mouseDown2B);
    EXPECT_FALSE(node("salvo33").visible());
    ASSERT_TRUE(h.release("nombreA2")) << h.error();
    EXPECT_EQ(status(), "Saved!!!");
    EXPECT_TRUE(screen->container2B().filters().empty());
}

TEST_F(ColorEffectsScreen, AFlickScrollsTheStripAndChoosesNothing) {
    enter();
    load(fixture("photos/chelsea.png"));
    Node& faja = node("faja2B");
    // A tap whose finger trembles a little still chooses.
    Point p = h.centreOf(node("miniA2"));
    h.pressAt(p);
    // The finger strays by at most 6 units each way, which must still count as a tap. The drag of
    // 300 below must not.
    h.moveTo({p.x + 6, p.y - 5});
    h.moveTo({p.x - 4, p.y + 3});
    h.releaseAt({p.x - 4, p.y + 3});
    ASSERT_EQ(screen->container2B().filters(), node("miniA2").filters());
    ASSERT_TRUE(h.drag("miniA3", -300, 0));
    EXPECT_LT(faja.x(), -250) << "the strip followed the finger";
    EXPECT_EQ(screen->container2B().filters(), node("miniA2").filters()) << "the flick ended over miniA3, and is no tap";
    const double released = faja.x();
    h.tick(30);
    EXPECT_LT(faja.x(), released) << "it glides on after the release";
    h.tick(600);
    const double rest = faja.x();
    h.tick(10);
    // Exact equality is meant: after 600 ticks the strip must stand still, not creep.
    EXPECT_EQ(faja.x(), rest);
    EXPECT_LE(rest, 0);
    // At rest the strip may leave no gap at either end: its left edge is at or before 0 and its
    // right edge at or beyond 720.
    EXPECT_GE(rest + faja.displayedWidth(), 720 - 1e-9);
}

// The strip takes a press anywhere along its viewport: in the gap between two thumbnails, in
// the band above them and under the captions, a press hides the badge and a drag moves it.
TEST_F(ColorEffectsScreen, APressAnywhereOnTheStripReachesIt) {
    enter();
    load(fixture("photos/chelsea.png"));
    Node& faja = node("faja2B");
    Node& viewport = node("mascara2B");
    // The box is in stage coordinates, which the hit test and the presses take.
    const Rect box = viewport.transformTo(nullptr).mapRect(viewport.contentBounds());
    const Node& first = screen->thumbnail(1);
    const Node& second = screen->thumbnail(2);
    // Halfway between the first thumbnail's right edge and the second's left edge. It holds only
    // for the strip's present position, so the case that uses it must come first, before a drag
    // moves the strip. The other two cases go by the viewport, which stays put.
    const double gapX = faja.localToGlobal({(first.x() + 173 + second.x()) / 2, 0}).x;
    const double thumbTop = first.localToGlobal({0, 0}).y;
    struct Case {
        const char* where;
        Point at;
    };
    const Case cases[] = {
        {"between two thumbnails", {gapX, thumbTop + 60}},
        {"above the thumbnails", {box.x + 300, box.y + 4}},
        {"below the captions", {box.x + 300, box.y + box.h - 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Node* hit = h.stage().hitTest(c.at);
        ASSERT_NE(hit, nullptr);
        bool inStrip = false;
        // The hit may be a node deep inside the strip, so the search climbs through the parents
        // until it meets faja.
        for (Node* n = hit; n && !inStrip; n = n->parent()) inStrip = n == &faja;
        EXPECT_TRUE(inStrip) << "the press landed on " << hit->name();

        // Shown by hand, which gives each case a badge to hide without a save.
        node("salvo33").setVisible(true);
        // Read afresh for each case, since the strip stays where the last drag and glide left it.
        const double before = faja.x();
        h.pressAt(c.at);
        EXPECT_FALSE(node("salvo33").visible()) << "the strip's press hook ran";
        // Ten steps of 20 units, each with a tick, make a steady drag of 200. The check for 150
        // leaves some slack.
        for (int step = 1; step <= 10; ++step) {
            h.moveTo({c.at.x - 20 * step, c.at.y});
            h.tick();
        }
        h.releaseAt({c.at.x - 200, c.at.y});
        EXPECT_LT(faja.x(), before - 150) << "the strip followed the finger";
        h.tick(600);  // at rest again
    }
}

struct SaveCase {
    const char* preset;
    int border;  // pixels next to the edge left out of the comparison (a blur's reach)
};

// Inherits the helpers above and adds only the parameter, whose preset is the thumbnail's name
// without "mini".
class ColorEffectsSave : public ColorEffectsScreen, public ::testing::WithParamInterface<SaveCase> {};

// The saved image is the photo at its own pixel size with the preset on it: the decoded photo,
// run through the preset's filters by the scalar reference kernels, gives the same pixels.
TEST_P(ColorEffectsSave, HasThePhotosSizeAndThePreset) {
    const std::string path = fixture("photos/IMG_1054.JPG");
    enter();
    load(path);
    tapThumb(GetParam().preset);
    save();
    // An ASSERT, as the next line takes the first saved image.
    ASSERT_EQ(h.gallery().saved().size(), 1u);
    const PixelBuffer& saved = *h.gallery().saved()[0];
    auto decoded = codecs::decodeImageFile(path);
    ASSERT_TRUE(decoded.ok());
    const PixelBuffer& photo = *decoded.value();
    ASSERT_EQ(saved.width(), photo.width());
    ASSERT_EQ(saved.height(), photo.height());

    // The kernels write in place, so the expected image starts as a copy. The untouched photo is
    // needed later to count changed pixels.
    auto expected = PixelBuffer::create(photo.width(), photo.height());
    for (int y = 0; y < photo.height(); ++y)
        std::copy(photo.row(y), photo.row(y) + photo.width(), expected->row(y));
    SurfaceView view{expected->data(), expected->width(), expected->height(), expected->stride()};
    // Taken from the thumbnail rather than from container2B, so a tap that applied the wrong
    // preset shows up as differing pixels.
    const FilterList& preset = node(std::string("mini") + GetParam().preset).filters();
    ASSERT_FALSE(preset.empty());
    for (const Filter& f : preset) {
        if (auto* m = std::get_if<ColorMatrixFilter>(&f)) kernels::scalar::colorMatrix(view, *m);
        if (auto* b = std::get_if<BlurFilter>(&f)) kernels::scalar::boxBlur(view, b->blurX, b->blurY, b->quality);
    }

    int worst = 0, changed = 0;
    const int e = GetParam().border;
    for (int y = e; y < photo.height() - e; ++y) {
        for (int x = e; x < photo.width() - e; ++x) {
            uint32_t a = saved.pixel(x, y), b = expected->pixel(x, y);
            // Compares all four bytes, alpha included, and keeps the largest gap. 0xFF102030
            // against 0xFF122030 gives 2, the most that is allowed, which leaves room for
            // rounding.
            for (int shift : {0, 8, 16, 24}) worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
            changed += (b != photo.pixel(x, y));
        }
    }
    EXPECT_LE(worst, 2);
    // Without this, a preset that did nothing would pass, as the saved photo and the expected one
    // would both equal the original.
    EXPECT_GT(changed, photo.width() * photo.height() / 2) << "the preset changes the photo";
}

// Only I1 leaves out a border, of 4 pixels; the others are compared right up to the edge.
INSTANTIATE_TEST_SUITE_P(Presets, ColorEffectsSave,
                         ::testing::Values(SaveCase{"A1", 0}, SaveCase{"H3", 0}, SaveCase{"E4", 0}, SaveCase{"I1", 4}),
                         [](const auto& info) { return std::string(info.param.preset); });

TEST_F(ColorEffectsScreen, SearchThenCancelLeavesTheHolderEmpty) {
    enter();
    load(fixture("photos/chelsea.png"));
    tapThumb("J1");
    ASSERT_TRUE(h.tap("btnSearch2B")) << h.error();
    // Checked before any tick: the tap alone removes the photo, without waiting for the picker's
    // answer.
    EXPECT_EQ(screen->container2B().numChildren(), 0u) << "the photo goes as the search starts";
    EXPECT_EQ(status(), "");
    h.gallery().queueCancel();
    h.tick(2);
    EXPECT_EQ(status(), "Search canceled");
    EXPECT_EQ(screen->container2B().numChildren(), 0u);
    Rect shown = node("CONTENEDORL2B").contentBounds();
    EXPECT_TRUE(shown.empty());
    // The thumbnails keep their copies and still answer taps.
    EXPECT_NE(dynamic_cast<BitmapNode*>(screen->contenedorMini(1).childAt(0)), nullptr);
    // A preset can be chosen with no photo in place; the filters go on container2B all the same.
    tapThumb("J2");
    EXPECT_EQ(screen->container2B().filters(), node("miniJ2").filters());
    EXPECT_EQ(status(), "");
}

TEST_F(ColorEffectsScreen, GalleryAndDecoderErrorsShowTheErrorText) {
    enter();
    ASSERT_TRUE(h.tap("btnSearch2B")) << h.error();
    h.gallery().queueError();
    h.tick(2);
    EXPECT_EQ(status(), "Gallery error. You can only load from Gallery.");
    load(fixture("corrupt/text_renamed.jpg"));
    EXPECT_EQ(status(), "Gallery error. You can only load from Gallery.");
    EXPECT_EQ(screen->container2B().numChildren(), 0u);
    // No photo has been decoded in this test, so the thumbnails still show their placeholders.
    EXPECT_NE(dynamic_cast<PictureNode*>(screen->contenedorMini(6).childAt(0)), nullptr);
}

TEST_F(ColorEffectsScreen, BackAndTheBackKeyLeaveAndTheNextVisitStartsEmpty) {
    // Each round begins at the main menu, so it has to end by leaving the screen, or the next
    // enter() would fail.
    for (bool useKey : {false, true}) {
        SCOPED_TRACE(useKey ? "back key" : "back button");
        enter();
        load(fixture("photos/chelsea.png"));
        tapThumb("G2");
        if (useKey)
            EXPECT_TRUE(h.key(Key::Back));
        else
            ASSERT_TRUE(h.tap("b_retorno2B")) << h.error();
        EXPECT_EQ(h.state(), AppRoot::kMainMenu);
        EXPECT_EQ(h.root().screen(), nullptr);
        // The old screen is gone, and this call replaces the stale pointer before the checks below
        // use it.
        enter();
        EXPECT_EQ(screen->container2B().numChildren(), 0u);
        EXPECT_TRUE(screen->container2B().filters().empty());
        EXPECT_NE(dynamic_cast<PictureNode*>(screen->contenedorMini(1).childAt(0)), nullptr);
        ASSERT_TRUE(h.tap("b_retorno2B")) << h.error();
    }
}

}  // namespace
}  // namespace tinta::app

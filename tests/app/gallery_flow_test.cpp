#include <gtest/gtest.h>

#include "app_test_support.h"
#include "engine/bitmap_node.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"

namespace tinta::testing {
namespace {

using app::resizeMe;

// A holder with content of the given size at its origin.
std::unique_ptr<Node> holderOf(int w, int h) {
    auto holder = std::make_unique<Node>();
    holder->addChild(std::make_unique<BitmapNode>(PixelBuffer::filled(w, h, 0xff808080)));
    return holder;
}

TEST(ResizeMe, FitsByTheSmallerRatio) {
    struct Case {
        int w, h;
        double boxW, boxH;
        bool keepAspect;
        double sx, sy;
    };
    const Case cases[] = {
        {1000, 2000, 525, 525, true, 0.2625, 0.2625},  // portrait into a square box
        {1000, 2000, 1024, 2000, true, 1.0, 1.0},      // 1.024 against 1.0
        {1000, 2000, 400, 0, true, 0.2, 0.2},          // height 0: a square of the width
        {1024, 1024, 437, 437, true, 437.0 / 1024, 437.0 / 1024},
        {200, 100, 700, 525, true, 3.5, 3.5},          // small photos are enlarged too
        {4000, 3000, 700, 525, true, 0.175, 0.175},    // a tie: both ratios equal
        {1000, 2000, 500, 500, false, 0.5, 0.25},      // without keep-aspect each axis fills
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " into " + std::to_string(c.boxW) + "x" +
                     std::to_string(c.boxH));
        auto holder = holderOf(c.w, c.h);
        holder->setPosition(30, 40);
        resizeMe(*holder, c.boxW, c.boxH, c.keepAspect);
        EXPECT_DOUBLE_EQ(holder->scaleX(), c.sx);
        EXPECT_DOUBLE_EQ(holder->scaleY(), c.sy);
        EXPECT_EQ(holder->x(), 30);  // the position is left alone
        EXPECT_EQ(holder->y(), 40);
    }
}

TEST(ResizeMe, MeasuresTheContentNotTheHoldersCurrentScale) {
    auto holder = holderOf(1000, 2000);
    holder->setScale(3);
    resizeMe(*holder, 525);
    EXPECT_DOUBLE_EQ(holder->scaleX(), 0.2625);
    EXPECT_DOUBLE_EQ(holder->displayedHeight(), 525);
}

TEST(ResizeMe, LeavesAnEmptyHolderAlone) {
    Node empty;
    empty.setScale(2);
    resizeMe(empty, 437);
    EXPECT_EQ(empty.scaleX(), 2);
}

using GalleryFlowTexts = ManualAdjustTest;

TEST_F(GalleryFlowTexts, SupportCheckShowsItsMessageWhenPickingOrAddingIsMissing) {
    struct Case {
        bool pick, add;
        const char* text;
    };
    const Case cases[] = {
        {true, true, ""},
        {false, true, "Camera or saving not supported."},
        {true, false, "Camera or saving not supported."},
        {false, false, "Camera or saving not supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pick) + "," + std::to_string(c.add));
        h.key(Key::Back);
        h.gallery().pickSupported = c.pick;
        h.gallery().addSupported = c.add;
        ASSERT_TRUE(h.tap("b_adjust")) << h.error();
        EXPECT_EQ(status(), c.text);
        // The buttons stay wired whatever the check said.
        ASSERT_TRUE(h.tap("btnSearch")) << h.error();
        EXPECT_EQ(status(), "Manual Adjust");
    }
}

TEST_F(GalleryFlowTexts, SearchCancelAndErrors) {
    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    EXPECT_EQ(status(), "Manual Adjust");
    EXPECT_TRUE(h.gallery().pickerOpen());
    h.tick(3);
    EXPECT_EQ(status(), "Manual Adjust") << "nothing answered yet";

    h.gallery().queueCancel();
    h.tick();
    EXPECT_EQ(status(), "Search canceled");
    EXPECT_FALSE(flow().listeningToGallery());

    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    h.gallery().queueError("the gallery went away");
    h.tick();
    EXPECT_EQ(status(), "Gallery error. You can only load from Gallery.");

    // A file the decoder refuses: the same text, and no photo.
    h.gallery().queuePick(fixture("corrupt/sunset_trunc_soi_only.jpg"));
    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    h.tick(2);
    EXPECT_EQ(status(), "Gallery error. You can only load from Gallery.");
    EXPECT_EQ(flow().photoBitmap(), nullptr);
}

TEST_F(GalleryFlowTexts, AnErrorOrCancelKeepsTheShownPhoto) {
    load(kSmall);
    const BitmapNode* shown = flow().photoBitmap();
    h.gallery().queueCancel();
    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    h.tick();
    h.gallery().queuePick(fixture("corrupt/empty.jpg"));
    ASSERT_TRUE(h.tap("btnSearch")) << h.error();
    h.tick(2);
    EXPECT_EQ(status(), "Gallery error. You can only load from Gallery.");
    EXPECT_EQ(flow().photoBitmap(), shown);
}

TEST_F(GalleryFlowTexts, LoadClearsTheTextAndSaveGoesThroughIndicatorAndBadge) {
    load(kSmall);
    EXPECT_EQ(status(), "");
    Node* indicator = h.find("guardando3");
    Node* badge = h.find("salvo3");
    ASSERT_TRUE(indicator && badge);
    EXPECT_FALSE(indicator->visible());
    EXPECT_FALSE(badge->visible());

    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    EXPECT_EQ(status(), "Saving...");
    EXPECT_TRUE(indicator->visible());
    EXPECT_FALSE(badge->visible());
    h.tick();
    EXPECT_EQ(status(), "Image Saved!!!");
    EXPECT_FALSE(indicator->visible());
    EXPECT_TRUE(badge->visible());
    ASSERT_EQ(h.gallery().saved().size(), 1u);
    EXPECT_EQ(h.gallery().saved()[0]->width(), flow().photo()->width());
    EXPECT_EQ(h.gallery().saved()[0]->height(), flow().photo()->height());

    ASSERT_TRUE(h.tap("salvo3")) << h.error();
    EXPECT_FALSE(badge->visible());
    EXPECT_EQ(status(), "Image Saved!!!");
}

TEST_F(GalleryFlowTexts, ANewPickReplacesThePhotoAndTheDecoderEachTime) {
    load(kSmall);
    load(kSquare);
    EXPECT_EQ(flow().photoNode().numChildren(), 1u);
    EXPECT_EQ(flow().photoBitmap()->pixels()->width(), 1024);
    EXPECT_EQ(h.device().fakeDecoder().loads(), 2);
}

TEST_F(GalleryFlowTexts, SavingWithNoPhotoSaysSoAndAddsNothing) {
    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    EXPECT_EQ(status(), "Load a photo first.");
    EXPECT_FALSE(h.find("guardando3")->visible());
    h.tick();
    EXPECT_EQ(h.gallery().addsRequested(), 0);
    EXPECT_FALSE(h.find("salvo3")->visible());
}

TEST_F(GalleryFlowTexts, ARefusedSaveEndsTheSavingState) {
    load(kSmall);
    h.gallery().refuseNextSaves = 1;
    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    EXPECT_EQ(status(), "Saving...");
    h.tick();
    EXPECT_EQ(status(), "Image not saved.");
    EXPECT_FALSE(h.find("guardando3")->visible());
    EXPECT_FALSE(h.find("salvo3")->visible());
    EXPECT_FALSE(flow().listeningForSave());
    // The next try goes through.
    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    h.tick();
    EXPECT_EQ(status(), "Image Saved!!!");
    EXPECT_EQ(h.gallery().saved().size(), 1u);
}

TEST_F(GalleryFlowTexts, TwoSavesAddTwoImagesAndTheFirstCompletionEndsSaving) {
    load(kSmall);
    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    ASSERT_TRUE(h.tap("btnSave")) << h.error();
    h.tick();
    EXPECT_EQ(h.gallery().saved().size(), 2u);
    EXPECT_EQ(status(), "Image Saved!!!");
    EXPECT_FALSE(h.find("guardando3")->visible());
}

TEST_F(GalleryFlowTexts, CompletionsAfterLeavingAreDropped) {
    struct Case {
        const char* name;
        int ticksBeforeLeaving;  // after the search tap with a pick queued
        bool save;
    };
    // 0: the picker's answer is pending; 1: the decode is pending; a save: its completion.
    const Case cases[] = {{"pick", 0, false}, {"decode", 1, false}, {"save", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.gallery().queuePick(fixture(kSmall));
        ASSERT_TRUE(h.tap("btnSearch")) << h.error();
        h.tick(c.ticksBeforeLeaving);
        if (c.save) {
            ASSERT_TRUE(h.tap("btnSave")) << h.error();
        }
        int dropped = h.device().completions().dropped();
        int delivered = h.device().completions().delivered();
        EXPECT_TRUE(h.key(Key::Back));
        h.tick(3);
        EXPECT_EQ(h.device().completions().dropped(), dropped + 1);
        EXPECT_EQ(h.device().completions().delivered(), delivered);
        ASSERT_TRUE(h.tap("b_adjust")) << h.error();
        h.tick();
        EXPECT_EQ(flow().photoBitmap(), nullptr) << "a new visit starts without a photo";
        EXPECT_EQ(status(), "");
    }
}

}  // namespace
}  // namespace tinta::testing

namespace tinta::testing {
namespace {

using app::GalleryFlow;
using app::GalleryFlowRow;
using app::HolderRule;

// A bare screen on a stage with the flow's controls, for the rows of screens built elsewhere.
class FlowRows : public ::testing::Test {
protected:
    FlowRows() : ctx{device, stage, library, renderer} {
        view = stage.root().add(std::make_unique<Node>());
        for (const char* name : {"btnSearch3", "btnSave3", "guardando", "salvo"}) {
            auto n = std::make_unique<ShapeNode>();
            n->setName(name);
            n->setSize(88, 88);
            view->addChild(std::move(n));
        }
        auto status = std::make_unique<TextField>();
        status->setName("infoBox3");
        view->addChild(std::move(status));
        auto pre = std::make_unique<Node>();
        pre->setName("PRECONTENEDOR");
        auto centrado = std::make_unique<Node>();
        centrado->setName("CENTRADO");
        for (const char* holder : {"CONTENEDORL3", "CONTENEDORL4"}) {
            auto n = std::make_unique<Node>();
            n->setName(holder);
            n->addChild(std::make_unique<BitmapNode>(PixelBuffer::filled(40, 30, 0xff00ff00)));  // placeholder
            centrado->addChild(std::move(n));
        }
        pre->addChild(std::move(centrado));
        view->addChild(std::move(pre));
    }

    static GalleryFlowRow baseRow() {
        GalleryFlowRow row;
        row.searchButton = "btnSearch3";
        row.saveButton = "btnSave3";
        row.statusText = "infoBox3";
        row.indicator = "guardando";
        row.badge = "salvo";
        row.photoNodeName = "container3";
        row.errorText = "Error reading gallery";
        HolderRule rule;
        rule.holder = "PRECONTENEDOR/CENTRADO/CONTENEDORL3";
        rule.boxWidth = 1024;
        rule.boxHeight = 2000;
        row.holders = {rule};
        return row;
    }
    std::unique_ptr<GalleryFlow> make(GalleryFlowRow row) {
        auto flow = std::make_unique<GalleryFlow>(ctx, *view, std::move(row));
        flow->setup();
        return flow;
    }
    Node& holder(const char* name) { return *view->find(name); }
    std::string status() { return view->find<TextField>("infoBox3")->text(); }

    FakeDevice device;
    Stage stage;
    SceneLibrary library;
    Renderer renderer;
    app::AppContext ctx;
    Node* view = nullptr;
};

TEST_F(FlowRows, FirstStepsOfTheRows) {
    struct Case {
        GalleryFlowRow::FirstStep step;
        const char* text;
        const char* expected;
        bool photoStays;
    };
    const Case cases[] = {
        {GalleryFlowRow::FirstStep::None, "", "Image Saved!!!", true},
        {GalleryFlowRow::FirstStep::ClearStatus, "", "", true},
        {GalleryFlowRow::FirstStep::ShowText, "Manual Adjust", "Manual Adjust", true},
        {GalleryFlowRow::FirstStep::RemovePhotoAndClear, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        GalleryFlowRow row = baseRow();
        row.firstStep = c.step;
        row.firstStepText = c.text;
        auto flow = make(row);
        flow->onImageLoaded(PixelBuffer::filled(300, 200, 0xff102030));
        flow->showStatus("Image Saved!!!");
        flow->onSearch();
        EXPECT_EQ(status(), c.expected);
        EXPECT_EQ(flow->photoBitmap() != nullptr, c.photoStays);
        device.fakeGallery().queueCancel();
        device.deliver();
        EXPECT_EQ(status(), "Search canceled");
        EXPECT_EQ(flow->photoBitmap() != nullptr, c.photoStays) << "a cancel changes no photo";
    }
}

TEST_F(FlowRows, TheFilledHoldersShapeChoosesTheBox) {
    GalleryFlowRow row = baseRow();
    row.holders[0].wideBox = std::pair{2000.0, 1024.0};
    auto flow = make(row);
    struct Case {
        int w, h;
        double scale;
    };
    const Case cases[] = {{3000, 1000, 2000.0 / 3000}, {1000, 3000, 2000.0 / 3000}, {2048, 2048, 0.5}, {500, 400, 2.56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        flow->onImageLoaded(PixelBuffer::filled(c.w, c.h, 0xff405060));
        Node& h3 = holder("CONTENEDORL3");
        EXPECT_EQ(h3.numChildren(), 1u) << "the placeholder went, the photo node came";
        EXPECT_EQ(h3.childAt(0), &flow->photoNode());
        EXPECT_DOUBLE_EQ(h3.scaleX(), c.scale);
        EXPECT_DOUBLE_EQ(h3.scaleY(), c.scale);
    }
}

TEST_F(FlowRows, TwoHoldersShareOneBufferAndThePhotoNodeStaysEmpty) {
    GalleryFlowRow row = baseRow();
    HolderRule second = row.holders[0];
    second.holder = "CONTENEDORL4";
    row.holders[0].content = second.content = HolderRule::Content::BitmapNode;
    row.holders.push_back(second);
    auto flow = make(row);
    for (int pick = 0; pick < 2; ++pick) {
        auto photo = PixelBuffer::filled(800 + pick * 100, 600, 0xff808080);
        flow->onImageLoaded(photo);
        for (const char* name : {"CONTENEDORL3", "CONTENEDORL4"}) {
            Node& h = holder(name);
            ASSERT_EQ(h.numChildren(), 1u) << name;
            auto* bitmap = dynamic_cast<BitmapNode*>(h.childAt(0));
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(bitmap->pixels().get(), photo.get()) << "no pixel copies";
            EXPECT_DOUBLE_EQ(h.scaleX(), 1024.0 / (800 + pick * 100));
        }
        EXPECT_EQ(flow->photoNode().numChildren(), 0u);
    }
}

TEST_F(FlowRows, ASlotRowHidesItsSearchAndIgnoresErrors) {
    GalleryFlowRow row = baseRow();
    row.saveButton = row.statusText = row.indicator = row.badge = "";
    row.cancelText = "";
    row.listenForErrors = false;
    row.canSave = false;
    row.holders[0].content = HolderRule::Content::BitmapNode;
    row.lastStep = GalleryFlowRow::LastStep::HideSearchButton;
    auto flow = make(row);
    view->find<TextField>("infoBox3")->setText("untouched");

    flow->onSearch();
    device.fakeGallery().queueError();
    device.deliver();
    EXPECT_TRUE(flow->listeningToGallery()) << "errors are not listened for";
    flow->onSearch();
    device.fakeGallery().queueCancel();
    device.deliver();
    EXPECT_FALSE(flow->listeningToGallery());
    EXPECT_EQ(status(), "untouched");

    flow->onImageLoaded(PixelBuffer::filled(64, 64, 0xff000000));
    EXPECT_FALSE(holder("btnSearch3").visible());
    EXPECT_EQ(status(), "untouched");
}

TEST_F(FlowRows, AFixedSizeSaveDrawsTheSourceNodeEvenWithoutAPhoto) {
    GalleryFlowRow row = baseRow();
    row.sourceNode = "PRECONTENEDOR";
    row.saveSize = std::pair{1024, 768};
    row.doneText = "Image Saved!!!";
    auto flow = make(row);
    flow->saveImg();
    EXPECT_EQ(status(), "Saving...");
    EXPECT_TRUE(holder("guardando").visible());
    device.deliver();
    ASSERT_EQ(device.fakeGallery().saved().size(), 1u);
    const PixelBuffer& saved = *device.fakeGallery().saved()[0];
    EXPECT_EQ(saved.width(), 1024);
    EXPECT_EQ(saved.height(), 768);
    EXPECT_EQ(saved.pixel(10, 10), 0xff00ff00u) << "the holder's art at the source node's origin";
    EXPECT_EQ(saved.pixel(500, 500), 0xffffffffu) << "uncovered stays white";
    EXPECT_EQ(status(), "Image Saved!!!");
    EXPECT_TRUE(holder("salvo").visible());
}

// Whether a save is the loaded photo changed is the row's to say; when it is, the gallery is
// given the photo's date taken and camera, read when it was decoded (empty for a photo without
// any), and otherwise nothing, so it never files a composed image under a photo's date.
TEST_F(FlowRows, ASaveFromOnePhotoGivesTheGalleryThatPhotosDateAndCamera) {
    const device::PhotoInfo camera{"2021:07:04 18:30:05", "Fixture Optics", "FX-100 GPS"};
    struct Case {
        bool savesOnePhoto;
        std::string path;
        std::optional<device::PhotoInfo> given;
    };
    const Case cases[] = {
        {true, testData("camera_gps.jpg"), camera},
        {true, fixture(kSmall), device::PhotoInfo{}},
        {false, testData("camera_gps.jpg"), std::nullopt},
    };
    for (const Case& c : cases) {
        GalleryFlowRow row = baseRow();
        row.savesOnePhoto = c.savesOnePhoto;
        auto flow = make(row);
        flow->onImgSelect({c.path, "photo"});
        device.deliver();
        ASSERT_NE(flow->photo(), nullptr) << c.path;
        flow->saveImg();
        device.deliver();
        ASSERT_EQ(device.fakeGallery().savedSources().size(), 1u) << c.path;
        EXPECT_EQ(device.fakeGallery().savedSources()[0], c.given) << c.path << (c.savesOnePhoto ? "" : ", not one photo");
        device.fakeGallery().clearSaved();
    }
}

// The two screens that change one photo say so: a save from either is filed beside the photo.
TEST(OnePhotoScreens, GiveTheGalleryThePhotosDateAndCamera) {
    struct Case {
        const char* menuButton;
        const char* searchButton;
        const char* saveButton;
    };
    const Case cases[] = {{"b_adjust", "btnSearch", "btnSave"}, {"b_color", "btnSearch2B", "btnSave2B"}};
    for (const Case& c : cases) {
        Harness h;
        ASSERT_TRUE(h.ok()) << h.error();
        ASSERT_TRUE(h.tap(c.menuButton)) << h.error();
        h.gallery().queuePick(testData("camera_gps.jpg"));
        ASSERT_TRUE(h.tap(c.searchButton)) << h.error();
        h.tick(2);
        ASSERT_TRUE(h.tap(c.saveButton)) << h.error();
        h.tick();
        ASSERT_EQ(h.gallery().savedSources().size(), 1u) << c.menuButton;
        ASSERT_TRUE(h.gallery().savedSources()[0].has_value()) << c.menuButton;
        EXPECT_EQ(h.gallery().savedSources()[0]->dateTimeOriginal, "2021:07:04 18:30:05") << c.menuButton;
        EXPECT_EQ(h.gallery().savedSources()[0]->model, "FX-100 GPS") << c.menuButton;
    }
}

}  // namespace
}  // namespace tinta::testing

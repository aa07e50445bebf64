// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/clip.h"
#include "engine/picture_node.h"
#include "engine/scene/library.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"

namespace tinta {
namespace {

namespace fs = std::filesystem;

// The circle spans 2 to 18 on both axes, so the corners of the left half and the whole right half
// stay transparent. Size and viewBox agree, which makes one drawing unit one pixel.
const char* kDotSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
    R"(<circle cx="10" cy="10" r="8" fill="#ff6b57"/></svg>)";

// Writes a file, replacing one that is already there. The stream is a temporary that closes at the
// end of its statement, so the text is on disk when the function returns and a library can read it
// at once.
void writeFile(const fs::path& p, const std::string& text) {
    // An output stream does not create missing folders, so "scenes", "tables" and the like have to
    // be made first.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A 4x2 PNG: opaque red on the left half, fully transparent on the right.
void writePng(const fs::path& p) {
    fs::create_directories(p.parent_path());
    // A new image surface starts out fully transparent, so painting the left two columns is enough
    // to get the clear right half.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 2, 2);
    cairo_fill(cr);
    // The context goes before the surface is saved, but the surface itself must live until the PNG
    // has been written.
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, p.c_str());
    cairo_surface_destroy(s);
}

// A fresh asset folder with a little art, removed afterwards.
struct Assets : testing::Test {
    // The root handed to the library as its asset folder; the art paths in the scenes are relative
    // to it.
    fs::path dir;
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture that run side by side do
        // not share files.
        dir = fs::temp_directory_path() /
              ("tinta_scene_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left its files here, and a stray scene would
        // be loaded along with the new ones. Removing a folder that does not exist is no error.
        fs::remove_all(dir);
        writeFile(dir / "art/dot.svg", kDotSvg);
        writePng(dir / "art/half.png");
    }
    void TearDown() override { fs::remove_all(dir); }
};

// Checks the art in two ways: covers is asked about points in the art's own units, then the art is
// drawn and the pixels are read back.
TEST_F(Assets, SvgArtHasItsSizeAndTransparentPartsMiss) {
    auto r = Art::load((dir / "art/dot.svg").string());
    ASSERT_TRUE(r.ok()) << r.error().message;
    ArtPtr art = r.value();
    EXPECT_TRUE(art->isVector());
    EXPECT_DOUBLE_EQ(art->width(), 40);
    EXPECT_DOUBLE_EQ(art->height(), 20);
    EXPECT_TRUE(art->covers({10, 10}));   // inside the circle
    EXPECT_FALSE(art->covers({1, 1}));    // corner outside it
    EXPECT_FALSE(art->covers({30, 10}));  // right half is empty
    // A point left of the art's edge must be a plain miss and not a read outside its pixels.
    EXPECT_FALSE(art->covers({-1, 10}));

    // Drawn at twice the size, the circle's centre lands at (20, 20).
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 40);
    // The surface is 80x40, exactly the 40x20 art at the scale of 2 set below.
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, 2, 2);
    art->draw(cr);
    cairo_destroy(cr);
    // Cairo asks for a flush before the pixel memory is read directly, as drawing may still be
    // pending.
    cairo_surface_flush(s);
    // The stride is in bytes, so it is added to the byte pointer before the cast; x then counts
    // whole 32-bit pixels.
    auto px = [&](int x, int y) {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
    };
    // Cairo stores premultiplied colour, but at full alpha that equals the plain colour, so
    // #ff6b57 reads as 0xffff6b57.
    EXPECT_EQ(px(20, 20), 0xffff6b57u);
    // Pixel (60, 20) is the point (30, 10) of the art, the same empty spot that covers was asked
    // about.
    EXPECT_EQ(alphaOf(px(60, 20)), 0u);
    cairo_surface_destroy(s);
}

TEST_F(Assets, SvgSizedByViewBoxAloneAndBadSvgIsAnError) {
    // Without width and height attributes the size has to come from the viewBox. The second
    // argument is only a label for errors: no such file exists.
    auto vb = Art::fromSvg(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24"><rect width="48" height="24"/></svg>)",
                           "icon.svg");
    ASSERT_TRUE(vb.ok()) << vb.error().message;
    EXPECT_DOUBLE_EQ(vb.value()->width(), 48);
    EXPECT_DOUBLE_EQ(vb.value()->height(), 24);
    auto bad = Art::fromSvg("<svg", "broken.svg");
    ASSERT_FALSE(bad.ok());
    // The label must appear in the message, since the text alone would not tell a reader which
    // file is broken.
    EXPECT_NE(bad.error().message.find("broken.svg"), std::string::npos);
    auto missing = Art::load((dir / "art/none.png").string());
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("none.png"), std::string::npos);
}

TEST_F(Assets, PngArtKeepsItsPixels) {
    // Loaded whole or opened for its size only, the art decodes to the same pixels.
    for (auto load : {&Art::load, &Art::open}) {
        // The loop variable is a pointer to a static function, which works because load and open
        // share one signature. Every check below therefore runs once for each.
        auto r = load((dir / "art/half.png").string());
        ASSERT_TRUE(r.ok()) << r.error().message;
        ArtPtr art = r.value();
        EXPECT_FALSE(art->isVector());
        EXPECT_EQ(art->width(), 4);
        // The pixels are asked for explicitly, so this also makes art that was opened for its size
        // alone decode them.
        PixelBufferPtr px = art->decodePixels();
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(px->width(), 4);
        // The value is alpha, red, green, blue from the top byte down: opaque red. Column 0 was
        // painted, while column 3 lies in the half left clear.
        EXPECT_EQ(px->pixel(0, 1), 0xffff0000u);
        EXPECT_EQ(px->pixel(3, 0), 0u);
        // The point 1.5 falls in column 1, the last red one, and 2.5 falls in column 2, the first
        // clear one.
        EXPECT_TRUE(art->covers({1.5, 1}));
        EXPECT_FALSE(art->covers({2.5, 1}));
    }
}

TEST_F(Assets, BuildsEveryKindWithItsProperties) {
    SceneLibrary lib;
    // One symbol holds a picture, a text, a rect and a plain node, so a single load checks the
    // properties of each. The folder passed at the end is where "art/dot.svg" is looked up.
    auto r = lib.loadSceneText(R"({
      "presets": [ { "id": "W1", "name": "Warm", "filters": [ { "type": "blur", "x": 2, "y": 3, "quality": 2 } ] } ],
      "symbols": { "card": { "children": [
        { "name": "pic", "kind": "picture", "art": "art/dot.svg", "width": 80, "x": 3, "y": 4, "rotation": 15 },
        { "name": "pic2", "kind": "picture", "art": "art/dot.svg", "alpha": 30, "blend": "hardlight", "visible": false },
        { "name": "label", "kind": "text", "text": "Hola", "width": 300, "height": 40,
          "font": { "size": 36, "bold": true, "family": "DejaVu Sans" }, "color": "#80f2f2f5", "align": "center" },
        { "name": "panel", "kind": "rect", "width": 100, "height": 60, "fill": "#22232a", "fillBottom": "#101010",
          "radius": 12, "stroke": "#ffffff", "strokeWidth": 2, "scale": 2, "scaleY": 3, "mouseEnabled": false },
        { "name": "look", "filters": [ { "preset": "W1" },
            { "type": "colorMatrix", "matrix": [1,0,0,0,0, 0,1,0,0,0, 0,0,1,0,0, 0,0,0,0.5,0] } ] },
        { "name": "masked", "kind": "rect", "width": 10, "height": 10, "mask": "panel" }
      ] } }
    })",
                               "card.json", dir.string());
    ASSERT_TRUE(r.ok()) << r.error().message;
    auto card = lib.instantiate("card");
    ASSERT_NE(card, nullptr);

    auto* pic = card->find<PictureNode>("pic");
    ASSERT_NE(pic, nullptr);
    EXPECT_DOUBLE_EQ(pic->scaleX(), 2);  // 80 wide from 40: one side given keeps the proportions
    EXPECT_DOUBLE_EQ(pic->scaleY(), 2);
    EXPECT_DOUBLE_EQ(pic->rotation(), 15);
    EXPECT_EQ(pic->art(), card->find<PictureNode>("pic2")->art());  // each art file is loaded once
    Node* pic2 = card->find("pic2");
    EXPECT_DOUBLE_EQ(pic2->alpha(), 30);
    EXPECT_EQ(pic2->blendMode(), BlendMode::HardLight);
    EXPECT_FALSE(pic2->visible());

    auto* label = card->find<TextField>("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Hola");
    // Eight hex digits carry the alpha in front, so #80f2f2f5 becomes 0x80f2f2f5 as it stands.
    EXPECT_EQ(label->style(), (TextStyle{"DejaVu Sans", 36, true, 0x80f2f2f5, TextAlign::Center}));
    // The bounds are the width and height from the scene, not the extent of the short word in it.
    EXPECT_EQ(label->ownBounds(), (Rect{0, 0, 300, 40}));

    auto* panel = card->find<ShapeNode>("panel");
    ASSERT_NE(panel, nullptr);
    // Six hex digits mean an opaque colour: #22232a becomes 0xff22232a. The stroke width of 2
    // comes before the corner radius of 12 in this initializer, the reverse of their order in the
    // scene.
    EXPECT_EQ(panel->style(), (ShapeStyle{0xff22232a, 0xff101010, true, 0xffffffff, 2, 12}));
    // "scale" sets both axes and "scaleY" then overrides the vertical one, so 2 and 3 come out as
    // 2 across and 3 down.
    EXPECT_DOUBLE_EQ(panel->scaleX(), 2);
    EXPECT_DOUBLE_EQ(panel->scaleY(), 3);
    EXPECT_FALSE(panel->mouseEnabled());
    // The scene names the mask by a sibling's name; in the built symbol it must point to this
    // card's own panel.
    EXPECT_EQ(card->find("masked")->mask(), panel);

    // A default filter leaves colours as they are, like the scene's matrix apart from one entry.
    // The alpha factor is the fourth number of the fourth row: 3 * 5 + 3 = 18.
    ColorMatrixFilter halfAlpha;
    halfAlpha.m[18] = 0.5;
    // The preset reference is replaced by the preset's filters at its place in the list, so the
    // blur comes before the matrix. Order matters, because the lists are compared entry by entry.
    EXPECT_EQ(card->find("look")->filters(), (FilterList{BlurFilter{2, 3, 2}, halfAlpha}));
    ASSERT_NE(lib.preset("W1"), nullptr);
    // Asking for a symbol that does not exist gives null and is not an asset fault.
    EXPECT_EQ(lib.instantiate("nothing"), nullptr);
}

// A scene text with one fault. Comparing only a part of the message leaves out details that are
// not pinned here, such as the column of a syntax error.
struct BadScene {
    const char* json;
    const char* message;  // a part of the error message
};

TEST_F(Assets, FaultsNameTheFileAndThePlace) {
    // The cases run from broken JSON through wrong keys and types to references, clips and tables.
    // A table's first row settles the type of each column: after [1] the cell "two" should have
    // been a number, and after ["one"] the cell 2 should have been a string. The mask loop runs
    // from a to b to c and back to a, and is reported at the first child.
    const BadScene cases[] = {
        {R"({"symbols": {"s": {"children": [ }})", "bad.json: malformed JSON at line 1, column"},
        {"{\"symbols\": {\n  \"s\": {,}\n}}", "bad.json: malformed JSON at line 2, column "},
        {R"([1, 2])", "bad.json: expected an object"},
        {R"({"symbol": {}})", R"(bad.json: unknown key "symbol")"},
        {R"({"symbols": {"s": {"children": [{"kind": "circle"}]}}})",
         R"(bad.json: symbols.s.children[0].kind: unknown kind "circle")"},
        {R"({"symbols": {"s": {"children": [{"x": "10"}]}}})",
         "bad.json: symbols.s.children[0].x: expected a number, found a string"},
        {R"({"symbols": {"s": {"children": [{"visible": 1}]}}})",
         "bad.json: symbols.s.children[0].visible: expected true or false"},
        {R"({"symbols": {"s": {"children": [{}, {"colour": "#fff"}]}}})",
         R"(bad.json: symbols.s.children[1]: unknown key "colour")"},
        {R"({"symbols": {"s": {"children": [{"kind": "rect", "text": "x"}]}}})",
         R"(bad.json: symbols.s.children[0]: unknown key "text" for a rect)"},
        {R"({"symbols": {"s": {"children": [{"filters": [{"type": "blurr"}]}]}}})",
         R"(bad.json: symbols.s.children[0].filters[0]: unknown filter type "blurr")"},
        {R"({"symbols": {"s": {"filters": [{"type": "colorMatrix", "matrix": [1,2,3]}]}}})",
         "bad.json: symbols.s.filters[0].matrix: expected 20 numbers, found 3"},
        {R"({"symbols": {"s": {"filters": [{"type": "blur", "x": -1}]}}})",
         "bad.json: symbols.s.filters[0].x: expected a number from 0 to 256, found -1"},
        {R"({"symbols": {"s": {"filters": [{"preset": "Z9"}]}}})",
         R"(bad.json: symbols.s.filters[0]: unknown preset "Z9")"},
        {R"({"symbols": {"s": {"children": [{"name": "p", "kind": "picture", "art": "art/none.svg"}]}}})",
         R"(bad.json: symbols.s.children[0].art: cannot load art "art/none.svg")"},
        {R"({"symbols": {"s": {"children": [{"name": "p", "kind": "picture"}]}}})",
         R"(bad.json: symbols.s.children[0]: a picture needs "art")"},
        {R"({"symbols": {"s": {"children": [{"symbol": "nothing"}]}}})",
         R"(bad.json: symbols.s.children[0].symbol: unknown symbol "nothing")"},
        {R"({"symbols": {"s": {"children": [{"name": "x"}, {"name": "y"}, {"name": "x"}]}}})",
         R"(bad.json: symbols.s.children[2]: duplicate instance name "x")"},
        {R"({"symbols": {"s": {"children": [{"name": "x", "mask": "m"}]}}})",
         R"(bad.json: symbols.s.children[0].mask: no sibling named "m")"},
        {R"({"symbols": {"s": {"children": [{"name": "a", "mask": "b"}, {"name": "b", "mask": "c"}, {"name": "c", "mask": "a"}]}}})",
         R"(bad.json: symbols.s.children[0].mask: the masks of "a" and its siblings form a loop)"},
        {R"({"symbols": {"s": {"children": [{"blend": "burn"}]}}})",
         R"(bad.json: symbols.s.children[0].blend: unknown blend mode "burn")"},
        {R"({"symbols": {"s": {"kind": "rect", "fill": "red"}}})", "bad.json: symbols.s.fill: expected a colour"},
        {R"({"symbols": {"s": {"kind": "text", "align": "middle"}}})",
         R"(bad.json: symbols.s.align: unknown alignment "middle")"},
        {R"({"symbols": {"s": {"children": [{"kind": "clip"}]}}})",
         "bad.json: symbols.s.children[0].kind: only a symbol can be a clip"},
        {R"({"symbols": {"c": {"kind": "clip", "pool": {"a": {}}, "states": [{"children": ["a"]}, {"children": ["a", "ghost"]}]}}})",
         R"(bad.json: symbols.c.states[1].children[1]: no pool entry "ghost")"},
        {R"({"symbols": {"c": {"kind": "clip", "pool": {"a": {"name": "x"}, "b": {"name": "x"}}, "states": [{"children": ["a", "b"]}]}}})",
         R"(duplicate instance name "x")"},
        {R"({"symbols": {"c": {"kind": "clip", "pool": {}, "states": []}}})", "bad.json: symbols.c.states: a clip needs"},
        {R"({"symbols": {"c": {"kind": "clip", "children": [], "states": [{}]}}})",
         "bad.json: symbols.c.children: a clip's children are given by"},
        {R"({"symbols": {"c": {"kind": "clip", "states": [{"label": "x"}, {"label": "x"}]}}})",
         R"(bad.json: symbols.c.states[1].label: another state has the label "x")"},
        {R"({"symbols": {"s": {"children": [{"symbol": "t"}]}, "t": {"children": [{"children": [{"symbol": "s"}]}]}}})",
         R"(symbol "s" contains itself)"},
        {R"({"presets": [{"id": "A1"}, {"id": "A1"}]})", R"(bad.json: presets[1].id: preset "A1" is defined twice)"},
        {R"({"tables": {"t": {"rows": []}}})", R"(bad.json: tables.t: a table needs "columns" and "rows")"},
        {R"({"tables": {"t": {"columns": ["a", "b"], "rows": [["x", 1], ["y"]]}}})",
         "bad.json: tables.t.rows[1]: 1 cells for 2 columns"},
        {R"({"tables": {"t": {"columns": ["a"], "rows": [[1], ["two"]]}}})",
         "bad.json: tables.t.rows[1][0]: expected a number, found a string"},
        {R"({"tables": {"t": {"columns": ["a"], "rows": [["one"], [2]]}}})",
         "bad.json: tables.t.rows[1][0]: expected a string, found a number"},
        {R"({"tables": {"t": {"columns": ["a", "a"], "rows": []}}})", R"(tables.t.columns: column "a" is named twice)"},
        {R"({"tables": {"t": {"columns": ["a"], "rows": [], "sort": 1}}})", R"(tables.t: unknown key "sort")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        SceneLibrary lib;
        // The real asset folder is passed, so the picture case fails because art/none.svg is
        // missing from it and not because the folder is.
        auto r = lib.loadSceneText(c.json, "bad.json", dir.string());
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
        // A failed load leaves nothing half-defined behind.
        EXPECT_EQ(lib.symbol("s"), nullptr);
        // Clip cases call their symbol "c" and most others use "s", so both names are looked up
        // after each case.
        EXPECT_EQ(lib.symbol("c"), nullptr);
    }
}

TEST_F(Assets, TablesKeepTheirRowsInOrderAndAreDefinedOnce) {
    // The second state is written as 3.0 on purpose: it must still be readable as an integer
    // further down.
    writeFile(dir / "tables/effects.json",
              R"({"tables": {"effects": {"columns": ["thumbnail", "state"], "rows": [["miniWA1", 2], ["miniWA2", 3.0], ["miniWP29", 75]]}}})");
    writeFile(dir / "scenes/a.json", R"({"symbols": {"s": {}}})");
    SceneLibrary lib;
    ASSERT_TRUE(lib.loadAssets(dir.string()).ok());
    const Table* t = lib.table("effects");
    ASSERT_NE(t, nullptr);
    // The table remembers the bare file name, without the "tables" folder.
    EXPECT_EQ(t->file, "effects.json");
    ASSERT_EQ(t->size(), 3u);
    // Columns are found by name and cells are then read by index. An unknown name gives -1, so
    // both indices are checked before they are used.
    int thumb = t->column("thumbnail"), state = t->column("state");
    ASSERT_GE(thumb, 0);
    ASSERT_GE(state, 0);
    EXPECT_EQ(t->column("handler"), -1);
    // Rows count from zero in file order, so row 2 is the third one written.
    EXPECT_EQ(t->text(2, thumb), "miniWP29");
    EXPECT_EQ(t->integer(1, state), 3);
    EXPECT_EQ(lib.table("nothing"), nullptr);

    // This file lies in "scenes" but holds a table: names are shared across the folders, so it
    // clashes with the one in "tables". The expected text leaves out the file, so the test does
    // not fix which one is blamed.
    writeFile(dir / "scenes/b.json", R"({"tables": {"effects": {"columns": ["x"], "rows": []}}})");
    SceneLibrary again;
    auto dup = again.loadAssets(dir.string());
    ASSERT_FALSE(dup.ok());
    EXPECT_NE(dup.error().message.find(R"(tables.effects: table "effects" is defined twice)"), std::string::npos)
        << dup.error().message;
}

TEST_F(Assets, AssetFoldersShareOneNamespace) {
    // The blur gives no sizes or quality, so the preset must come out equal to a default
    // BlurFilter.
    writeFile(dir / "presets/looks.json", R"({"presets": [{"id": "B2", "name": "Blue", "filters": [{"type": "blur"}]}]})");
    // a.json uses a symbol that only b.json defines, and a preset from the presets folder.
    writeFile(dir / "scenes/a.json",
              R"({"symbols": {"menu": {"children": [{"name": "tile", "symbol": "tile", "filters": [{"preset": "B2"}]}]}}})");
    // The symbol is itself a picture, so the menu's "tile" child has to be built as a PictureNode
    // and not as a plain node.
    writeFile(dir / "scenes/b.json",
              R"({"symbols": {"tile": {"kind": "picture", "art": "art/half.png"}}})");
    // This is not valid JSON, so the load below would fail if files without the .json ending were
    // read.
    writeFile(dir / "scenes/notes.txt", "not a scene");
    SceneLibrary lib;
    auto r = lib.loadAssets(dir.string());
    ASSERT_TRUE(r.ok()) << r.error().message;
    auto menu = lib.instantiate("menu");
    auto* tile = menu->find<PictureNode>("tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->symbol(), "tile");
    // The filter was put on the use of the symbol inside the menu, not on the symbol's own
    // definition.
    EXPECT_EQ(tile->filters(), (FilterList{BlurFilter{}}));
    EXPECT_EQ(lib.symbol("tile")->file, "b.json");

    // A third definition file, to clash with b.json. The message blames c.json and names b.json as
    // the earlier one, so the files must be taken in name order.
    writeFile(dir / "scenes/c.json", R"({"symbols": {"tile": {}}})");
    SceneLibrary again;
    auto dup = again.loadAssets(dir.string());
    ASSERT_FALSE(dup.ok());
    EXPECT_NE(dup.error().message.find(R"(c.json: symbols.tile: symbol "tile" is already defined in b.json)"),
              std::string::npos)
        << dup.error().message;
}

TEST_F(Assets, FilesLeftForLaterAreReadWhenFirstNeeded) {
    // The first file uses a symbol, a table and a controller's symbol that only the later ones define.
    writeFile(dir / "scenes/menu.json",
              R"({"symbols": {"menu": {"kind": "clip", "pool": {"home": {"name": "home"}, "screen": {"symbol": "screen"}},
                 "states": [{"children": ["home"]}, {"label": "open", "children": ["screen"]}]}}})");
    writeFile(dir / "scenes/screen.json",
              R"({"symbols": {"screen": {"children": [{"name": "tile", "symbol": "tile"}]}}})");
    writeFile(dir / "scenes/tile.json", R"({"symbols": {"tile": {"kind": "picture", "art": "art/dot.svg"}}})");
    writeFile(dir / "tables/rows.json", R"({"tables": {"rows": {"columns": ["a"], "rows": [[1], [2]]}}})");

    SceneLibrary lib;
    // The second argument lists the files to read now. The load succeeds although "screen" is
    // still unknown, because files are left over that may define it.
    ASSERT_TRUE(lib.loadAssets(dir.string(), {"scenes/menu.json"}).ok());
    EXPECT_TRUE(lib.hasRest());
    int made = 0;
    // No file read so far defines "tile", yet the registration is accepted; its check waits for
    // the remaining files. The factory counts how many controllers are built.
    ASSERT_TRUE(lib.registerController("tile", [&made](Node& n) {
                       ++made;
                       return std::make_unique<Controller>(n);
                   }).ok());
    auto menu = lib.instantiate("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(lib.hasRest()) << "the menu's first state needs nothing from the other files";

    // Entering the state that shows the screen builds it from the files read now.
    auto* clip = static_cast<Clip*>(menu.get());
    // States count from 1, so this is the one labelled "open", whose child uses a symbol from a
    // file not yet read.
    clip->gotoAndStop(2);
    EXPECT_FALSE(lib.hasRest());
    // A slash steps down one level. The pool entry gives no name of its own but is still found as
    // "screen".
    Node* tile = menu->find("screen/tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->symbol(), "tile");
    // The controller registered before its symbol was known is attached in this late build, and
    // just once.
    EXPECT_EQ(made, 1);
    ASSERT_NE(lib.table("rows"), nullptr);
    EXPECT_EQ(lib.table("rows")->size(), 2u);

    // A lookup reads them as well.
    SceneLibrary other;
    ASSERT_TRUE(other.loadAssets(dir.string(), {"scenes/menu.json"}).ok());
    // Nothing is instantiated here: the lookup by itself must cause the waiting files to be read.
    ASSERT_NE(other.table("rows"), nullptr);
    EXPECT_FALSE(other.hasRest());
}

TEST_F(Assets, WhatWaitedForTheLaterFilesIsCheckedWhenTheyAreRead) {
    // Two scene files with the fault that shows only once both are known. A null controller means
    // that none is registered.
    struct Case {
        const char* first;  // scenes/first.json
        const char* later;  // scenes/later.json
        const char* controller;
        const char* message;
    } cases[] = {
        {R"({"symbols": {"menu": {"children": [{"symbol": "ghost"}]}}})", R"({"symbols": {"screen": {}}})", nullptr,
         R"(first.json: symbols.menu.children[0].symbol: unknown symbol "ghost")"},
        {R"({"symbols": {"menu": {}}})", R"({"symbols": {"screen": {}}})", "nothing",
         R"(controller for "nothing": no scene file defines that symbol)"},
        // A loop through symbols of both: s holds t, t holds s.
        {R"({"symbols": {"s": {"children": [{"symbol": "t"}]}}})",
         R"({"symbols": {"t": {"children": [{"children": [{"symbol": "s"}]}]}}})", nullptr, "contains itself"},
        {R"({"symbols": {"menu": {}}})", R"({"symbols": {"screen": )", nullptr, "later.json: malformed JSON"},
        {R"({"symbols": {"menu": {}}})", R"({"symbols": {"menu": {}}})", nullptr,
         R"(later.json: symbols.menu: symbol "menu" is already defined in first.json)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.later);
        // Each case overwrites the same two files, so nothing from the case before is left in the
        // folder.
        writeFile(dir / "scenes/first.json", c.first);
        writeFile(dir / "scenes/later.json", c.later);
        SceneLibrary lib;
        auto first = lib.loadAssets(dir.string(), {"scenes/first.json"});
        // The first file must load even when it refers to a missing symbol, since at this point
        // the later file could still define it.
        ASSERT_TRUE(first.ok()) << first.error().message;
        if (c.controller) {
            // Registering for a symbol that nobody defines succeeds here too; the error comes from
            // loadRest.
            ASSERT_TRUE(lib.registerController(c.controller, [](Node& n) { return std::make_unique<Controller>(n); }).ok());
        }
        auto r = lib.loadRest();
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
        // The fault stands: it is not read again, and not forgotten.
        auto again = lib.loadRest();
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error().message, r.error().message);
    }
}

TEST_F(Assets, AFaultInTheLaterFilesFoundByABuildIsAnAssetFault) {
    writeFile(dir / "scenes/first.json", R"({"symbols": {"menu": {"children": [{"symbol": "screen"}]}}})");
    writeFile(dir / "scenes/later.json", R"({"symbols": {"screen": {"kind": "picture", "art": "art/missing.svg"}}})");
    SceneLibrary lib;
    ASSERT_TRUE(lib.loadAssets(dir.string(), {"scenes/first.json"}).ok());
    // instantiate returns a node or null and has no way to hand back a message, so a fault met
    // while building ends the process. The macro runs the call in a child process and matches the
    // text, as a regular expression, against what that process wrote to stderr.
    EXPECT_DEATH(lib.instantiate("menu"), "asset fault: later.json: symbols.screen.art: cannot load art");
}

}  // namespace
}  // namespace tinta

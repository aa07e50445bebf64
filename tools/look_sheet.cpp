// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the 21 looks of the magazine or the artistic screen on photos into one PNG grid, a
// column per photo: the way to judge a screen's looks as a whole. The app itself does the work
// (headless, on the test device): each photo is picked on the screen, each thumbnail tapped
// and the save's 1024 x 1024 image put into the grid, so the sheet shows what a user saves.
//
//   look_sheet magazine|artistic OUT.png PHOTO... [--assets DIR] [--cell WIDTH]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap_node.h"
#include "engine/renderer/renderer.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"
#include "app/testing/harness.h"
#include "screens/look_screens.h"
#include "tools/write_png.h"

namespace {

using namespace tinta;

// Runs one app session for all photos and collects the saved images into a single scene tree,
// rendered once at the end. For each photo the loop enters the chosen screen, picks the photo,
// saves it plain and then once per look, and goes back so that the next round can tap the menu
// button again. A failed pick ends the run before a sheet is written.
int usage() {
    std::fprintf(stderr, "usage: look_sheet magazine|artistic OUT.png PHOTO... [--assets DIR] [--cell WIDTH]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets;
    int cell = 240;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc)
            assets = argv[++i];
        else if (a == "--cell" && i + 1 < argc)
            cell = std::atoi(argv[++i]);
        else if (!a.empty() && a[0] == '-')
            return usage();
        else
            positional.push_back(a);
    }
    // The minimum is the screen name, the output path and one photo.
    if (positional.size() < 3 || cell < 40) return usage();
    const std::string which = positional[0], out = positional[1];
    if (which != "magazine" && which != "artistic") return usage();
    const std::vector<std::string> photos(positional.begin() + 2, positional.end());

    testing::Harness h(assets);
    if (!h.ok()) {
        std::fprintf(stderr, "%s\n", h.error().c_str());
        return 1;
    }
    const int looks = app::LookScreen::kThumbnails + 1;  // the plain photo first
    const double pad = 12, captionH = 28;
    const int columns = 6;
    // Rounds up: 21 images in 6 columns would take 26 / 6 = 4 rows.
    const int rowsPerPhoto = (looks + columns - 1) / columns;
    const int sheetW = int(pad + columns * (cell + pad));
    // Height of one photo's rows; the blocks are stacked downwards. With 240 cells and 4 rows it
    // is 4 * 280 = 1120, and two photos make a sheet 12 + 2 * 1132 = 2276 high.
    const int blockH = int(rowsPerPhoto * (cell + captionH + pad));
    const int sheetH = int(pad + photos.size() * (blockH + pad));

    Node sheet;
    auto bg = std::make_unique<ShapeNode>();
    bg->setSize(sheetW, sheetH);
    bg->setStyle({.fill = 0xff141417});
    sheet.addChild(std::move(bg));
    // Holds a pointer to every saved image until main returns, past the clearing of the gallery
    // and the final render.
    std::vector<PixelBufferPtr> keep;
    for (size_t p = 0; p < photos.size(); ++p) {
        if (!h.tap(which == "magazine" ? "b_magazine" : "b_artistic")) {
            std::fprintf(stderr, "%s\n", h.error().c_str());
            return 1;
        }
        auto* screen = h.find(which)->controllerAs<app::LookScreen>();
        // The queued file is the picker's answer, and completions arrive with the ticks, so the
        // photo is tested after them.
        h.gallery().queuePick(photos[p]);
        h.tap("btnSearch3");
        h.tick(3);
        if (!screen->flow().photo()) {
            std::fprintf(stderr, "%s: %s\n", photos[p].c_str(), screen->flow().statusText()->text().c_str());
            return 1;
        }
        for (int k = 0; k < looks; ++k) {
            // Round 0 saves before a look is chosen, which gives the plain cell; later rounds
            // choose look k first.
            if (k > 0) screen->funcionA(k);
            screen->flow().saveImg();
            // Lets the save reach the gallery, so that back() on the next line is this round's
            // image and not the previous one.
            h.tick(1);
            PixelBufferPtr saved = h.gallery().saved().back();
            keep.push_back(saved);
            const double x = pad + (k % columns) * (cell + pad);
            // For photo 1 and k = 8 with the sizes above, column 2 and row 1 of the block give y =
            // 12 + 1132 + 280 = 1424.
            const double y = pad + p * (blockH + pad) + (k / columns) * (cell + captionH + pad);
            auto bitmap = std::make_unique<BitmapNode>(saved);
            bitmap->setScale(double(cell) / saved->width());
            bitmap->setPosition(x, y);
            sheet.addChild(std::move(bitmap));
            auto caption = std::make_unique<TextField>();
            caption->setPosition(x, y + cell + 2);
            caption->setBox(cell, captionH - 4);
            caption->setStyle({.size = 16, .color = 0xffc9cad6, .align = TextAlign::Left});
            // Look k is at index k - 1; the max keeps the index at 0 for the plain cell, whose
            // caption doesn't use the look.
            const auto& look = screen->looks()[size_t(std::max(k, 1) - 1)];
            std::string text = k == 0 ? "plain" : std::to_string(k) + "  state " + std::to_string(look.state);
            if (k > 0 && look.pencil) text += "  pencil" + std::to_string(look.pencil);
            if (k > 0 && !look.colour.empty()) text += "  " + look.colour;
            caption->setText(text);
            sheet.addChild(std::move(caption));
        }
        h.gallery().clearSaved();
        h.tap("b_retorno3");
    }
    Renderer renderer;
    auto image = renderer.renderToBitmap(sheet, sheetW, sheetH);
    if (!image || !tools::writePng(*image, out)) {
        std::fprintf(stderr, "%s: cannot be written\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d looks on %zu photos, %dx%d\n", out.c_str(), looks, photos.size(), sheetW, sheetH);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the 74 special effects on one photo into one PNG grid, each cell the image that a
// save in that effect makes (1024 x 768, scaled down), captioned with the effect's id and
// name: the way to judge the collection as a whole.
//
//   fx_sheet PHOTO [OUT.png] [--assets DIR] [--cell WIDTH] [--columns N]
//
// The whole app runs headless on the test device: the photo is picked and decoded like a
// gallery image, each thumbnail's effect is chosen as a tap does, and the effect clip is drawn
// as the save draws it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/testing/harness.h"
#include "engine/bitmap_node.h"
#include "engine/node.h"
#include "engine/renderer/renderer.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"
#include "screens/fx_screen.h"
#include "shell/app_root.h"
#include "tools/write_png.h"

namespace {

using namespace tinta;

int usage() {
    std::fprintf(stderr, "usage: fx_sheet PHOTO [OUT.png] [--assets DIR] [--cell WIDTH] [--columns N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outPath = "fx_sheet.png";
    std::string assets = std::getenv("TINTA_ASSETS") ? std::getenv("TINTA_ASSETS") : "assets";
    int cellW = 256, columns = 8;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc)
            assets = argv[++i];
        else if (a == "--cell" && i + 1 < argc)
            cellW = std::atoi(argv[++i]);
        else if (a == "--columns" && i + 1 < argc)
            columns = std::atoi(argv[++i]);
        else if (!a.empty() && a[0] == '-')
            return usage();
        else
            positional.push_back(a);
    }
    if (positional.empty() || positional.size() > 2 || cellW < 40 || columns < 1) return usage();
    if (positional.size() == 2) outPath = positional[1];

    testing::Harness h(assets);
    if (!h.ok() || !h.tap("b_special")) {
        std::fprintf(stderr, "the app did not start: %s\n", h.error().c_str());
        return 1;
    }
    auto* screen = dynamic_cast<app::SpecialEffects*>(h.root().screen());
    if (!screen || !h.tap("btnSearch3")) {
        std::fprintf(stderr, "no special-effects screen: %s\n", h.error().c_str());
        return 1;
    }
    h.gallery().queuePick(positional[0]);
    h.tick(3);
    if (!screen->flow().photo()) {
        std::fprintf(stderr, "%s: %s\n", positional[0].c_str(), screen->infoBox3().text().c_str());
        return 1;
    }
    const Table* table = h.root().context().library.table("specialEffects");
    if (!table) {
        std::fprintf(stderr, "no table specialEffects in the scenes\n");
        return 1;
    }
    const int idCol = table->column("effect"), nameCol = table->column("name"), stateCol = table->column("state");

    const double scale = double(cellW) / 1024, cellH = 768 * scale;
    const double pad = 16, captionH = 34;
    const int rows = int((table->size() + columns - 1) / columns);
    const int sheetW = int(pad + columns * (cellW + pad));
    const int sheetH = int(pad + rows * (cellH + captionH + pad));

    Renderer renderer;
    Node sheet;
    auto bg = std::make_unique<ShapeNode>();
    bg->setSize(sheetW, sheetH);
    bg->setStyle({.fill = 0xff141417});
    sheet.addChild(std::move(bg));
    for (size_t i = 0; i < table->size(); ++i) {
        screen->funcion(table->integer(i, stateCol));
        auto image = renderer.renderToBitmap(screen->PRECONTENEDOR(), 1024, 768);
        const double x = pad + double(i % columns) * (cellW + pad);
        const double y = pad + double(i / columns) * (cellH + captionH + pad);
        auto cell = std::make_unique<BitmapNode>(std::move(image));
        cell->setPosition(x, y);
        cell->setScale(scale);
        sheet.addChild(std::move(cell));
        auto caption = std::make_unique<TextField>();
        caption->setPosition(x, y + cellH + 4);
        caption->setBox(cellW, captionH - 6);
        caption->setStyle({.size = 18, .color = 0xffc9cad6, .align = TextAlign::Left});
        caption->setText(table->text(i, idCol) + "  " + table->text(i, nameCol));
        sheet.addChild(std::move(caption));
    }
    auto image = renderer.renderToBitmap(sheet, sheetW, sheetH);
    if (!image || !tools::writePng(*image, outPath)) {
        std::fprintf(stderr, "%s: cannot be written\n", outPath.c_str());
        return 1;
    }
    std::printf("%s: %zu effects, %dx%d\n", outPath.c_str(), table->size(), sheetW, sheetH);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the collage board's 72 layouts, every slot filled with a fixture photo, and its 37
// backgrounds into two PNG grids: the way to judge the layouts and backgrounds as a whole.
//
//   collage_sheet PHOTO_DIR LAYOUTS.png BACKGROUNDS.png [--assets DIR]
//
// Runs the whole app headless on the test device, as a user would fill each layout.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "collage/collage_slot.h"
#include "collage/frame_pretop.h"
#include "collage/frames_principal.h"
#include "engine/bitmap_node.h"
#include "engine/renderer/renderer.h"
#include "engine/shape_node.h"
#include "app/testing/harness.h"
#include "tools/write_png.h"

namespace {

using namespace tinta;

// Cells of `side` pixels, `columns` wide, each image scaled into its cell.
std::shared_ptr<PixelBuffer> grid(const std::vector<PixelBufferPtr>& images, int columns, int side) {
    const int gap = side / 16;
    const int rows = int((images.size() + size_t(columns) - 1) / size_t(columns));
    Node sheet;
    auto back = std::make_unique<ShapeNode>();
    back->setSize(columns * (side + gap) + gap, rows * (side + gap) + gap);
    back->setStyle({.fill = 0xff0b0b0d});
    sheet.addChild(std::move(back));
    for (size_t i = 0; i < images.size(); ++i) {
        auto b = std::make_unique<BitmapNode>(images[i]);
        b->setScale(double(side) / images[i]->width());
        b->setPosition(gap + double(i % size_t(columns)) * (side + gap), gap + double(i / size_t(columns)) * (side + gap));
        sheet.addChild(std::move(b));
    }
    Renderer r;
    return r.renderToBitmap(sheet, columns * (side + gap) + gap, rows * (side + gap) + gap);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: collage_sheet PHOTO_DIR LAYOUTS.png BACKGROUNDS.png [--assets DIR]\n");
        return 2;
    }
    std::string assets = argc >= 6 && std::string(argv[4]) == "--assets" ? argv[5] : "";
    std::vector<std::string> photos;
    for (auto& e : std::filesystem::directory_iterator(argv[1]))
        if (e.is_regular_file() && e.path().extension() != ".md") photos.push_back(e.path().string());
    std::sort(photos.begin(), photos.end());
    if (photos.empty()) return std::fprintf(stderr, "%s: no photos\n", argv[1]), 1;

    testing::Harness h(assets);
    if (!h.ok()) return std::fprintf(stderr, "%s\n", h.error().c_str()), 1;
    if (!h.tap("b_frames")) return std::fprintf(stderr, "%s\n", h.error().c_str()), 1;
    auto* screen = h.find("frames")->controllerAs<app::framePretop>();
    if (!screen) return std::fprintf(stderr, "no frames screen\n"), 1;
    app::framesPrincipal& board = screen->board();
    Renderer renderer;
    Node& boardNode = board.node();

    std::vector<PixelBufferPtr> layouts, backgrounds;
    size_t next = 0;
    for (int k = 1; k <= app::framesPrincipal::kLayouts; ++k) {
        screen->fmarco(k);
        board.ffra(1 + (k * 7) % app::framesPrincipal::kBackgrounds);
        const app::LayoutRun run = board.layouts()[size_t(k - 1)];
        for (int n = run.first; n < run.first + run.count; ++n) {
            h.gallery().queuePick(photos[next++ % photos.size()]);
            board.slot(n)->onSearch3();
            h.tick(2);
        }
        layouts.push_back(renderer.renderToBitmap(boardNode, 1024, 1024));
    }
    board.clip().gotoAndStop(app::framesPrincipal::kStates);  // the state with no layout: the background alone
    for (int n = 1; n <= app::framesPrincipal::kBackgrounds; ++n) {
        board.ffra(n);
        backgrounds.push_back(renderer.renderToBitmap(boardNode, 1024, 1024));
    }
    bool ok = tools::writePng(*grid(layouts, 9, 256), argv[2]) && tools::writePng(*grid(backgrounds, 8, 192), argv[3]);
    return ok ? 0 : 1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the 74 colour-effect presets applied to one photo into one PNG grid, each cell
// captioned with the preset's id and name: the way to judge the collection as a whole.
//
//   contact_sheet PHOTO [OUT.png] [--assets DIR] [--cell WIDTH] [--columns N]
//
// The photo is decoded like a picked gallery image; every cell is a bitmap node of that one
// buffer under the preset's filter list, drawn by the engine's renderer, as the thumbnails are.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/bitmap_node.h"
#include "engine/node.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/library.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"
#include "platform/desktop/codecs/decode.h"
#include "tools/write_png.h"

namespace {

using namespace tinta;

// Builds one scene tree, a background followed by a filtered bitmap and a caption per preset, and
// renders it in a single pass. The JSON file supplies ids, names and grid order, while the scene
// library, looked up by id, supplies the filters, so an id has to exist in both. Arguments, photo,
// library and names are checked in that order before the layout, since cell height depends on the
// decoded photo and the row count on the presets. Bad arguments exit with 2, later failures with
// 1.
struct PresetEntry {
    std::string id, name;
};

// Ids and names in file order; the filter lists come from the scene library.
std::vector<PresetEntry> readPresetNames(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return {};
    }
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // test turns into an error text.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("presets")) {
        error = path + ": not a preset file";
        return {};
    }
    std::vector<PresetEntry> out;
    for (const auto& p : doc["presets"]) out.push_back({p.value("id", ""), p.value("name", "")});
    return out;
}

using tinta::tools::writePng;

int usage() {
    std::fprintf(stderr, "usage: contact_sheet PHOTO [OUT.png] [--assets DIR] [--cell WIDTH] [--columns N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string photoPath, outPath = "contact_sheet.png";
    std::string assets = std::getenv("TINTA_ASSETS") ? std::getenv("TINTA_ASSETS") : "assets";
    int cellW = 240, columns = 8;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without its value, fails the i + 1 test and falls through to the
        // dash branch, which prints the usage.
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
    // atoi yields 0 for text that is not a number, so "--cell abc" and "--columns abc" end here
    // too.
    if (positional.empty() || positional.size() > 2 || cellW < 40 || columns < 1) return usage();
    photoPath = positional[0];
    if (positional.size() == 2) outPath = positional[1];

    auto photo = codecs::decodeImageFile(photoPath);
    if (!photo) {
        std::fprintf(stderr, "%s\n", photo.error().message.c_str());
        return 1;
    }
    SceneLibrary library;
    if (auto r = library.loadAssets(assets); !r) {
        std::fprintf(stderr, "%s\n", r.error().message.c_str());
        return 1;
    }
    std::string error;
    std::vector<PresetEntry> presets = readPresetNames(assets + "/presets/color_effects.json", error);
    // An empty error text here means that the file was read but its list has no entries.
    if (presets.empty()) {
        std::fprintf(stderr, "%s\n", error.empty() ? "no presets" : error.c_str());
        return 1;
    }

    const PixelBufferPtr& pixels = photo.value();
    // The cast keeps the fraction: a 1200 x 900 photo in a 240 cell gets scale 0.2 and photoH 180.
    const double scale = double(cellW) / pixels->width();
    const double photoH = pixels->height() * scale;
    const double pad = 16, captionH = 34;
    const double cellH = photoH + captionH;
    // Rounds up so that a part-filled last row counts: 74 presets in 8 columns give 81 / 8 = 10
    // rows.
    const int rows = int((presets.size() + columns - 1) / columns);
    const int sheetW = int(pad + columns * (cellW + pad));
    const int sheetH = int(pad + rows * (cellH + pad));

    Node sheet;
    auto bg = std::make_unique<ShapeNode>();
    bg->setSize(sheetW, sheetH);
    bg->setStyle({.fill = 0xff141417});
    sheet.addChild(std::move(bg));
    for (size_t i = 0; i < presets.size(); ++i) {
        const FilterList* filters = library.preset(presets[i].id);
        if (!filters) {
            std::fprintf(stderr, "preset %s has no filter list\n", presets[i].id.c_str());
            return 1;
        }
        // Remainder and whole division are taken before the cast: at 240 wide in 8 columns, index
        // 10 is column 2, row 1, so x = 16 + 2 * 256 = 528.
        const double x = pad + double(i % columns) * (cellW + pad);
        const double y = pad + double(i / columns) * (cellH + pad);
        auto cell = std::make_unique<Node>();
        cell->setPosition(x, y);
        // The filters sit on the parent of the bitmap; the caption joins the sheet instead,
        // outside the filtered subtree, so the preset leaves its colour alone.
        cell->setFilters(*filters);
        auto bitmap = std::make_unique<BitmapNode>(pixels);
        bitmap->setScale(scale);
        cell->addChild(std::move(bitmap));
        sheet.addChild(std::move(cell));

        auto caption = std::make_unique<TextField>();
        caption->setPosition(x, y + photoH + 4);
        caption->setBox(cellW, captionH - 6);
        caption->setStyle({.size = 18, .color = 0xffc9cad6, .align = TextAlign::Left});
        caption->setText(presets[i].id + "  " + presets[i].name);
        sheet.addChild(std::move(caption));
    }

    Renderer renderer;
    auto image = renderer.renderToBitmap(sheet, sheetW, sheetH);
    if (!image || !writePng(*image, outPath)) {
        std::fprintf(stderr, "%s: cannot be written\n", outPath.c_str());
        return 1;
    }
    std::printf("%s: %zu presets, %dx%d\n", outPath.c_str(), presets.size(), sheetW, sheetH);
    return 0;
}

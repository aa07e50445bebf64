// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <unistd.h>
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/gallery_flow.h"
#include "engine/node.h"
#include "app/testing/harness.h"
#include "screens/color_effects.h"
#include "screens/look_screens.h"
#include "screens/manual_adjust.h"
#include "shell/app_root.h"
#include "tests/fixtures.h"

// What the long-running tests share: the screens as the user meets them, the fixture photos,
// and walks over the display tree.
namespace tinta::testing::quality {

#if defined(__SANITIZE_ADDRESS__)
#define TINTA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINTA_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TINTA_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

using tinta::testing::fixture;

// A whole number from the environment, or the default when unset or unreadable.
inline long long envNumber(const char* name, long long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 0);
    return end && *end == '\0' ? n : fallback;
}

// One screen as reached from the main menu. Empty names: the screen has no such control yet.
struct ScreenRow {
    const char* menuButton;
    const char* label;
    const char* search;
    const char* save;
    const char* back;
    const char* status;
    const char* indicator;
    const char* badge;
    int saveWidth, saveHeight;  // 0 by 0: the photo's own pixel size
    std::vector<std::string> texts;  // everything its status field may say
};

inline const std::vector<ScreenRow>& screens() {
    // The two texts of the cases that the flow leaves to the app: a save with no photo shown,
    // and an image that could not be made or was refused.
    auto with = [](std::vector<std::string> texts) {
        texts.insert(texts.end(), {"", "Search canceled", "Load a photo first.", "Image not saved."});
        return texts;
    };
    const std::vector<std::string> screen3 = {"Error on Camera Roll, browsing or saving - not supported.",
                                              "Error reading gallery", "Saving..."};
    auto plus = [&](std::vector<std::string> more) {
        more.insert(more.end(), screen3.begin(), screen3.end());
        return with(more);
    };
    static const std::vector<ScreenRow> rows = {
        {"b_adjust", "ajustemanual", "btnSearch", "btnSave", "b_retorno", "infoBox", "guardando3", "salvo3", 0, 0,
         with({"Manual Adjust", "Gallery error. You can only load from Gallery.", "Camera or saving not supported.",
               "Saving...", "Image Saved!!!"})},
        {"b_color", "coloreffect", "btnSearch2B", "btnSave2B", "b_retorno2B", "infoBox2B", "guardando33", "salvo33", 0,
         0,
         with({"Gallery error. You can only load from Gallery.", "Error: Camera Roll browsing or saving not supported.",
               "saving...", "Saved!!!"})},
        {"b_special", "specialEffect", "btnSearch3", "btnSave3", "b_retorno3", "infoBox3", "guardando", "salvo", 1024,
         768, plus({"Image Saved!!!"})},
        {"b_magazine", "magazine", "btnSearch3", "btnSave3", "b_retorno3", "infoBox3", "guardando", "salvo", 1024, 1024,
         plus({"Saved"})},
        {"b_artistic", "artistic", "btnSearch3", "btnSave3", "b_retorno3", "infoBox3", "guardando", "salvo", 1024, 1024,
         plus({"Saved!"})},
        {"b_frames", "frames", "", "btnSave3", "b_retorno3", "infoBox3", "guardando", "salvo", 1024, 1024,
         with({"saving...", "Saved!", "Error reading gallery"})},
    };
    return rows;
}

inline const ScreenRow* screenByLabel(std::string_view label) {
    for (const ScreenRow& r : screens())
        if (label == r.label) return &r;
    return nullptr;
}

// Photos that load (small, of several formats and shapes) and files that cannot.
inline const std::vector<std::string>& goodPhotos() {
    static const std::vector<std::string> p = {
        "photos/chelsea.png",          "photos/sunset.jpg",          "png/chelsea_adam7.png",
        "png/t0gho7_orlaustral_srgb8.png", "png/DJI-FC6310-16bit_709_v4_krita.png",
        "webp/yellow_rose.lossy-with-alpha.webp", "exif/exif8_portrait_made.jpg", "exif/bug725582-testrotate.jpg",
        "jpeg/snake-grayscale.jpg",    "jpeg/video-001.cmyk.jpeg",
    };
    return p;
}
inline const std::vector<std::string>& badPhotos() {
    static const std::vector<std::string> p = {
        "corrupt/empty.jpg", "corrupt/empty.png", "corrupt/text_renamed.jpg", "corrupt/sunset_trunc_soi_only.jpg",
        "corrupt/sunset_trunc_after_headers.jpg", "corrupt/chelsea_bad_signature.png", "corrupt/sunset_sof_width0.jpg",
        "corrupt/bomb_png_claims_100000x100000.png", "corrupt/bomb_jpeg_sof_65500x65500.jpg",
        "corrupt/bomb_png_valid_1bit_20000x20000.png", "absent/not-there.jpg",
    };
    return p;
}

inline size_t countNodes(const Node& n) {
    size_t c = 1;
    for (const auto& k : n.children()) c += countNodes(*k);
    return c;
}

inline size_t countKind(const Node& n, Node::Kind kind) {
    size_t c = n.kind() == kind;
    for (const auto& k : n.children()) c += countKind(*k, kind);
    return c;
}

// Drawn: the node and every ancestor are visible.
inline bool shown(const Node& n) {
    for (const Node* at = &n; at; at = at->parent())
        if (!at->visible()) return false;
    return true;
}

// The magazine or artistic screen's controller when one of them is shown.
inline app::LookScreen* currentLookScreen(Harness& h) {
    const std::string label = h.label();
    if (label != "magazine" && label != "artistic") return nullptr;
    Node* view = h.find(label);
    return view ? view->controllerAs<app::LookScreen>() : nullptr;
}

// The gallery flow of the current screen, where the screen has one.
inline app::GalleryFlow* currentFlow(Harness& h) {
    Controller* s = h.root().screen();
    if (auto* m = dynamic_cast<app::ManualAdjust*>(s)) return &m->flow();
    if (auto* c = dynamic_cast<app::ColorEffects*>(s)) return &c->flow();
    if (auto* l = currentLookScreen(h)) return &l->flow();
    return nullptr;
}

// The screen's control named `name` when it is there, drawn and answering the pointer.
inline Node* control(Harness& h, const char* name) {
    if (!name || !*name) return nullptr;
    Node* n = h.find(name);
    return n && shown(*n) ? n : nullptr;
}

// Free heap pages that glibc has not yet handed back are returned first: what is left is what
// the process holds, not when the allocator last happened to trim its heap.
inline double residentMB() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace tinta::testing::quality

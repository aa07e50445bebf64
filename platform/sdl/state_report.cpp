// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/state_report.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace tinta::sdl {

namespace {
// Walks the tree with its own stack rather than by recursion, so a deep tree can't exhaust the
// call stack; the order of visits doesn't matter to a count.
size_t countPhotos(const Node& root) {
    size_t n = 0;
    std::vector<const Node*> todo = {&root};
    while (!todo.empty()) {
        const Node* node = todo.back();
        todo.pop_back();
        if (node->kind() == Node::Kind::Bitmap) ++n;
        for (const auto& child : node->children()) todo.push_back(child.get());
    }
    return n;
}
}  // namespace

StateReport::StateReport(Host& host, std::function<std::string()> screen)
    : host_(host), screen_(std::move(screen)) {}

std::filesystem::path StateReport::pathFromEnvironment() {
    const char* v = std::getenv("TINTA_STATE_FILE");
    return v ? std::filesystem::path(v) : std::filesystem::path();
}

std::string StateReport::describe() const {
    desktop::DeviceOverlay& overlay = host_.overlay();
    desktop::Picker& picker = overlay.picker();
    std::string s;
    s += "frame " + std::to_string(host_.framesDrawn()) + "\n";
    s += "screen " + screen_() + "\n";
    s += "photos " + std::to_string(countPhotos(host_.stage().root())) + "\n";
    // The item count is given only once the picker is open and its scan is over.
    s += "picker " + std::string(!picker.isOpen()   ? "closed"
                                 : picker.scanning() ? "scanning"
                                                     : "open " + std::to_string(picker.itemCount())) +
         "\n";
    s += std::string("advert ") + (overlay.interstitialShown() ? "shown" : "none") + "\n";
    s += std::string("busy ") + (overlay.busy() ? "1" : "0") + "\n";
    s += std::string("rest ") + (host_.hasWork() ? "0" : "1") + "\n";
    return s;
}

void StateReport::update() {
    if (path_.empty()) return;
    std::string now = describe();
    if (now == written_) return;
    // A reader never sees half a file: the new one is renamed over the old.
    std::filesystem::path part = path_;
    // Appends to the file name, so state.txt gives state.txt.part in the same directory, where a
    // rename needn't cross file systems.
    part += ".part";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(part, std::ios::trunc);
        out << now;
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(part, path_, ec);
    // Remembered only after the rename succeeded: after a failure the text still differs from
    // written_, so the next update tries again.
    if (!ec) written_ = std::move(now);
}

}  // namespace tinta::sdl

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string_view>
#include <typeinfo>

#include "engine/node.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/library.h"
#include "engine/stage.h"
#include "platform/device.h"

namespace tinta::app {

// Where a screen may go and what it may open: the main menu and the paid edition's store page.
// AppRoot implements it; a screen never sees AppRoot itself.
class Navigator {
public:
    virtual ~Navigator() = default;
    // Leaves the current screen for the main menu. The screen and everything of it are
    // destroyed inside this call, so it is the last thing a handler does.
    virtual void showMainMenu() = 0;
    // Every pro button: opens "market://details?id=" followed by the store id with the system.
    virtual void openUpgradeLink() = 0;
};

// The manual-adjust screen's colour values: they live across its visits and the main menu's
// set-up puts them back to zero.
struct AdjustValues {
    double SATURA = 0, BRILLO = 0, CONTRASTE = 0, HUE = 0;
};

// What every controller of the app is given. Owned by the App; it outlives every controller,
// and none of its references is ever null.
struct AppContext {
    Navigator& navigator;
    device::Device& device;
    Stage& stage;
    SceneLibrary& library;
    Renderer& renderer;
    AdjustValues& adjust;
};

// A named node that a screen's art must provide, looked up once at set-up. A missing one is
// an asset fault: it is reported with the owner's symbol and the name, and ends the program.
inline Node& needIn(const Node& view, std::string_view path) {
    Node* n = view.find(path);
    if (!n) failMissingNode(view, path, "node");
    return *n;
}

template <class T>
T& needIn(const Node& view, std::string_view path) {
    T* t = dynamic_cast<T*>(&needIn(view, path));
    if (!t) failMissingNode(view, path, typeid(T).name());
    return *t;
}

// A controller's own node as the kind its symbol must make (a clip for AppRoot, the preset
// clips and the board); another kind is an asset fault like a missing node.
template <class T>
T& nodeAs(Node& node) {
    T* t = dynamic_cast<T*>(&node);
    if (!t) failMissingNode(node, node.name(), typeid(T).name());
    return *t;
}

// A generated table that the assets must provide, and one of its columns; a missing one is an
// asset fault like a missing node.
[[noreturn]] void failMissingTable(std::string_view table, std::string_view column);
// A table whose rows are not what its generator writes (the why names what is wrong).
[[noreturn]] void failBadTable(std::string_view table, const std::string& why);

inline const Table& needTable(const SceneLibrary& library, std::string_view name) {
    const Table* t = library.table(name);
    if (!t) failMissingTable(name, "");
    return *t;
}

inline int needColumn(const Table& table, std::string_view column) {
    int c = table.column(column);
    if (c < 0) failMissingTable(table.name, column);
    return c;
}

}  // namespace tinta::app

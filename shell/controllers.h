// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/app_context.h"
#include "engine/node.h"

namespace tinta::app {

// The one table that gives the app's nodes behaviour. A controller is attached to its node
// either when the node is made from a symbol (screen objects, clips, slots, controls: every
// instance at any depth gets one) or when AppRoot enters the state of that label (the screens
// AppRoot hosts: attached to the state's screen node, the AppRoot child of the label's name).
// Either way it is made as C(node, ctx), its setup() runs once its subtree exists, and it goes
// with its node.
struct ControllerEntry {
    enum class By { Symbol, State };
    By by;
    std::string_view name;
    std::unique_ptr<Controller> (*make)(Node&, AppContext&);
};

template <class C>
std::unique_ptr<Controller> make(Node& node, AppContext& ctx) {
    if constexpr (std::is_constructible_v<C, Node&, AppContext&>)
        return std::make_unique<C>(node, ctx);
    else
        return std::make_unique<C>(node);
}

// shell/controllers.cpp; AppRoot itself is registered by App.
const std::vector<ControllerEntry>& controllerTable();

}  // namespace tinta::app

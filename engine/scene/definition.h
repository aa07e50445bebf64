// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/art.h"
#include "engine/blend_mode.h"
#include "engine/filters.h"
#include "engine/node.h"
#include "engine/shape_node.h"
#include "engine/text_field.h"

namespace tinta {

// Immutable definitions parsed from the scene files, instantiated as often as needed.
struct NodeDef {
    std::string where;  // "menu.json: symbols.mainMenu.children[2]" for messages
    std::string name;
    std::string symbol;  // non-empty: an instance of this symbol, with the overrides below
    Node::Kind kind = Node::Kind::Container;
    std::optional<double> x, y, scaleX, scaleY, rotation, alpha;
    std::optional<bool> visible, mouseEnabled, mouseChildren;
    std::optional<BlendMode> blend;
    std::optional<FilterList> filters;
    std::string mask;       // name of a sibling used as this node's mask
    ArtPtr art;             // picture
    std::string text;       // text field
    TextStyle textStyle;    // text field
    double width = 0, height = 0;  // text box, shape size; for pictures a display size
    ShapeStyle shape;       // shape
    std::vector<NodeDef> children;
};

struct ClipStateDef {
    std::string label;
    std::vector<int> children;  // indices into SymbolDef::pool, bottom to top
};

struct SymbolDef {
    std::string name;
    std::string file;
    bool isClip = false;
    NodeDef body;                    // the symbol's own properties and, for containers, children
    std::vector<NodeDef> pool;       // clips: every child that any state shows
    std::vector<ClipStateDef> states;
};

// Where a built node's mask comes from: the sibling its definition names, among the nodes built
// beside it (a symbol's children, or a clip state's), the last of that name; null when none is.
inline Node* maskSibling(const std::vector<Node*>& siblings, std::string_view name) {
    Node* found = nullptr;
    for (Node* s : siblings)
        if (s && s->name() == name) found = s;
    return found;
}

}  // namespace tinta

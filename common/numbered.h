// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events.h"
#include "engine/node.h"
#include "engine/scene/table.h"

namespace tinta::app {

// One member of a numbered family of controls: the node's path in the view and the number the
// handler receives ("miniWPA1" -> 1, or an id from a generated table).
struct NumberedNode {
    std::string path;
    int number;
};

// "prefix1" ... "prefixN" as a family, numbered 1..N (or first..last).
std::vector<NumberedNode> numberedFamily(std::string_view prefix, int first, int last);

// A family from a generated table: each row's node path and number (a missing column is an
// asset fault).
std::vector<NumberedNode> tableFamily(const Table& table, std::string_view pathColumn, std::string_view numberColumn);

// A numbered handler's name as the tables and logs say it: handlerName("fa", 5) is "fa5".
std::string handlerName(std::string_view prefix, int number);

// Wires every member of a family to one handler that receives the member's number. A missing
// node is an asset fault naming the node. The connections go with the caller.
void wireFamily(const Node& view, std::span<const NumberedNode> family, EventType type,
                const std::function<void(int number, Event&)>& handler, std::vector<Connection>& into);

}  // namespace tinta::app

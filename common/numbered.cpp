// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/numbered.h"


#include "common/app_context.h"

namespace tinta::app {

// Builds lists of node paths paired with numbers, by counting or from a table's rows, and connects
// each listed node to one shared handler. Table faults go to assetFault; an empty column name
// means the table itself is absent.
void failMissingTable(std::string_view table, std::string_view column) {
    if (column.empty()) assetFault("no table \"" + std::string(table) + "\" in the scene files");
    failBadTable(table, "no column \"" + std::string(column) + "\"");
}

void failBadTable(std::string_view table, const std::string& why) {
    assetFault("table \"" + std::string(table) + "\": " + why);
}

// Both ends are included: "fa", 1, 3 gives fa1, fa2, fa3. A first above last gives an empty
// family.
std::vector<NumberedNode> numberedFamily(std::string_view prefix, int first, int last) {
    std::vector<NumberedNode> family;
    for (int n = first; n <= last; ++n) family.push_back({handlerName(prefix, n), n});
    return family;
}

std::vector<NumberedNode> tableFamily(const Table& table, std::string_view pathColumn, std::string_view numberColumn) {
    // Looked up before the loop, so a missing column faults even when the table has no rows.
    int path = needColumn(table, pathColumn), number = needColumn(table, numberColumn);
    std::vector<NumberedNode> family;
    for (size_t r = 0; r < table.size(); ++r) family.push_back({table.text(r, path), table.integer(r, number)});
    return family;
}

std::string handlerName(std::string_view prefix, int number) { return std::string(prefix) + std::to_string(number); }

void wireFamily(const Node& view, std::span<const NumberedNode> family, EventType type,
                const std::function<void(int number, Event&)>& handler, std::vector<Connection>& into) {
    for (const NumberedNode& member : family) {
        Node& node = needIn(view, member.path);
        // The lambda copies the handler and number, so the family may be a temporary. Connections
        // are appended, letting several families share one vector.
        into.push_back(node.on(type, [handler, number = member.number](Event& e) { handler(number, e); }));
    }
}

}  // namespace tinta::app

#include "common/numbered.h"

#include <cstdio>
#include <cstdlib>

#include "common/app_context.h"

namespace tinta::app {

void failMissingTable(std::string_view table, std::string_view column) {
    if (column.empty())
        std::fprintf(stderr, "tinta: asset fault: no table \"%.*s\" in the scene files\n", int(table.size()), table.data());
    else
        std::fprintf(stderr, "tinta: asset fault: table \"%.*s\" has no column \"%.*s\"\n", int(table.size()),
                     table.data(), int(column.size()), column.data());
    std::abort();
}

std::vector<NumberedNode> numberedFamily(std::string_view prefix, int first, int last) {
    std::vector<NumberedNode> family;
    for (int n = first; n <= last; ++n) family.push_back({handlerName(prefix, n), n});
    return family;
}

std::vector<NumberedNode> tableFamily(const Table& table, std::string_view pathColumn, std::string_view numberColumn) {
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
        into.push_back(node.on(type, [handler, number = member.number](Event& e) { handler(number, e); }));
    }
}

}  // namespace tinta::app

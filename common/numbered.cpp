#include "common/numbered.h"

#include "common/app_context.h"

namespace tinta::app {

std::vector<NumberedNode> numberedFamily(std::string_view prefix, int first, int last) {
    std::vector<NumberedNode> family;
    for (int n = first; n <= last; ++n) family.push_back({handlerName(prefix, n), n});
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

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <cstring>
#include <memory>
#include <string>

#include "engine/geometry.h"

namespace tinta {

class Node;

enum class EventType : uint8_t { Press, Release, Tap, Move, PointerOut, Zoom, Rotate, KeyDown, Tick, Drop, Count };
enum class GesturePhase : uint8_t { Begin, Update, End };
enum class Key : uint8_t { Back, Menu, Search, Other };

struct Event {
    EventType type = EventType::Tick;
    Node* target = nullptr;         // innermost node hit (the stage root when nothing else is)
    Node* currentTarget = nullptr;  // the node whose listener runs now
    Point stagePoint;               // pointer or gesture centre in stage units
    double scaleX = 1, scaleY = 1;  // zoom: change since the previous event of the gesture
    double rotation = 0;            // rotate: degrees since the previous event, clockwise
    GesturePhase phase = GesturePhase::Update;
    Key key = Key::Other;
    int keyCode = 0;
    std::string dropped;  // drop: what was dropped (a file's path), as the device names it

    void preventDefault() { defaultPrevented = true; }
    void stopPropagation() { propagationStopped = true; }
    bool defaultPrevented = false;
    bool propagationStopped = false;
};

using Listener = std::function<void(Event&)>;

// Identifies a handler so that registering it twice on one node has no effect.
struct HandlerKey {
    const void* object = nullptr;
    uintptr_t method[2] = {0, 0};
    bool operator==(const HandlerKey&) const = default;
    explicit operator bool() const { return object != nullptr; }
};

template <class T, class M>
HandlerKey handlerKey(T* obj, M method) {
    static_assert(sizeof(M) <= sizeof(HandlerKey::method));
    HandlerKey k;
    k.object = obj;
    std::memcpy(k.method, &method, sizeof(M));
    return k;
}

namespace detail {
// What a connection switches off: a listener, a clip's state script.
struct Link {
    bool active = true;
};
struct ListenerRecord : Link {
    ListenerRecord(EventType t, HandlerKey k, Listener f) : type(t), key(k), fn(std::move(f)) {}
    EventType type;
    HandlerKey key;
    Listener fn;
};
}  // namespace detail

// Disconnects its listener (or state script) when dropped. A listener also goes when its node
// is destroyed, after which the connection is inert.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::Link> r) : rec_(std::move(r)) {}
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            disconnect();
            rec_ = std::move(o.rec_);
        }
        return *this;
    }
    ~Connection() { disconnect(); }
    void disconnect() {
        if (auto r = rec_.lock()) r->active = false;
        rec_.reset();
    }
    bool connected() const {
        auto r = rec_.lock();
        return r && r->active;
    }

private:
    std::weak_ptr<detail::Link> rec_;
};

}  // namespace tinta

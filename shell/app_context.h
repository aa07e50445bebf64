#pragma once
#include <string_view>
#include <typeinfo>

#include "engine/node.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/library.h"
#include "engine/stage.h"
#include "platform/device.h"

namespace tinta::app {

class AppRoot;

// What every controller of the app is given: the device, the stage, the parsed scenes, the
// renderer that draws saved images, and the outermost controller. Owned by the App; it
// outlives every controller.
struct AppContext {
    device::Device& device;
    Stage& stage;
    SceneLibrary& library;
    Renderer& renderer;
    AppRoot* root = nullptr;  // set once the AppRoot controller exists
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

}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/testing/harness.h"

#include <cmath>
#include <cstdlib>

#include "engine/renderer/renderer.h"
#include "shell/app_root.h"

namespace tinta::testing {

// Drives the app without a window. A named input call looks its node up from AppRoot, aims at the
// centre of its content and sends the stage pointer or gesture events there; when aiming fails it
// sends nothing and leaves the reason in error_. Device answers and stage ticks run in tick(), so
// a test calls it after input that needs frames. A failed start leaves app_ null with the message
// in error_, so check ok() before anything that reaches root().
Harness::Harness(std::string assetDir) : stage_(720, 1280) {
    if (assetDir.empty()) {
        const char* env = std::getenv("TINTA_ASSETS");
        assetDir = env ? env : "assets";
    }
    auto app = app::App::create(device_, stage_, assetDir);
    if (app)
        app_ = std::move(app.value());
    else
        error_ = app.error().message;
}

Harness::~Harness() = default;

app::AppRoot& Harness::root() const {
    for (size_t i = stage_.root().numChildren(); i-- > 0;)
        if (auto* root = stage_.root().childAt(i)->controllerAs<app::AppRoot>()) return *root;
    std::abort();  // ok() was not checked: the app did not start
}

Node* Harness::find(std::string_view path) const {
    Node* at = &root().node();
    // An empty path gives AppRoot's own node. "a1/btnSearch3" first finds a1, then searches
    // btnSearch3 below it; a missing name makes `at` null and ends the walk.
    while (at && !path.empty()) {
        size_t slash = path.find('/');
        at = at->find(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

Point Harness::centreOf(const Node& node) const {
    // The bounds are in the node's own units, so the middle is taken before mapping: x -10 and
    // width 40 give 10.
    Rect b = node.contentBounds();
    return node.localToGlobal({b.x + b.w / 2, b.y + b.h / 2});
}

Node* Harness::aim(std::string_view path, Point& at) {
    Node* n = find(path);
    if (!n) {
        // A later success does not clear error_, so read it only right after a call that returned
        // false.
        error_ = "no node \"" + std::string(path) + "\"";
        return nullptr;
    }
    at = centreOf(*n);
    Node* hit = stage_.hitTest(at);
    if (!hit || !n->contains(hit)) {
        error_ = "\"" + std::string(path) + "\" is not hit at its centre (" + std::to_string(at.x) + ", " +
                 std::to_string(at.y) + "): " + (hit ? "\"" + hit->name() + "\" is" : "nothing is");
        return nullptr;
    }
    return n;
}

bool Harness::tap(std::string_view path) {
    Point p;
    if (!aim(path, p)) return false;
    tapAt(p);
    return true;
}

bool Harness::press(std::string_view path) {
    Point p;
    if (!aim(path, p)) return false;
    pressAt(p);
    return true;
}

bool Harness::release(std::string_view path) {
    Point p;
    // This aims afresh: if the node moved away or was covered since the press, no pointer-up is
    // sent and the pointer stays down until releaseAt().
    if (!aim(path, p)) return false;
    releaseAt(p);
    return true;
}

bool Harness::drag(std::string_view path, double dx, double dy) {
    Point p;
    if (!aim(path, p)) return false;
    pressAt(p);
    // The longer axis sets the count, at most 4 units a move: (10, -3) gives ceil(2.5) = 3 moves.
    // A zero drag still makes one.
    int steps = std::max(1, int(std::ceil(std::max(std::abs(dx), std::abs(dy)) / 4)));
    Point q = p;
    for (int i = 1; i <= steps; ++i) {
        // Each point is computed from the start, so rounding does not build up.
        q = {p.x + dx * i / steps, p.y + dy * i / steps};
        moveTo(q);
    }
    releaseAt(q);
    return true;
}

void Harness::tapAt(Point p) {
    stage_.pointerDown(p);
    stage_.pointerUp(p);
}
void Harness::pressAt(Point p) { stage_.pointerDown(p); }
void Harness::moveTo(Point p) { stage_.pointerMove(p); }
void Harness::releaseAt(Point p) { stage_.pointerUp(p); }

bool Harness::pinch(std::string_view path, double factor) {
    Point p;
    if (!aim(path, p)) return false;
    stage_.zoomGesture(p, 1, 1, GesturePhase::Begin);
    stage_.zoomGesture(p, factor, factor, GesturePhase::Update);
    stage_.zoomGesture(p, 1, 1, GesturePhase::End);
    return true;
}

bool Harness::turn(std::string_view path, double degrees) {
    Point p;
    if (!aim(path, p)) return false;
    stage_.rotateGesture(p, 0, GesturePhase::Begin);
    stage_.rotateGesture(p, degrees, GesturePhase::Update);
    stage_.rotateGesture(p, 0, GesturePhase::End);
    return true;
}

bool Harness::key(Key k) { return stage_.keyDown(k); }

void Harness::tick(int n) {
    for (int i = 0; i < n; ++i) {
        device_.deliver();
        stage_.tick();
        ++frames_;
    }
}

int Harness::state() const { return root().currentState(); }
std::string Harness::label() const { return root().currentLabel(); }

std::shared_ptr<PixelBuffer> Harness::renderStage(double scale) const {
    int w = int(std::lround(stage_.width() * scale)), h = int(std::lround(stage_.height() * scale));
    // Opaque black shows wherever the stage draws nothing.
    auto out = PixelBuffer::filled(w, h, 0xff000000);
    if (!out) return nullptr;
    Renderer renderer;
    SurfaceView view{out->data(), w, h, out->stride()};
    for (const auto& child : stage_.root().children()) renderer.draw(*child, view, Affine::scale(scale, scale));
    return out;
}

}  // namespace tinta::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/pixel_buffer.h"
#include "engine/stage.h"
#include "platform/testing/fake_device.h"
#include "shell/app.h"

namespace tinta::app {
class AppRoot;
}

namespace tinta::testing {

// The whole app, headless, on the real assets and a fake device. Input goes in by instance
// name or stage point; every call that aims at a node checks that the stage's hit test lands
// on it (or inside it) first, and fails with a message when it does not.
class Harness {
public:
    // Assets from `assetDir`, or from TINTA_ASSETS when empty.
    explicit Harness(std::string assetDir = "");
    ~Harness();

    bool ok() const { return app_ != nullptr; }
    // Why the app did not start, or why the last input call failed.
    const std::string& error() const { return error_; }

    Stage& stage() { return stage_; }
    FakeDevice& device() { return device_; }
    FakeGallery& gallery() { return device_.fakeGallery(); }
    FakeAds& ads() { return device_.fakeAds(); }
    FakeSystem& system() { return device_.fakeSystem(); }
    app::AppRoot& root() const;
    // What the app's controllers are given: its scene library, renderer and stage.
    app::AppContext& context() const { return app_->context(); }

    // A node by path from AppRoot: the first name is searched breadth-first among all its
    // descendants, the following ones among the previous one's ("mySlider1/sliderKnob").
    Node* find(std::string_view path) const;
    // The centre of a node's content in stage units.
    Point centreOf(const Node& node) const;

    // Pointer input on a node's centre; false (with error()) when the node is missing, hidden
    // or covered at that point.
    bool tap(std::string_view path);
    bool press(std::string_view path);
    bool release(std::string_view path);
    // Press on the node's centre, move by (dx, dy) stage units in small steps, release.
    bool drag(std::string_view path, double dx, double dy);
    // Pointer input at stage points.
    void tapAt(Point p);
    void pressAt(Point p);
    void moveTo(Point p);
    void releaseAt(Point p);
    // Two-finger gestures centred on a node: begin, one update with the factor or angle, end.
    bool pinch(std::string_view path, double factor);
    bool turn(std::string_view path, double degrees);
    // Returns whether the app suppressed the key's default action.
    bool key(Key k);

    // n frames: each delivers what the device has to report, then runs the stage's tick.
    void tick(int n = 1);
    // The manual clock: frames run so far.
    int frames() const { return frames_; }

    int state() const;
    std::string label() const;
    // The stage as drawn, at `scale` pixels per stage unit.
    std::shared_ptr<PixelBuffer> renderStage(double scale = 1) const;

private:
    Node* aim(std::string_view path, Point& at);

    std::string error_;
    int frames_ = 0;
    FakeDevice device_;
    mutable Stage stage_;  // read-only calls still reach its root
    std::unique_ptr<app::App> app_;
};

}  // namespace tinta::testing

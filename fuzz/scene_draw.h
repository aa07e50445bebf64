// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the scene fuzz target does with a scene that loads, shared with the test that replays
// its seeds: build the symbols the input defines and draw every state of every clip, so the
// renderer meets every value the loader lets through.
#include <algorithm>
#include <string>

#include "engine/clip.h"
#include "engine/pixel_buffer.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/library.h"

namespace tinta::fuzzing {

// A quarter-size stage keeps each run short; the values reach the renderer all the same.
constexpr int kFrameWidth = 180, kFrameHeight = 320;
constexpr int kMaxStates = 6;
// The symbol names a fuzzed scene is drawn from.
constexpr const char* kDrawnSymbols[] = {"a", "b", "root", "AppRoot"};

inline std::shared_ptr<PixelBuffer> newFrame() { return PixelBuffer::filled(kFrameWidth, kFrameHeight, 0xff000000); }

// Draws every state (up to kMaxStates) of `root` on the frame and into a small bitmap, as the
// screen and a save would.
inline void drawEveryState(Renderer& renderer, Node& root, PixelBuffer& frame) {
    const SurfaceView view{frame.data(), frame.width(), frame.height(), frame.stride()};
    auto* clip = dynamic_cast<Clip*>(&root);
    const int states = clip ? std::min(clip->numStates(), kMaxStates) : 1;
    for (int state = 1; state <= states; ++state) {
        if (clip) clip->gotoAndStop(state);
        renderer.drawFrame(root, view, Affine::scale(0.25, 0.25), 0xff000000);
        (void)renderer.renderToBitmap(root, 64, 64);
    }
}

// Builds and draws each of kDrawnSymbols that `library` defines; returns how many were drawn.
inline int drawLoaded(SceneLibrary& library, Renderer& renderer, PixelBuffer& frame) {
    int drawn = 0;
    for (const char* name : kDrawnSymbols) {
        if (!library.symbol(name)) continue;
        if (auto node = library.instantiate(name)) {
            drawEveryState(renderer, *node, frame);
            ++drawn;
        }
    }
    // The drawn nodes are gone: forget the shared rasters too, so runs do not pile them up.
    renderer.trimCaches();
    return drawn;
}

}  // namespace tinta::fuzzing

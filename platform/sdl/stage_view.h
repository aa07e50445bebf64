#pragma once
#include <algorithm>
#include <cmath>

#include "engine/geometry.h"
#include "platform/device.h"

namespace tinta::sdl {

// Where the stage lies in the window's pixels: scaled to fit whole (letterboxed), centred or
// pinned to the top-left corner.
struct StageView {
    double scale = 1;
    int offsetX = 0, offsetY = 0;  // whole pixels, so the stage's edges are crisp
    int width = 0, height = 0;     // the stage's size in pixels

    static StageView fit(int pixelW, int pixelH, double stageW, double stageH, device::StageAlign align) {
        StageView v;
        if (pixelW <= 0 || pixelH <= 0) return v;
        v.scale = std::min(pixelW / stageW, pixelH / stageH);
        v.width = std::min(pixelW, int(std::lround(stageW * v.scale)));
        v.height = std::min(pixelH, int(std::lround(stageH * v.scale)));
        if (align == device::StageAlign::Centre) {
            v.offsetX = (pixelW - v.width) / 2;
            v.offsetY = (pixelH - v.height) / 2;
        }
        return v;
    }
    // A window pixel to stage units.
    Point toStage(Point pixel) const { return {(pixel.x - offsetX) / scale, (pixel.y - offsetY) / scale}; }
    Point toPixels(Point stage) const { return {stage.x * scale + offsetX, stage.y * scale + offsetY}; }
};

}  // namespace tinta::sdl

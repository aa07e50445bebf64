// SPDX-License-Identifier: GPL-3.0-or-later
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

// The window's first size in the display's pixels: a 540 x 960 portrait at the display's
// scale (2 on a display of twice the usual density), made smaller, at 9:16, when the usable
// part of the display is not that high (a margin of 40 scaled pixels is left for the window's
// frame), never below 180 x 320. Made smaller for the height, it is a whole number of 80s high:
// the stage is then scaled by whole sixteenths, the same across and down, and the art's 16- and
// 64-unit grids (the menu's grain tile) fall on whole pixels, which draws them much faster.
struct WindowSize {
    int width = 0, height = 0;
};
inline WindowSize initialWindowSize(double displayScale, int usableW, int usableH) {
    const double scale = std::clamp(displayScale, 1.0, 4.0);
    WindowSize size{int(std::lround(540 * scale)), int(std::lround(960 * scale))};
    const int room = usableH - int(std::lround(40 * scale));
    if (usableH > 0 && room < size.height) {
        size.height = std::max(320, room / 80 * 80);
        size.width = size.height * 9 / 16;
    }
    if (usableW > 0 && usableW < size.width) {
        size.width = std::max(180, usableW);
        size.height = std::max(320, size.width * 16 / 9);
    }
    return size;
}
// The scale a display's density asks for, from its horizontal dots per inch (96 is 1): in
// quarter steps, as desktops offer it.
inline double displayScaleForDpi(double dpi) {
    if (!(dpi > 0)) return 1;
    return std::clamp(std::round(dpi / 96 * 4) / 4, 1.0, 4.0);
}

}  // namespace tinta::sdl

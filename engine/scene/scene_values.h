// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values of a scene file, read one by one: each read checks the value's type and range and,
// on a fault, stops the load with a message naming the file and the place in it (the loader,
// scene_parse.cpp, turns the Fault into an Error). Used by the scene loader only.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tinta::scene {

using nlohmann::json;

// Thrown inside the loader only, to stop at the first fault; loadFiles turns it into an Error.
struct Fault {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what);
std::string inQuotes(std::string_view s);
// "a string", "a list": what a value is, for messages.
std::string typeName(const json& j);

// The range of a number the loader takes: what the renderer can draw within a frame, with
// room to spare beyond anything the scenes need. Every number is checked against its range
// as a double, before it is cast or used.
struct Range {
    double lo, hi;
};
inline constexpr Range kPosition{-100'000, 100'000};   // stage units; long strips reach some 14,000
inline constexpr Range kScale{-100, 100};
inline constexpr Range kRotation{-3600, 3600};         // degrees: ten turns either way
inline constexpr Range kAlpha{0, 100};                 // a multiplier; the composite alpha is clamped
inline constexpr Range kSize{0, 32'768};               // widths and heights of boxes, art and shapes
inline constexpr Range kCornerRadius{0, 32'768};
inline constexpr Range kStrokeWidth{0, 1024};
inline constexpr Range kFontSize{0, 1024};             // above 0, see below
inline constexpr Range kBlurWidth{0, 256};             // device pixels per axis
inline constexpr Range kBlurPasses{0, 4};              // each pass costs a sweep of the layer
inline constexpr Range kMatrixEntry{-10'000, 10'000};  // factors, and offsets in 0..255 units

double number(const json& j, const std::string& where);
// A number as the messages print it: 12, not 12.000000.
std::string shortNumber(double v);
double number(const json& j, const std::string& where, Range range);
bool boolean(const json& j, const std::string& where);
const std::string& string(const json& j, const std::string& where);
const json& object(const json& j, const std::string& where);
const json& list(const json& j, const std::string& where);
// "#rrggbb" or "#aarrggbb" to unpremultiplied ARGB.
uint32_t colour(const json& j, const std::string& where);

// Keys of every node, and the extra ones of each kind.
inline const std::set<std::string, std::less<>> kCommonKeys = {
    "name",  "symbol", "kind", "x",    "y",        "scaleX",       "scaleY",        "scale",   "rotation",
    "alpha", "visible", "blend", "filters", "mask", "mouseEnabled", "mouseChildren", "children"};
inline const std::set<std::string, std::less<>> kPictureKeys = {"art", "width", "height"};
inline const std::set<std::string, std::less<>> kTextKeys = {"text", "width", "height", "font", "color", "align"};
inline const std::set<std::string, std::less<>> kRectKeys = {"width", "height", "fill", "fillBottom", "radius", "stroke",
                                                      "strokeWidth"};
inline const std::set<std::string, std::less<>> kClipKeys = {"pool", "states"};

}  // namespace tinta::scene

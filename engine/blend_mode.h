// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>
#include <string_view>

namespace tinta {

// Separable modes of W3C Compositing and Blending with source-over, plus a saturating add.
enum class BlendMode { Normal, Multiply, Screen, Overlay, Darken, Lighten, HardLight, Add };

// parseBlendMode compares its input with these strings, so changing a spelling here also changes
// which text is accepted.
constexpr std::string_view blendModeName(BlendMode m) {
    switch (m) {
        case BlendMode::Normal: return "normal";
        case BlendMode::Multiply: return "multiply";
        case BlendMode::Screen: return "screen";
        case BlendMode::Overlay: return "overlay";
        case BlendMode::Darken: return "darken";
        case BlendMode::Lighten: return "lighten";
        case BlendMode::HardLight: return "hardlight";
        case BlendMode::Add: return "add";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "normal";
}

// The match is exact: "hardlight" gives HardLight, while "HardLight" or an empty string gives
// nullopt. The list is kept by hand, so a mode missing from it has a name but cannot be parsed.
inline std::optional<BlendMode> parseBlendMode(std::string_view s) {
    for (BlendMode m : {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::Overlay,
                        BlendMode::Darken, BlendMode::Lighten, BlendMode::HardLight, BlendMode::Add})
        if (blendModeName(m) == s) return m;
    return std::nullopt;
}

}  // namespace tinta

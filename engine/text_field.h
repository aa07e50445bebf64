// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

#include "engine/node.h"

namespace tinta {

// Holds a text node's string, style and box. The setters store the new value and then report it
// through contentChanged; those for text and style return early when nothing differs, so repeated
// calls cost no update. The box is also the node's own bounds and does not grow with the text.
enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string family = "DejaVu Sans";
    double size = 28;
    bool bold = false;
    uint32_t color = 0xfff2f2f5;  // unpremultiplied ARGB
    TextAlign align = TextAlign::Left;
    // Compares every field, which setStyle relies on to notice a change; a newly added field joins
    // in by itself.
    bool operator==(const TextStyle&) const = default;
};

// One line of text laid out with pango inside a fixed box (0, 0, width, height).
class TextField : public Node {
public:
    TextField() : Node(Kind::Text) {}
    const std::string& text() const { return text_; }
    void setText(std::string t) {
        if (t == text_) return;
        text_ = std::move(t);
        contentChanged();
    }
    const TextStyle& style() const { return style_; }
    void setStyle(TextStyle s) {
        if (s == style_) return;
        style_ = std::move(s);
        contentChanged();
    }
    double boxWidth() const { return w_; }
    double boxHeight() const { return h_; }
    void setBox(double w, double h) {
        w_ = w;
        h_ = h;
        contentChanged();
    }
    Rect ownBounds() const override { return {0, 0, w_, h_}; }

private:
    std::string text_;
    TextStyle style_;
    double w_ = 100, h_ = 40;
};

}  // namespace tinta

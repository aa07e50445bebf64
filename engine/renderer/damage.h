// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/renderer/kernels.h"

namespace tinta {

// Finds the pixels of a frame that may differ from the last one, so that a frame redraws and
// presents only those. It remembers, per drawn node, its versions, its device transform and
// the pixels it covered; a change adds the union of the node's old and new pixels, and a
// container whose only change lies inside is searched child by child. Several trees drawn
// into one target (the app and the device's overlay) share one tracker.
class DamageTracker {
public:
    using PixelRect = kernels::PixelRect;

    // Compares `root`, drawn with `device` mapping its parent's coordinates to target pixels,
    // with what it was at its last collect and adds what changed to the damage.
    void collect(const Node& root, const Affine& device);
    // Everything counts as changed at the next take (a first frame, a new target size).
    void invalidate() { whole_ = true; }
    // The damage since the last take, cut to `frame`, and forgotten: empty when nothing
    // changed, all of `frame` when the damage covers more than `wholeShare` of it.
    PixelRect take(const PixelRect& frame, double wholeShare = 0.6);

private:
    struct Record {
        const Node* node = nullptr;  // only compared, never followed: the node may be gone
        uint64_t subtree = 0, placement = 0;
        Affine device;
        bool drawn = false;
        bool searched = false;  // a plain container: its children are recorded one by one
        PixelRect covered;      // the pixels it drew, grown by a margin for sampling
        std::vector<Record> children;
    };
    struct Root {
        const Node* node;
        Affine parent;
        Record record;
    };

    void update(const Node& n, const Affine& parent, bool parentSame, Record& rec);
    bool updateChildren(const Node& n, Record& rec);
    static Record build(const Node& n, const Affine& device);
    void add(const PixelRect& r);

    std::vector<Root> roots_;
    PixelRect damage_;
    bool whole_ = true;
};

}  // namespace tinta

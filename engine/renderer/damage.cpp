// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/renderer/damage.h"

#include <algorithm>

#include "engine/renderer/bounds.h"

namespace tinta {

using namespace pixel_rect;

namespace {

// Bilinear samples reach a pixel beyond a bitmap's edge and rasters are put down on rounded
// pixels: a node's pixels lie within its rounded bounds grown by this.
constexpr int kMargin = 2;

bool drawnNow(const Node& n) { return n.visible() && !n.isMask() && n.alpha() > 0; }

// A node whose drawing is the sum of its children's, each composited on its own: a change
// inside it touches only the pixels of the children that changed.
bool searchable(const Node& n) { return !needsLayer(n) && n.ownBounds().empty(); }

}  // namespace

void DamageTracker::add(const PixelRect& r) { damage_ = unite(damage_, r); }

DamageTracker::Record DamageTracker::build(const Node& n, const Affine& device) {
    Record rec;
    rec.node = &n;
    rec.subtree = n.subtreeVersion();
    rec.placement = n.transformVersion();
    rec.device = device;
    rec.drawn = drawnNow(n);
    if (!rec.drawn) return rec;
    rec.searched = searchable(n);
    if (rec.searched) {
        rec.children.reserve(n.children().size());
        for (const auto& c : n.children()) {
            rec.children.push_back(build(*c, device * c->localTransform()));
            rec.covered = unite(rec.covered, rec.children.back().covered);
        }
    } else {
        rec.covered = grow(roundOut(deviceBounds(n, device)), kMargin, kMargin);
    }
    return rec;
}

void DamageTracker::update(const Node& n, const Affine& parent, bool parentSame, Record& rec) {
    const bool drawn = drawnNow(n);
    // The transform of a node is versioned with its placement: same parent transform and same
    // placement version mean the same device transform, without working it out.
    const bool samePlace = rec.node == &n && parentSame && rec.placement == n.transformVersion();
    if (samePlace && rec.subtree == n.subtreeVersion() && rec.drawn == drawn) return;
    const Affine device = samePlace ? rec.device : parent * n.localTransform();
    const bool sameDevice = samePlace || (rec.node == &n && rec.device == device);
    if (sameDevice && drawn && rec.drawn && rec.searched && searchable(n) && updateChildren(n, rec)) {
        rec.subtree = n.subtreeVersion();
        rec.placement = n.transformVersion();
        return;
    }
    add(rec.covered);
    rec = build(n, device);
    add(rec.covered);
}

// Matches the children with their records by identity, in order. False (nothing added) when
// kept children changed their order: the container is then taken whole.
bool DamageTracker::updateChildren(const Node& n, Record& rec) {
    std::vector<Record>& old = rec.children;
    const auto& kids = n.children();
    // Where each child's record is, in order; a reordering shows as an index going back.
    std::vector<int> at(kids.size(), -1);
    size_t cursor = 0;
    int last = -1;
    for (size_t i = 0; i < kids.size(); ++i) {
        const Node* c = kids[i].get();
        int k = -1;
        if (cursor < old.size() && old[cursor].node == c) {
            k = int(cursor);
        } else {
            for (size_t j = 0; j < old.size(); ++j)
                if (old[j].node == c) {
                    k = int(j);
                    break;
                }
        }
        if (k >= 0) {
            if (k < last) return false;
            last = k;
            cursor = size_t(k) + 1;
        }
        at[i] = k;
    }
    std::vector<bool> kept(old.size(), false);
    for (int k : at)
        if (k >= 0) kept[size_t(k)] = true;
    for (size_t j = 0; j < old.size(); ++j)
        if (!kept[j]) add(old[j].covered);  // gone (or replaced by another node)
    std::vector<Record> now;
    now.reserve(kids.size());
    PixelRect covered{};
    for (size_t i = 0; i < kids.size(); ++i) {
        const Node& c = *kids[i];
        if (at[i] >= 0) {
            Record r = std::move(old[size_t(at[i])]);
            update(c, rec.device, true, r);
            now.push_back(std::move(r));
        } else {
            now.push_back(build(c, rec.device * c.localTransform()));
            add(now.back().covered);
        }
        covered = unite(covered, now.back().covered);
    }
    rec.children = std::move(now);
    rec.covered = covered;
    return true;
}

void DamageTracker::collect(const Node& root, const Affine& device) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const Root& r) { return r.node == &root; });
    if (it == roots_.end()) {
        roots_.push_back({&root, device, build(root, device * root.localTransform())});
        add(roots_.back().record.covered);
        return;
    }
    const bool same = it->parent == device;
    it->parent = device;
    update(root, device, same, it->record);
}

DamageTracker::PixelRect DamageTracker::take(const PixelRect& frame, double wholeShare) {
    PixelRect r = whole_ ? frame : intersect(damage_, frame);
    if (!whole_ && double(area(r)) > wholeShare * double(area(frame))) r = frame;
    damage_ = {};
    whole_ = false;
    return r;
}

}  // namespace tinta

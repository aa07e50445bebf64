// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/clip.h"

#include <algorithm>

#include "engine/scene/definition.h"
#include "engine/scene/library.h"

namespace tinta {

namespace {
const std::string kNoLabel;
}

Clip::Clip(std::shared_ptr<const SymbolDef> def, SceneLibrary* library)
    : Node(Kind::Clip), def_(std::move(def)), library_(library) {
    if (!def_) return;
    fromDef_.resize(def_->pool.size());
    scripts_.resize(def_->states.size());
    // The library finishes the whole new tree itself.
    if (!def_->states.empty()) buildState(1);
}

Clip::~Clip() = default;

int Clip::numStates() const { return def_ ? int(def_->states.size()) : 0; }

const std::string& Clip::currentLabel() const {
    if (current_ < 1 || current_ > numStates()) return kNoLabel;
    return def_->states[size_t(current_ - 1)].label;
}

int Clip::stateForLabel(std::string_view label) const {
    if (label.empty()) return 0;
    for (int i = 0; i < numStates(); ++i)
        if (def_->states[size_t(i)].label == label) return i + 1;
    return 0;
}

// Enters state n without running its script or setting anything up: brings the children to
// what the state lists and returns the new ones, for finishing.
std::vector<Node*> Clip::buildState(int n) {
    const ClipStateDef& st = def_->states[size_t(n - 1)];
    current_ = n;
    WeakNode self = weak();
    std::vector<bool> wanted(fromDef_.size(), false);
    for (int i : st.children)
        if (i >= 0 && size_t(i) < wanted.size()) wanted[size_t(i)] = true;
    // Leaving: what the new state does not list goes, with its controllers and listeners.
    for (size_t i = 0; i < fromDef_.size(); ++i) {
        Node* c = fromDef_[i].get();
        if (!c || wanted[i]) continue;
        fromDef_[i] = WeakNode();
        if (c->parent() == this) {
            auto gone = removeChild(c);
            gone.reset();
        }
        if (!self) return {};
    }
    // Entering: shared children stay as they are, the others are made; all are put in the
    // state's order at the bottom, below whatever code added.
    std::vector<Node*> made;
    size_t slot = 0;
    for (int i : st.children) {
        if (i < 0 || size_t(i) >= fromDef_.size()) continue;
        Node* c = fromDef_[size_t(i)].get();
        if (c && c->parent() == this) {
            setChildIndex(c, slot);
        } else if (library_) {
            auto fresh = library_->build(def_->pool[size_t(i)]);
            if (!fresh) continue;
            c = addChildAt(std::move(fresh), slot);
            fromDef_[size_t(i)] = c->weak();
            made.push_back(c);
        } else {
            continue;
        }
        ++slot;
    }
    // Masks name siblings within the state.
    std::vector<Node*> siblings;
    for (int i : st.children)
        if (i >= 0 && size_t(i) < fromDef_.size()) siblings.push_back(fromDef_[size_t(i)].get());
    for (int i : st.children) {
        if (i < 0 || size_t(i) >= fromDef_.size()) continue;
        const NodeDef& d = def_->pool[size_t(i)];
        Node* c = fromDef_[size_t(i)].get();
        if (c && !d.mask.empty()) c->setMask(maskSibling(siblings, d.mask));
    }
    return made;
}

bool Clip::gotoAndStop(int n) {
    if (n == current_) return true;
    if (!def_ || n < 1 || n > numStates()) return false;
    WeakNode self = weak();
    std::vector<Node*> fresh = buildState(n);
    if (!self) return true;
    std::vector<WeakNode> made;
    for (Node* c : fresh) made.push_back(c->weak());
    if (library_)
        for (WeakNode& w : made)
            if (Node* c = w.get()) library_->finish(*c);
    if (!self || current_ != n) return true;
    runScript(n);
    return true;
}

bool Clip::gotoAndStop(std::string_view label) {
    int n = stateForLabel(label);
    if (n == 0) return false;
    return gotoAndStop(n);
}

Connection Clip::setStateScript(int n, std::function<void()> script) {
    if (n < 1 || n > numStates()) return {};
    auto& slot = scripts_[size_t(n - 1)];
    slot = script ? std::make_shared<Script>(std::move(script)) : nullptr;
    return slot ? Connection(slot) : Connection();
}

bool Clip::hasStateScript(int n) const {
    if (n < 1 || n > numStates()) return false;
    const auto& s = scripts_[size_t(n - 1)];
    return s && s->active;
}

void Clip::runScript(int n) {
    if (!hasStateScript(n)) return;
    // Held: the script may destroy this clip, and with it the stored function.
    std::shared_ptr<Script> script = scripts_[size_t(n - 1)];
    script->fn();
}

}  // namespace tinta

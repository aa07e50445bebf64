// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events.h"
#include "engine/node.h"

namespace tinta {

struct SymbolDef;
class SceneLibrary;

// A node with numbered states (from 1, optionally labelled). Entering a state destroys the
// children that the new state does not have (with their listeners and controllers), creates
// the ones it adds from the scene definition, keeps those both states share as the same
// objects with the same transform, orders the children as the new state lists them and then
// runs the state's script. Children added by code are kept, above the others.
class Clip : public Node {
public:
    // A clip made by the scene library from a symbol definition; starts in state 1.
    Clip(std::shared_ptr<const SymbolDef> def, SceneLibrary* library);
    ~Clip() override;

    int currentState() const { return current_; }
    int numStates() const;
    // "" when the current state has no label.
    const std::string& currentLabel() const;
    // 0 when no state has this label.
    int stateForLabel(std::string_view label) const;

    // Goes to state n (1-based) and runs its script. Going to the current state does nothing.
    // Returns false (and stays) for a state that does not exist.
    bool gotoAndStop(int n);
    bool gotoAndStop(std::string_view label);

    // One script per state, run on every entry of that state, while the returned connection
    // lives: like a listener, a script goes with whoever keeps its connection. Setting the
    // script of the current state does not run it; setting another replaces it.
    Connection setStateScript(int n, std::function<void()> script);
    bool hasStateScript(int n) const;

private:
    friend class SceneLibrary;
    std::vector<Node*> buildState(int n);
    std::shared_ptr<const SymbolDef> def_;
    SceneLibrary* library_;
    int current_ = 0;
    std::vector<WeakNode> fromDef_;  // per pool entry of the definition, the live node if any
    struct Script : detail::Link {
        explicit Script(std::function<void()> f) : fn(std::move(f)) {}
        std::function<void()> fn;
    };
    std::vector<std::shared_ptr<Script>> scripts_;
    bool started_ = false;              // state 1's first entry has been finished
    void runScript(int n);
};

}  // namespace tinta

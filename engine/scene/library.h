// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"
#include "engine/scene/definition.h"
#include "engine/scene/table.h"

namespace tinta {

class Controller;

// The parsed scene files and the controllers registered for symbol names.
// Every node made from a symbol, at any depth and in any clip state, gets the symbol's
// controller; controllers are set up children first, once the whole new subtree exists, and
// then each new clip's state-1 script runs.
class SceneLibrary {
public:
    using ControllerFactory = std::function<std::unique_ptr<Controller>(Node&)>;

    // Reads every scenes/*.json and presets/*.json below the asset folder and the size of all
    // the art they name (the art's content is read when it is first drawn, see Art::open). A
    // malformed file, an unknown symbol, missing art or a duplicate instance name within one
    // parent is an error naming the file and the place in it.
    Result<bool> loadAssets(const std::string& assetDir);
    // One scene file's text (tests); `fileName` is used in messages and art paths resolve
    // against `assetDir`.
    Result<bool> loadSceneText(const std::string& json, const std::string& fileName, const std::string& assetDir);

    const SymbolDef* symbol(std::string_view name) const;
    // Named filter lists from presets/*.json ({"presets": [{"id", "name", "filters"}]}).
    const FilterList* preset(std::string_view id) const;
    // Named tables of generated data from any scene file's "tables"; null for an unknown name.
    const Table* table(std::string_view name) const;

    // Every node made from the symbol gets the factory's controller. A symbol that no loaded
    // scene defines is an error (a controller nothing would ever be given to), so register
    // after loading.
    Result<bool> registerController(std::string symbolName, ControllerFactory factory);

    // A new node tree of the symbol, with controllers set up; null for an unknown symbol.
    std::unique_ptr<Node> instantiate(std::string_view symbolName);
    // A new node tree of one definition (used by clips when entering a state). Controllers of
    // the new subtree are not yet set up: call finish() once it is in place.
    std::unique_ptr<Node> build(const NodeDef& def);
    void finish(Node& subtreeRoot);

private:
    std::map<std::string, std::shared_ptr<const SymbolDef>, std::less<>> symbols_;
    std::map<std::string, FilterList, std::less<>> presets_;
    std::map<std::string, Table, std::less<>> tables_;
    std::map<std::string, ControllerFactory, std::less<>> controllers_;
    std::map<std::string, ArtPtr, std::less<>> art_;  // by resolved path, each file loaded once

    struct SourceFile {
        std::string name, text;
    };
    Result<bool> loadFiles(const std::vector<SourceFile>& files, const std::string& assetDir);
    std::unique_ptr<Node> buildSymbol(const std::shared_ptr<const SymbolDef>& sym);
    std::unique_ptr<Node> buildPlain(const NodeDef& def);
    void addChildren(Node& parent, const std::vector<NodeDef>& defs);
};

}  // namespace tinta

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    // The same files, with only those named in `first` (below the asset folder:
    // "scenes/main_menu.json"; none named: all) read now and the others when first needed: a symbol, table or
    // preset that the library does not hold yet, or loadRest(). The first files may use symbols
    // that only the others define, and controllers may be registered for those; both are
    // checked when the others are read.
    Result<bool> loadAssets(const std::string& assetDir, const std::vector<std::string>& first);
    // Reads the files loadAssets left for later, if any, and checks what waited for them; a
    // fault is the error of this and every later call. A lookup or a build that needs them
    // reads them the same way, and reports a fault as an asset fault.
    Result<bool> loadRest();
    bool hasRest() const { return !rest_.empty(); }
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
    // after loading (with files left for later, once they are read).
    Result<bool> registerController(std::string symbolName, ControllerFactory factory);

    // A new node tree of the symbol, with controllers set up; null for an unknown symbol.
    std::unique_ptr<Node> instantiate(std::string_view symbolName);
    // A new node tree of one definition (used by clips when entering a state). Controllers of
    // the new subtree are not yet set up: call finish() once it is in place.
    std::unique_ptr<Node> build(const NodeDef& def);
    void finish(Node& subtreeRoot);

    // A symbol used before the files that may define it were read, and where.
    struct Awaited {
        std::string name, where;
    };

private:
    std::map<std::string, std::shared_ptr<const SymbolDef>, std::less<>> symbols_;
    std::map<std::string, FilterList, std::less<>> presets_;
    std::map<std::string, Table, std::less<>> tables_;
    std::map<std::string, ControllerFactory, std::less<>> controllers_;
    std::map<std::string, ArtPtr, std::less<>> art_;  // by resolved path, each file loaded once

    struct SourceFile {
        std::string name, text;
    };
    std::vector<std::string> rest_;  // files read when first needed, full paths
    std::string restDir_;
    std::vector<Awaited> awaitedSymbols_;
    std::optional<Error> restFault_;

    static Result<std::vector<SourceFile>> readFiles(const std::vector<std::string>& paths);
    Result<bool> loadFiles(const std::vector<SourceFile>& files, const std::string& assetDir);
    // Lookups that miss read the rest: what the library holds only grows, on its one thread.
    bool readRest() const;
    std::unique_ptr<Node> buildSymbol(const std::shared_ptr<const SymbolDef>& sym);
    std::unique_ptr<Node> buildPlain(const NodeDef& def);
    void addChildren(Node& parent, const std::vector<NodeDef>& defs);
};

}  // namespace tinta

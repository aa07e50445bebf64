// SPDX-License-Identifier: GPL-3.0-or-later
// Loading scene files: JSON parsed into the immutable definitions (symbols, clip states,
// filters, presets, tables) and checked as a whole (names among siblings, masks, symbols that
// exist and do not contain themselves, art that opens), so a fault names its file and place when
// the files are read (at start-up, or for files left for later when they are first needed).
// Instantiating the definitions is library.cpp's.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/scene/library.h"
#include "engine/scene/scene_values.h"

namespace tinta {

using nlohmann::json;
using namespace scene;

namespace {

// Turns JSON into definitions for a single loadFiles() call. fail() leaves by throwing a Fault,
// which loadFiles() catches, so a half-made definition is never handed on. The reference members
// are the library's own maps, and the Loader must not outlive them or the parsed documents.
struct Loader {
    std::string assetDir;
    // Everything the load may refer to: symbols and presets loaded before, and those of this load.
    const std::map<std::string, std::shared_ptr<const SymbolDef>, std::less<>>& oldSymbols;
    const std::map<std::string, FilterList, std::less<>>& oldPresets;
    // Unlike the new symbols and presets, which are held back until the checks pass, art goes
    // straight into the library's map while parsing. That is why loadFiles() keeps a copy to put
    // back on a fault.
    std::map<std::string, ArtPtr, std::less<>>& art;
    // The pointers lead into the parsed documents of loadFiles(), which must neither move nor be
    // destroyed while the Loader is in use.
    std::map<std::string, const json*, std::less<>> newSymbolJson;
    std::map<std::string, FilterList, std::less<>> newPresets;
    // Where the files read later may still define a symbol: names used before that.
    std::vector<SceneLibrary::Awaited>* awaited = nullptr;

    // True as soon as a name is collected, even if its body is not parsed yet, so symbols may use
    // each other in any order and across files. A symbol that uses itself passes here too; the
    // walk at the end of loadFiles() catches it.
    bool symbolKnown(std::string_view name) const {
        return oldSymbols.count(name) || newSymbolJson.count(name);
    }

    // An id is found in at most one of the two maps, because loadFiles() refuses a new preset
    // whose id this lookup already finds.
    const FilterList* preset(std::string_view id) const {
        if (auto it = newPresets.find(id); it != newPresets.end()) return &it->second;
        if (auto it = oldPresets.find(id); it != oldPresets.end()) return &it->second;
        return nullptr;
    }

    // Gives one flat list: a preset entry is replaced, in its place, by a copy of the preset's
    // filters. With a preset p of two filters, [blur, {"preset": "p"}] yields three. A preset must
    // be stored before it is named, so presets can use earlier ones but can never form a loop.
    FilterList filters(const json& j, const std::string& where) {
        FilterList out;
        list(j, where);
        for (size_t i = 0; i < j.size(); ++i) {
            std::string w = where + "[" + std::to_string(i) + "]";
            const json& f = object(j[i], w);
            if (f.contains("preset")) {
                // A preset entry stands alone; a key beside it, such as "type" or "x", would have
                // no effect and is refused.
                for (auto& [k, v] : f.items())
                    if (k != "preset") fail(w, "unknown key " + inQuotes(k) + " beside \"preset\"");
                const std::string& id = string(f["preset"], w + ".preset");
                const FilterList* p = preset(id);
                if (!p) fail(w, "unknown preset " + inQuotes(id));
                out.insert(out.end(), p->begin(), p->end());
                continue;
            }
            if (!f.contains("type")) fail(w, "a filter needs a \"type\" (\"colorMatrix\" or \"blur\") or a \"preset\"");
            const std::string& type = string(f["type"], w + ".type");
            if (type == "colorMatrix") {
                ColorMatrixFilter cm;
                for (auto& [k, v] : f.items()) {
                    if (k == "type") continue;
                    if (k != "matrix") fail(w, "unknown key " + inQuotes(k) + " of a colorMatrix filter");
                    list(v, w + ".matrix");
                    // The count is checked before the copy, as the loop below reads exactly 20
                    // entries by index.
                    if (v.size() != 20) fail(w + ".matrix", "expected 20 numbers, found " + std::to_string(v.size()));
                    for (size_t m = 0; m < 20; ++m)
                        cm.m[m] = number(v[m], w + ".matrix[" + std::to_string(m) + "]", kMatrixEntry);
                }
                // Without this check a colorMatrix filter with no matrix would go through with
                // whatever the filter type starts with.
                if (!f.contains("matrix")) fail(w, "a colorMatrix filter needs a \"matrix\" of 20 numbers");
                out.push_back(cm);
            } else if (type == "blur") {
                BlurFilter b;
                for (auto& [k, v] : f.items()) {
                    if (k == "type") continue;
                    if (k == "x") b.blurX = number(v, w + ".x", kBlurWidth);
                    else if (k == "y") b.blurY = number(v, w + ".y", kBlurWidth);
                    else if (k == "quality") {
                        double q = number(v, w + ".quality", kBlurPasses);
                        // Checked before the cast, which would otherwise cut 2.5 down to 2 without
                        // a word.
                        if (q != std::floor(q)) fail(w + ".quality", "expected a whole number of passes, found " + shortNumber(q));
                        b.quality = static_cast<int>(q);
                    } else fail(w, "unknown key " + inQuotes(k) + " of a blur filter");
                }
                out.push_back(b);
            } else {
                fail(w, "unknown filter type " + inQuotes(type));
            }
        }
        return out;
    }

    // Opens each art file once and shares it between all nodes that name it. Only a successful
    // open is kept in the map.
    ArtPtr loadArt(const std::string& rel, const std::string& where) {
        std::filesystem::path p = std::filesystem::path(assetDir) / rel;
        // Different spellings of one path get one entry: with the asset folder "data", both
        // "a/../b.png" and "b.png" become "data/b.png". This works on the text alone, so links on
        // the disk are not followed.
        std::string key = p.lexically_normal().string();
        if (auto it = art.find(key); it != art.end()) return it->second;
        auto r = Art::open(key);
        if (!r) fail(where, "cannot load art " + inQuotes(rel) + ": " + r.error().message);
        art.emplace(key, r.value());
        return r.value();
    }

    // One node definition; a symbol's body may be a clip and has no siblings.
    NodeDef node(const json& j, const std::string& file, const std::string& path, bool isBody) {
        // The place used in all messages, and kept in the definition for checks made later, for
        // example "main_menu.json: symbols.menu.children[2]".
        std::string where = file + ": " + path;
        object(j, where);
        NodeDef d;
        d.where = where;
        std::string kind = "container";
        if (j.contains("kind")) kind = string(j["kind"], where + ".kind");
        if (j.contains("symbol")) {
            d.symbol = string(j["symbol"], where + ".symbol");
            // With no files left to read, an unknown name is a fault at once. Otherwise the name
            // is noted with its place, so that the load of the last files can still report it
            // where it was used.
            if (!symbolKnown(d.symbol)) {
                if (!awaited) fail(where + ".symbol", "unknown symbol " + inQuotes(d.symbol));
                awaited->push_back({d.symbol, where + ".symbol"});
            }
            // Refused whatever the value, even if it matches the symbol's own kind.
            if (j.contains("kind")) fail(where, "an instance of a symbol takes its kind from the symbol");
            if (isBody) fail(where, "a symbol's body cannot itself be an instance of a symbol");
        }
        // The keys allowed beyond the common ones. It stays null for containers and for symbol
        // instances, so an instance can be placed and styled by the common keys but cannot change
        // what is particular to the symbol's kind.
        const std::set<std::string, std::less<>>* extra = nullptr;
        if (d.symbol.empty()) {
            if (kind == "container") d.kind = Node::Kind::Container;
            else if (kind == "picture") d.kind = Node::Kind::Picture, extra = &kPictureKeys;
            else if (kind == "text") d.kind = Node::Kind::Text, extra = &kTextKeys;
            else if (kind == "rect") d.kind = Node::Kind::Shape, extra = &kRectKeys;
            else if (kind == "clip") {
                // Pool and states are read by symbol() alone, after the body, so a clip nested as
                // a plain child would lose them.
                if (!isBody) fail(where + ".kind", "only a symbol can be a clip: define one and use it by \"symbol\"");
                d.kind = Node::Kind::Clip, extra = &kClipKeys;
            } else fail(where + ".kind", "unknown kind " + inQuotes(kind) + " (container, picture, text, rect, clip)");
        }
        // Runs before the values are read, so a misspelt key is a fault and not a setting silently
        // ignored.
        for (auto& [k, v] : j.items()) {
            if (kCommonKeys.count(k) || (extra && extra->count(k))) continue;
            fail(where, "unknown key " + inQuotes(k) + (d.symbol.empty() ? " for a " + kind : " for a symbol instance"));
        }
        if (d.kind == Node::Kind::Clip && j.contains("children"))
            fail(where + ".children", "a clip's children are given by \"pool\" and \"states\"");

        // An absent key gives no value instead of zero, so the definition keeps "not given" apart
        // from "given as 0".
        auto num = [&](const char* k, Range range) -> std::optional<double> {
            if (!j.contains(k)) return std::nullopt;
            return number(j[k], where + "." + k, range);
        };
        auto flag = [&](const char* k) -> std::optional<bool> {
            if (!j.contains(k)) return std::nullopt;
            return boolean(j[k], where + "." + k);
        };
        if (j.contains("name")) d.name = string(j["name"], where + ".name");
        d.x = num("x", kPosition);
        d.y = num("y", kPosition);
        // The common scale is set first so that the single axes can override it: {"scale": 2,
        // "scaleY": 0.5} ends as 2 across and 0.5 down.
        if (auto s = num("scale", kScale)) d.scaleX = d.scaleY = s;
        if (auto s = num("scaleX", kScale)) d.scaleX = s;
        if (auto s = num("scaleY", kScale)) d.scaleY = s;
        d.rotation = num("rotation", kRotation);
        d.alpha = num("alpha", kAlpha);
        d.visible = flag("visible");
        d.mouseEnabled = flag("mouseEnabled");
        d.mouseChildren = flag("mouseChildren");
        if (j.contains("blend")) {
            const std::string& b = string(j["blend"], where + ".blend");
            d.blend = parseBlendMode(b);
            if (!d.blend) fail(where + ".blend", "unknown blend mode " + inQuotes(b));
        }
        if (j.contains("filters")) d.filters = filters(j["filters"], where + ".filters");
        if (j.contains("mask")) {
            if (isBody) fail(where + ".mask", "a symbol's body has no siblings to use as its mask");
            d.mask = string(j["mask"], where + ".mask");
        }
        // A missing width or height leaves the definition's initial value in place.
        auto size = [&] {
            if (auto w = num("width", kSize)) d.width = *w;
            if (auto h = num("height", kSize)) d.height = *h;
        };
        switch (d.kind) {
            case Node::Kind::Picture: {
                if (!j.contains("art")) fail(where, "a picture needs \"art\"");
                // Opening the art during the parse makes a missing file a fault of the load, with
                // the node's place, rather than a surprise at the first drawing.
                d.art = loadArt(string(j["art"], where + ".art"), where + ".art");
                size();
                break;
            }
            case Node::Kind::Text: {
                size();
                if (j.contains("text")) d.text = string(j["text"], where + ".text");
                if (j.contains("font")) {
                    std::string fw = where + ".font";
                    const json& f = object(j["font"], fw);
                    for (auto& [k, v] : f.items()) {
                        if (k == "size") {
                            d.textStyle.size = number(v, fw + ".size", kFontSize);
                            if (d.textStyle.size <= 0) fail(fw + ".size", "a font size must be positive");
                        } else if (k == "bold") d.textStyle.bold = boolean(v, fw + ".bold");
                        else if (k == "family") d.textStyle.family = string(v, fw + ".family");
                        else fail(fw, "unknown key " + inQuotes(k) + " (size, bold, family)");
                    }
                }
                if (j.contains("color")) d.textStyle.color = colour(j["color"], where + ".color");
                if (j.contains("align")) {
                    const std::string& a = string(j["align"], where + ".align");
                    if (a == "left") d.textStyle.align = TextAlign::Left;
                    else if (a == "center") d.textStyle.align = TextAlign::Center;
                    else if (a == "right") d.textStyle.align = TextAlign::Right;
                    else fail(where + ".align", "unknown alignment " + inQuotes(a) + " (left, center, right)");
                }
                break;
            }
            case Node::Kind::Shape: {
                size();
                if (j.contains("fill")) d.shape.fill = colour(j["fill"], where + ".fill");
                if (j.contains("fillBottom")) {
                    // The presence of the second colour is what turns the gradient on, even if it
                    // equals "fill".
                    d.shape.fillBottom = colour(j["fillBottom"], where + ".fillBottom");
                    d.shape.gradient = true;
                }
                if (auto r = num("radius", kCornerRadius)) d.shape.radius = *r;
                if (j.contains("stroke")) d.shape.stroke = colour(j["stroke"], where + ".stroke");
                if (auto s = num("strokeWidth", kStrokeWidth)) d.shape.strokeWidth = *s;
                break;
            }
            default: break;
        }
        if (j.contains("children")) {
            const json& kids = list(j["children"], where + ".children");
            // Recurses with the path extended by each level, such as
            // "symbols.menu.children[0].children[2]". Passing false for isBody is what keeps clips
            // out of nested children and lets them have masks.
            for (size_t i = 0; i < kids.size(); ++i)
                d.children.push_back(node(kids[i], file, path + ".children[" + std::to_string(i) + "]", false));
            // Done once all the children are parsed, because a mask may name a sibling that comes
            // later in the list.
            checkSiblings(d.children);
        }
        return d;
    }

    // Names are unique among siblings and masks name a sibling.
    static void checkSiblings(const std::vector<const NodeDef*>& kids) {
        // The set and the map below hold views of the names inside the definitions, so the
        // definitions must stay where they are during the check.
        std::set<std::string_view> names;
        for (const NodeDef* k : kids) {
            // Nodes without a name cannot clash, and no mask can refer to them.
            if (k->name.empty()) continue;
            if (!names.insert(k->name).second) fail(k->where, "duplicate instance name " + inQuotes(k->name) + " among siblings");
        }
        // A second pass, so that the set already holds the names of all siblings.
        for (const NodeDef* k : kids) {
            if (k->mask.empty()) continue;
            if (k->mask == k->name) fail(k->where + ".mask", "a node cannot be its own mask");
            if (!names.count(k->mask)) fail(k->where + ".mask", "no sibling named " + inQuotes(k->mask) + " to use as the mask");
        }
        // A loop of masks (a masks b, b masks a) has no node left to draw them with.
        std::map<std::string_view, std::string_view> maskOf;
        // An unnamed node cannot be another node's mask and so cannot be part of a loop; it is
        // left out of the map.
        for (const NodeDef* k : kids)
            if (!k->name.empty() && !k->mask.empty()) maskOf[k->name] = k->mask;
        // Follows the masks from each node and faults on coming back to it. With a masked by b, b
        // by c and c by a, the walk from a sees b, c, then a at the third step. The step limit
        // suffices, as a loop cannot be longer than the list. It also ends the walk of a node that
        // merely leads into a loop; that loop is reported from one of its own members.
        for (const NodeDef* k : kids) {
            std::string_view at = k->mask;
            for (size_t steps = 0; !at.empty() && steps < kids.size(); ++steps) {
                if (at == k->name) fail(k->where + ".mask", "the masks of " + inQuotes(k->name) + " and its siblings form a loop");
                auto next = maskOf.find(at);
                at = next == maskOf.end() ? std::string_view() : next->second;
            }
        }
    }
    // The check itself works on pointers because a clip state picks its children out of the pool
    // by index, so they do not lie side by side in one vector.
    static void checkSiblings(const std::vector<NodeDef>& kids) {
        std::vector<const NodeDef*> ptrs;
        for (auto& k : kids) ptrs.push_back(&k);
        checkSiblings(ptrs);
    }

    // Parses one symbol: the body first, which settles the kind, then for a clip the pool and the
    // states. States hold indexes into the pool, not nodes, so one entry can appear in several
    // states.
    std::shared_ptr<SymbolDef> symbol(const std::string& name, const json& j, const std::string& file) {
        auto s = std::make_shared<SymbolDef>();
        s->name = name;
        s->file = file;
        std::string path = "symbols." + name;
        s->body = node(j, file, path, true);
        s->isClip = s->body.kind == Node::Kind::Clip;
        // Everything below concerns clips; other symbols are complete with their body.
        if (!s->isClip) return s;
        std::string where = file + ": " + path;
        std::map<std::string, int, std::less<>> ids;
        if (j.contains("pool")) {
            const json& pool = object(j["pool"], where + ".pool");
            // The parser's default object type keeps its keys sorted, so pool indexes follow the
            // order of the ids and not the order in the file. Drawing order must not be read from
            // them; each state gives its own list.
            for (auto& [id, v] : pool.items()) {
                NodeDef d = node(v, file, path + ".pool." + id, false);
                if (d.name.empty()) d.name = id;  // a pool entry is named by its id unless it says otherwise
                // Taken before the push, so it is the position the entry is about to get.
                ids[id] = int(s->pool.size());
                s->pool.push_back(std::move(d));
            }
        }
        if (!j.contains("states")) fail(where, "a clip needs \"states\"");
        const json& states = list(j["states"], where + ".states");
        if (states.empty()) fail(where + ".states", "a clip needs at least one state");
        for (size_t i = 0; i < states.size(); ++i) {
            std::string sp = path + ".states[" + std::to_string(i) + "]";
            std::string sw = file + ": " + sp;
            const json& st = object(states[i], sw);
            ClipStateDef cs;
            for (auto& [k, v] : st.items()) {
                if (k == "label") cs.label = string(v, sw + ".label");
                else if (k != "children") fail(sw, "unknown key " + inQuotes(k) + " of a state (label, children)");
            }
            // Labels must be unique within the clip, but any number of states may have none. The
            // current state is not in the list yet, so it is not compared with itself.
            if (!cs.label.empty())
                for (auto& other : s->states)
                    if (other.label == cs.label) fail(sw + ".label", "another state has the label " + inQuotes(cs.label));
            // A state without "children" is valid and shows nothing from the pool.
            if (st.contains("children")) {
                const json& kids = list(st["children"], sw + ".children");
                for (size_t c = 0; c < kids.size(); ++c) {
                    std::string cp = sp + ".children[" + std::to_string(c) + "]";
                    int index;
                    // With the pool {"bg", "btn"} at 0 and 1, the states ["bg", "btn"] and ["bg",
                    // {...}] become [0, 1] and [0, 2]: the shared entry keeps its index and the
                    // inline node is appended as 2. Strings are matched against pool ids, not
                    // instance names.
                    if (kids[c].is_string()) {
                        const std::string& id = kids[c].get_ref<const std::string&>();
                        auto it = ids.find(id);
                        if (it == ids.end()) fail(file + ": " + cp, "no pool entry " + inQuotes(id));
                        index = it->second;
                        // Only a repeat within the same state is a fault; listing the entry again
                        // in another state is the normal way to share it.
                        if (std::find(cs.children.begin(), cs.children.end(), index) != cs.children.end())
                            fail(file + ": " + cp, "pool entry " + inQuotes(id) + " is listed twice");
                    } else if (kids[c].is_object()) {
                        // Made for this state only: a pool entry that no other state lists.
                        index = int(s->pool.size());
                        // The new entry gets no id, so no string in a later state can reach it.
                        s->pool.push_back(node(kids[c], file, cp, false));
                    } else {
                        fail(file + ": " + cp, "expected a pool id or a node, found " + typeName(kids[c]));
                    }
                    cs.children.push_back(index);
                }
            }
            s->states.push_back(std::move(cs));
        }
        // Checked once the pool stopped growing (inline children are appended to it).
        for (size_t i = 0; i < s->states.size(); ++i) {
            // Siblings are judged state by state, not over the whole pool. Two entries may have
            // the same name as long as no state lists both, and a mask must be listed in every
            // state that lists the node using it.
            std::vector<const NodeDef*> listed;
            for (int index : s->states[i].children) listed.push_back(&s->pool[size_t(index)]);
            checkSiblings(listed);
        }
        return s;
    }
};

std::string jsonFault(const json::exception& e) {
    std::string m = e.what();
    // "[json.exception.parse_error.101] parse error at line 2, column 5: ..." keeps the place.
    if (auto p = m.find("] "); p != std::string::npos) m = m.substr(p + 2);
    // 12 is the length of "parse error " with its space.
    if (m.rfind("parse error ", 0) == 0) m = m.substr(12);
    return m;
}

// {"columns": ["thumbnail", "state"], "rows": [["miniWA1", 2], ...]}: every row a cell per column,
// each column only numbers or only texts.
Table readTable(const json& body, const std::string& tableName, const std::string& file, const std::string& where) {
    object(body, where);
    for (auto& [k, v] : body.items())
        if (k != "columns" && k != "rows") fail(where, "unknown key " + inQuotes(k) + " (columns, rows)");
    if (!body.contains("columns") || !body.contains("rows")) fail(where, "a table needs \"columns\" and \"rows\"");
    Table t;
    t.name = tableName;
    t.file = file;
    const json& cols = list(body["columns"], where + ".columns");
    for (size_t c = 0; c < cols.size(); ++c) {
        const std::string& col = string(cols[c], where + ".columns[" + std::to_string(c) + "]");
        // Looked up before the column is added, so a match can only be an earlier column.
        if (t.column(col) >= 0) fail(where + ".columns", "column " + inQuotes(col) + " is named twice");
        t.columns.push_back(col);
    }
    if (t.columns.empty()) fail(where + ".columns", "a table needs at least one column");
    const json& rows = list(body["rows"], where + ".rows");
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string w = where + ".rows[" + std::to_string(r) + "]";
        const json& row = list(rows[r], w);
        // Every row must match the header exactly, which is what lets a cell be found by its
        // column's index.
        if (row.size() != t.columns.size())
            fail(w, std::to_string(row.size()) + " cells for " + std::to_string(t.columns.size()) + " columns");
        std::vector<Table::Cell> cells;
        for (size_t c = 0; c < row.size(); ++c) {
            std::string wc = w + "[" + std::to_string(c) + "]";
            // The first row decides each column's type, and from then on the table is asked. The
            // JSON has to be consulted for row 0 because the table holds no rows yet. For example,
            // [["a", 2], ["b", "x"]] is a fault at rows[1][1], as column 1 was settled as numbers.
            bool wantNumber = r == 0 ? row[c].is_number() : t.isNumber(int(c));
            if (wantNumber)
                cells.emplace_back(number(row[c], wc));
            else
                cells.emplace_back(string(row[c], wc));
        }
        t.rows.push_back(std::move(cells));
    }
    return t;
}
}  // namespace

// Loads a group of files as a whole or not at all. It parses every file and collects the names,
// then reads presets, then symbols, then checks for symbols inside themselves and for names left
// open. New definitions wait in local maps until all that has passed; art and awaited names are
// written on the way and are put back on a fault.
Result<bool> SceneLibrary::loadFiles(const std::vector<SourceFile>& files, const std::string& assetDir) {
    // Given its full size at the start, since the Loader keeps pointers into these documents and a
    // growing vector would move them.
    std::vector<json> docs(files.size());
    std::map<std::string, std::shared_ptr<const SymbolDef>, std::less<>> made;
    std::map<std::string, Table, std::less<>> newTables;
    auto artBefore = art_;
    const size_t awaitedBefore = awaitedSymbols_.size();
    // The last files to be read settle the names the earlier ones left open, and a symbol that
    // contains itself may then run through symbols of both.
    const bool later = !rest_.empty(), settles = !later && awaitedBefore > 0;
    try {
        Loader L{assetDir, symbols_, presets_, art_, {}, {}};
        // Only while files are left for later; otherwise the pointer stays null and node() treats
        // an unknown symbol as a fault. The callers must therefore have rest_ in its right state
        // before they come here.
        if (later) L.awaited = &awaitedSymbols_;
        std::map<std::string, std::string, std::less<>> definedIn;
        for (size_t f = 0; f < files.size(); ++f) {
            const std::string& name = files[f].name;
            try {
                docs[f] = json::parse(files[f].text);
            } catch (const json::exception& e) {
                // Turned into a Fault so that the one handler below does the clean-up for
                // malformed files too.
                throw Fault{name + ": malformed JSON " + jsonFault(e)};
            }
            object(docs[f], name);
            for (auto& [k, v] : docs[f].items())
                if (k != "symbols" && k != "presets" && k != "tables")
                    fail(name, "unknown key " + inQuotes(k) + " (symbols, presets, tables)");
            if (docs[f].contains("tables")) {
                for (auto& [tableName, body] : object(docs[f]["tables"], name + ": tables").items()) {
                    std::string where = name + ": tables." + tableName;
                    // Checked against both earlier loads and this one, as the final emplace would
                    // quietly keep the old table.
                    if (tables_.count(tableName) || newTables.count(tableName))
                        fail(where, "table " + inQuotes(tableName) + " is defined twice");
                    newTables.emplace(tableName, readTable(body, tableName, name, where));
                }
            }
            if (docs[f].contains("symbols")) {
                for (auto& [sym, body] : object(docs[f]["symbols"], name + ": symbols").items()) {
                    std::string where = name + ": symbols." + sym;
                    if (symbols_.count(sym)) fail(where, "symbol " + inQuotes(sym) + " is already defined in " + symbols_.find(sym)->second->file);
                    // Remembers the file for names of this load, whose definitions do not exist
                    // yet and so cannot tell where they came from.
                    if (auto it = definedIn.find(sym); it != definedIn.end())
                        fail(where, "symbol " + inQuotes(sym) + " is already defined in " + it->second);
                    definedIn[sym] = name;
                    L.newSymbolJson[sym] = &body;
                }
            }
        }
        // Presets first: scene filters may name them, in any file.
        for (size_t f = 0; f < files.size(); ++f) {
            if (!docs[f].contains("presets")) continue;
            const std::string& name = files[f].name;
            const json& ps = list(docs[f]["presets"], name + ": presets");
            for (size_t i = 0; i < ps.size(); ++i) {
                std::string w = name + ": presets[" + std::to_string(i) + "]";
                const json& p = object(ps[i], w);
                for (auto& [k, v] : p.items())
                    if (k != "id" && k != "name" && k != "filters") fail(w, "unknown key " + inQuotes(k) + " (id, name, filters)");
                if (!p.contains("id")) fail(w, "a preset needs an \"id\"");
                const std::string& id = string(p["id"], w + ".id");
                // Checked to be text, but not stored.
                if (p.contains("name")) string(p["name"], w + ".name");
                // Looks among the earlier loads and this one. The preset is stored only after its
                // filters are read, so one that names itself is reported as unknown.
                if (L.preset(id)) fail(w + ".id", "preset " + inQuotes(id) + " is defined twice");
                FilterList fl = p.contains("filters") ? L.filters(p["filters"], w + ".filters") : FilterList{};
                L.newPresets.emplace(id, std::move(fl));
            }
        }
        for (size_t f = 0; f < files.size(); ++f) {
            if (!docs[f].contains("symbols")) continue;
            // By now all symbol names and all presets of this group are known, so the order of the
            // files does not matter to the bodies.
            for (auto& [sym, body] : docs[f]["symbols"].items()) made[sym] = L.symbol(sym, body, files[f].name);
        }
        // A symbol that contains itself, at any depth or in any state, would never finish building.
        std::map<std::string, int, std::less<>> mark;  // 1 on the path, 2 done
        std::function<void(const std::string&, const std::string&)> visit;
        // Calls fn for each symbol used in the body or in the pool, at any depth. The pool covers
        // all states, inline children included, so the states need no walk of their own.
        auto refs = [&](const SymbolDef& s, auto&& fn) {
            std::function<void(const NodeDef&)> walk = [&](const NodeDef& d) {
                if (!d.symbol.empty()) fn(d.symbol, d.where);
                for (auto& c : d.children) walk(c);
            };
            walk(s.body);
            for (auto& p : s.pool) walk(p);
        };
        // A depth-first walk. If A contains B and B contains A, A is marked 1, then B, and the use
        // of A inside B finds the 1 and is reported at that place. A symbol used twice side by
        // side is no loop: the second visit finds it marked 2.
        visit = [&](const std::string& name, const std::string& where) {
            const SymbolDef* def = nullptr;
            // When the last files settle open names, symbols of earlier loads are followed as
            // well, because an earlier one may use a new one that leads back to it. In other loads
            // they count as finished.
            if (auto it = made.find(name); it != made.end()) def = it->second.get();
            else if (auto old = symbols_.find(name); settles && old != symbols_.end()) def = old->second.get();
            // Names still awaited end here too; they are followed once their files are read.
            if (!def) return;  // loaded before, so already checked
            // A new name starts at 0. The reference stays good through the recursion below, since
            // inserting into a std::map does not move its other elements.
            int& m = mark[name];
            if (m == 2) return;
            if (m == 1) fail(where, "symbol " + inQuotes(name) + " contains itself");
            m = 1;
            refs(*def, [&](const std::string& ref, const std::string& w) { visit(ref, w); });
            m = 2;
        };
        for (auto& [name, s] : made) visit(name, s->file + ": symbols." + name);
        if (settles) {
            for (auto& [name, s] : symbols_) visit(name, s->file + ": symbols." + name);
            // Names used before their files were read must exist by now; a missing one is reported
            // at the place noted when it was used.
            for (const Awaited& a : awaitedSymbols_)
                if (!made.count(a.name) && !symbols_.count(a.name)) fail(a.where, "unknown symbol " + inQuotes(a.name));
        }
        // Kept to the end of the block, after the last check that can throw a Fault, so a refused
        // load adds no presets.
        for (auto& [id, fl] : L.newPresets) presets_.emplace(id, std::move(fl));
    } catch (const Fault& f) {
        art_ = std::move(artBefore);
        // This load only appended to the list, so cutting it to its former length removes just its
        // own entries.
        awaitedSymbols_.resize(awaitedBefore);
        return Error{f.message};
    }
    // All open names have been found, so later loads do not check them again.
    if (settles) awaitedSymbols_.clear();
    for (auto& [name, s] : made) symbols_.emplace(name, std::move(s));
    for (auto& [name, t] : newTables) tables_.emplace(name, std::move(t));
    return true;
}

// Follows the same rules as files from disk: while others are still left for later, an unknown
// symbol is noted instead of refused.
Result<bool> SceneLibrary::loadSceneText(const std::string& text, const std::string& fileName, const std::string& assetDir) {
    return loadFiles({{fileName, text}}, assetDir);
}

// Stops at the first file that cannot be opened and returns no texts at all in that case.
Result<std::vector<SceneLibrary::SourceFile>> SceneLibrary::readFiles(const std::vector<std::string>& paths) {
    std::vector<SourceFile> files;
    for (const std::string& path : paths) {
        std::filesystem::path p(path);
        std::ifstream in(p, std::ios::binary);
        // The folder is named here, as in "scenes/main_menu.json", while the texts below carry the
        // bare file name, which then begins all their messages.
        if (!in) return Error{p.parent_path().filename().string() + "/" + p.filename().string() + ": cannot open the file"};
        std::ostringstream ss;
        ss << in.rdbuf();
        files.push_back({p.filename().string(), ss.str()});
    }
    return files;
}

Result<bool> SceneLibrary::loadAssets(const std::string& assetDir) { return loadAssets(assetDir, {}); }

// Sorts the files into those read now and those left for later, then loads the first group. An
// empty `first` puts everything in the first group.
Result<bool> SceneLibrary::loadAssets(const std::string& assetDir, const std::vector<std::string>& first) {
    namespace fs = std::filesystem;
    std::vector<std::string> now, later;
    for (const char* folder : {"presets", "scenes", "tables"}) {
        fs::path dir = fs::path(assetDir) / folder;
        std::error_code ec;
        // A folder that does not exist is skipped; only finding no file in any of them is an
        // error.
        if (!fs::is_directory(dir, ec)) continue;
        std::vector<fs::path> found;
        for (auto& e : fs::directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") found.push_back(e.path());
        // The order of a directory listing is not specified. Sorting makes the load the same
        // everywhere, which matters for presets that use earlier presets and for which fault is
        // reported first.
        std::sort(found.begin(), found.end());
        for (auto& p : found) {
            // Built with a forward slash on every platform, so that it compares equal to entries
            // such as "scenes/main_menu.json".
            const std::string rel = std::string(folder) + "/" + p.filename().string();
            const bool wanted = first.empty() || std::find(first.begin(), first.end(), rel) != first.end();
            (wanted ? now : later).push_back(p.string());
        }
    }
    if (now.empty() && later.empty()) return Error{assetDir + ": no scene files in scenes/ or presets/"};
    auto files = readFiles(now);
    if (!files) return files.error();
    // Must be set before loadFiles(), which takes a non-empty rest_ as the sign that unknown
    // symbols may still be defined.
    rest_ = std::move(later);
    restDir_ = assetDir;
    Result<bool> loaded = loadFiles(files.value(), assetDir);
    // After a failed first load the remaining files are dropped, so hasRest() is false and no
    // lookup goes on to read them.
    if (!loaded) rest_.clear();
    return loaded;
}

// Does its work at most once for a set of remaining files: afterwards it returns either the
// remembered fault or true.
Result<bool> SceneLibrary::loadRest() {
    if (restFault_) return *restFault_;
    if (rest_.empty()) return true;
    const std::vector<std::string> paths = std::move(rest_);
    // A vector that was moved from has no guaranteed content, so it is emptied explicitly. It must
    // be empty before loadFiles(), which then knows these are the last files and settles the
    // awaited names.
    rest_.clear();
    auto files = readFiles(paths);
    Result<bool> loaded = files ? loadFiles(files.value(), restDir_) : Result<bool>(files.error());
    // Controllers may have been registered for symbols that were still to come; now each must have
    // its symbol. The first one missing, in name order, becomes the error, and a fault from the
    // load itself is not replaced.
    for (auto& [name, factory] : controllers_) {
        if (!loaded || symbols_.count(name)) continue;
        loaded = Error{"controller for \"" + name + "\": no scene file defines that symbol"};
    }
    // Kept because rest_ is already empty: without it the next call would report success.
    if (!loaded) restFault_ = loaded.error();
    return loaded;
}

}  // namespace tinta

// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scene/scene_values.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tinta::scene {

// Turns single JSON values into checked C++ values for the scene loader. Each reader tests the
// type first and leaves through fail, which throws a Fault, so the code after a check can rely on
// it. The ranged number and colour build on the plain number and string readers, and the caller's
// place text begins each message.
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw Fault{where + ": " + what}; }

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string typeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        default: return "a number";
    }
}

double number(const json& j, const std::string& where) {
    if (!j.is_number()) fail(where, "expected a number, found " + typeName(j));
    return j.get<double>();
}

std::string shortNumber(double v) {
    // The finite test comes first because casting an infinity or NaN to an integer is undefined.
    // Whole values below 1e15 fit a long long, so 32768.0 prints as 32768; the rest take the
    // stream's six significant digits, so 0.123456789 prints as 0.123457.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    std::ostringstream s;
    s << v;
    return s.str();
}

// Both ends count as inside: with kAlpha, 0 and 100 pass and 100.5 throws.
double number(const json& j, const std::string& where, Range range) {
    double v = number(j, where);
    if (!(v >= range.lo && v <= range.hi))  // NaN fails too
        fail(where, "expected a number from " + shortNumber(range.lo) + " to " + shortNumber(range.hi) + ", found " +
                        shortNumber(v));
    return v;
}

bool boolean(const json& j, const std::string& where) {
    if (!j.is_boolean()) fail(where, "expected true or false, found " + typeName(j));
    return j.get<bool>();
}

const std::string& string(const json& j, const std::string& where) {
    if (!j.is_string()) fail(where, "expected a string, found " + typeName(j));
    // The reference points into j, so it lasts only as long as that value does.
    return j.get_ref<const std::string&>();
}

const json& object(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object, found " + typeName(j));
    return j;
}

const json& list(const json& j, const std::string& where) {
    if (!j.is_array()) fail(where, "expected a list, found " + typeName(j));
    return j;
}

uint32_t colour(const json& j, const std::string& where) {
    const std::string& s = string(j, where);
    // The size test runs first, so begin() + 1 is never formed on an empty string.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) fail(where, "expected a colour \"#rrggbb\" or \"#aarrggbb\", found " + inQuotes(s));
    uint32_t v = uint32_t(std::stoul(s.substr(1), nullptr, 16));
    // Six digits leave the top byte zero, so it is filled as opaque: "#102030" gives 0xff102030,
    // while "#80102030" stays 0x80102030.
    return s.size() == 7 ? (0xff000000u | v) : v;
}

}  // namespace tinta::scene

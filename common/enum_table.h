// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstddef>

namespace tinta::app {

// A table with one row per value of an enum whose last enumerator is `Count`: each entry names
// its id, the id's name as traces and logs print it, and the function that makes its row. coversEnum() is meant for a static_assert, so a
// value added to the enum without its entry, an entry repeated or out of order, does not
// compile; the table's size follows from its entries, never from a value of the enum.
template <class Id, class Row>
struct EnumRow {
    Id id;
    const char* name;
    Row (*make)();
};

template <class Id, class Row, size_t N>
constexpr bool coversEnum(const std::array<EnumRow<Id, Row>, N>& entries) {
    if (N != size_t(Id::Count)) return false;
    for (size_t i = 0; i < N; ++i)
        if (size_t(entries[i].id) != i || !entries[i].make || !entries[i].name) return false;
    return true;
}

// The rows, made once each, indexed by id.
template <class Id, class Row, size_t N>
std::array<Row, N> makeRows(const std::array<EnumRow<Id, Row>, N>& entries) {
    std::array<Row, N> rows;
    for (size_t i = 0; i < N; ++i) rows[i] = entries[i].make();
    return rows;
}

}  // namespace tinta::app

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tinta {

// A table of generated data from a scene file ("tables": {"name": {"columns": [...],
// "rows": [[...], ...]}}): which node a numbered control is, which state it selects. Every row
// has a cell per column, and each column holds only numbers or only texts, checked at load.
struct Table {
    using Cell = std::variant<double, std::string>;
    std::string name, file;
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;

    size_t size() const { return rows.size(); }
    // The index of a column, or -1.
    int column(std::string_view columnName) const {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == columnName) return int(i);
        return -1;
    }
    // Cells by row and column index; the column's kind was checked at load.
    double number(size_t row, int col) const { return std::get<double>(rows[row][size_t(col)]); }
    int integer(size_t row, int col) const { return int(number(row, col)); }
    const std::string& text(size_t row, int col) const { return std::get<std::string>(rows[row][size_t(col)]); }
    bool isNumber(int col) const { return rows.empty() || std::holds_alternative<double>(rows[0][size_t(col)]); }
};

}  // namespace tinta

#pragma once
// Small grid helpers for the world tests: grids drawn as text, and a plain
// breadth-first connectivity check to hold the game's span fill against.

#include <deque>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "util/grid.hpp"

namespace zandrel::test_support {

// '#' wall, '.' open, any other character the marker value `markers` gives it.
inline Grid grid_from_rows(std::initializer_list<std::string_view> rows,
                           const std::map<char, std::int32_t>& markers = {}) {
    Grid grid(rows.size(), rows.begin()->size());
    std::size_t y = 0;
    for (std::string_view row : rows) {
        for (std::size_t x = 0; x < row.size(); ++x) {
            const char c = row[x];
            grid.at(x, y) = c == '#' ? cell_wall : c == '.' ? cell_open : markers.at(c);
        }
        ++y;
    }
    return grid;
}

// True when every non-wall cell reaches every other by orthogonal steps
// inside the grid (no wrapping).
inline bool open_cells_connected(const Grid& grid) {
    std::vector<char> seen(grid.size(), 0);
    std::size_t open = 0, start = grid.size();
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (grid.data()[i] != cell_wall) {
            ++open;
            if (start == grid.size()) start = i;
        }
    }
    if (open == 0) return true;
    std::deque<std::size_t> queue{start};
    seen[start] = 1;
    std::size_t reached = 0;
    while (!queue.empty()) {
        const std::size_t i = queue.front();
        queue.pop_front();
        ++reached;
        const std::size_t x = i % grid.cols(), y = i / grid.cols();
        auto visit = [&](std::size_t nx, std::size_t ny) {
            const std::size_t n = ny * grid.cols() + nx;
            if (grid.data()[n] != cell_wall && !seen[n]) {
                seen[n] = 1;
                queue.push_back(n);
            }
        };
        if (x > 0) visit(x - 1, y);
        if (x + 1 < grid.cols()) visit(x + 1, y);
        if (y > 0) visit(x, y - 1);
        if (y + 1 < grid.rows()) visit(x, y + 1);
    }
    return reached == open;
}

} // namespace zandrel::test_support

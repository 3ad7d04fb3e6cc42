#pragma once
// A row-major 2-D array of i32 cells: cell (x, y), column x and row y, lives
// at index y * cols + x. The playing field, its corner bits, the base layouts
// and the stamps are all grids.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zandrel {

// The playing field: 12 rows of 21 columns.
inline constexpr std::size_t field_rows = 12;
inline constexpr std::size_t field_cols = 21;

// Cell values of a field: walls, open cells, and open cells that carry a
// fruit-group marker (every value from marker_min up).
inline constexpr std::int32_t cell_open = 0;
inline constexpr std::int32_t cell_wall = 1;
inline constexpr std::int32_t marker_min = 2;

class Grid {
public:
    Grid() = default;
    Grid(std::size_t rows, std::size_t cols, std::int32_t fill = 0)
        : rows_(rows), cols_(cols), cells_(rows * cols, fill) {}

    // An all-zero grid of the playing field's size.
    static Grid field() { return Grid(field_rows, field_cols); }

    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }
    std::size_t size() const { return cells_.size(); }
    bool same_size(const Grid& other) const { return rows_ == other.rows_ && cols_ == other.cols_; }

    std::int32_t& at(std::size_t x, std::size_t y) { return cells_[y * cols_ + x]; }
    std::int32_t at(std::size_t x, std::size_t y) const { return cells_[y * cols_ + x]; }

    std::int32_t* data() { return cells_.data(); }
    const std::int32_t* data() const { return cells_.data(); }
    std::vector<std::int32_t>::iterator begin() { return cells_.begin(); }
    std::vector<std::int32_t>::iterator end() { return cells_.end(); }
    std::vector<std::int32_t>::const_iterator begin() const { return cells_.begin(); }
    std::vector<std::int32_t>::const_iterator end() const { return cells_.end(); }

    void fill(std::int32_t value) { cells_.assign(cells_.size(), value); }

    bool operator==(const Grid&) const = default;

private:
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<std::int32_t> cells_;
};

} // namespace zandrel

/*
 * Checks the built-in field layouts and stamp grids returned by static_layouts() and
 * static_stamps() against fixed expectations. Small helpers count marker cells (values at or above
 * marker_min), count walls, and test whether a grid's outer ring is all wall or wall-free. The
 * layout tests check size, marker bands, markers shared between layouts, connectivity of open
 * cells, matching border gaps and a few probe cells, and compare two layouts cell by cell with
 * grids drawn through grid_from_rows. The stamp tests compare each stamp's size, marker set and
 * wall count against a table, and compare three stamps with drawn grids.
 */
#include "util/layouts.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "grid_support.hpp"

namespace zandrel {
namespace {

using test_support::grid_from_rows;
using test_support::open_cells_connected;

// Maps each marker value to the number of cells holding it, skipping every value below marker_min.
// Because std::map iterates its keys in ascending order, callers that copy the keys into a vector
// get a sorted list, which the exact vector comparisons below rely on.
std::map<std::int32_t, int> marker_counts(const Grid& grid) {
    std::map<std::int32_t, int> counts;
    for (std::int32_t v : grid)
        if (v >= marker_min) ++counts[v];
    return counts;
}

// Counts only cells exactly equal to cell_wall; the stamp table's last column is checked against
// this total.
int wall_count(const Grid& grid) {
    return static_cast<int>(std::count(grid.begin(), grid.end(), cell_wall));
}

// True only when every cell of the top and bottom rows and of the left and right columns is
// cell_wall. It reads rows() - 1 and cols() - 1, so it expects a grid with at least one row and
// one column.
bool ring_is_wall(const Grid& grid) {
    for (std::size_t x = 0; x < grid.cols(); ++x)
        if (grid.at(x, 0) != cell_wall || grid.at(x, grid.rows() - 1) != cell_wall) return false;
    for (std::size_t y = 0; y < grid.rows(); ++y)
        if (grid.at(0, y) != cell_wall || grid.at(grid.cols() - 1, y) != cell_wall) return false;
    return true;
}

// Rules out walls on the ring only; a marker on the edge still passes, so the stamp test checks
// for zeros separately.
bool ring_is_open(const Grid& grid) {
    for (std::size_t x = 0; x < grid.cols(); ++x)
        if (grid.at(x, 0) == cell_wall || grid.at(x, grid.rows() - 1) == cell_wall) return false;
    for (std::size_t y = 0; y < grid.rows(); ++y)
        if (grid.at(0, y) == cell_wall || grid.at(grid.cols() - 1, y) == cell_wall) return false;
    return true;
}

TEST(StaticLayouts, KeepTheFieldFormatAndTheirMarkerRanges) {
    const std::vector<Grid>& layouts = static_layouts();
    // ASSERT rather than EXPECT, so a short vector ends the test before the loop and the direct
    // reads of layouts[1] and layouts[19] below.
    ASSERT_EQ(layouts.size(), static_layout_count);
    // Collects marker values across all layouts, so a value used by two layouts makes the second
    // insert return false and fails.
    std::set<std::int32_t> seen_markers;
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        SCOPED_TRACE("layout " + std::to_string(k));
        const Grid& grid = layouts[k];
        ASSERT_EQ(grid.rows(), field_rows);
        ASSERT_EQ(grid.cols(), field_cols);
        for (std::int32_t v : grid)
            EXPECT_GE(v, 0);

        const auto counts = marker_counts(grid);
        // Each layout must use between 6 and 10 distinct marker values.
        EXPECT_GE(counts.size(), 6u);
        EXPECT_LE(counts.size(), 10u);
        int cells = 0;
        for (auto [value, n] : counts) {
            cells += n;
            EXPECT_TRUE(seen_markers.insert(value).second) << "marker " << value << " shared";
            // Layout 0 has its own band, 110 to 116. Every later layout k must lie in the
            // half-open band (10·(k+11), 10·(k+12)]. For example, k = 1 allows 121 to 130 and k =
            // 19 allows 301 to 310, which fits the exact lists checked at the end.
            if (k == 0) {
                EXPECT_GE(value, 110);
                EXPECT_LE(value, 116);
            } else {
                EXPECT_GT(value, 10 * (static_cast<int>(k) + 11));
                EXPECT_LE(value, 10 * (static_cast<int>(k) + 12));
            }
        }
        // Counts marker cells, not distinct values: 30 to 50 cells in all per layout.
        EXPECT_GE(cells, 30);
        EXPECT_LE(cells, 50);

        EXPECT_TRUE(open_cells_connected(grid)) << "open cells must form one area";
    }
    // The named ranges of the first and last layouts.
    auto values = [](const Grid& g) {
        std::vector<std::int32_t> v;
        for (auto [value, n] : marker_counts(g))
            v.push_back(value);
        return v;
    };
    // Both expected lists are ascending because marker_counts iterates a sorted map.
    EXPECT_EQ(values(layouts[1]),
              (std::vector<std::int32_t>{121, 122, 123, 124, 125, 126, 127, 128}));
    EXPECT_EQ(values(layouts[19]),
              (std::vector<std::int32_t>{301, 302, 303, 304, 305, 306, 307, 308}));
}

// A layout whose whole ring is wall counts as closed and is skipped. In every other layout, each
// top-row cell must agree with the bottom-row cell in the same column on being a wall, and each
// left-column cell with the right-column cell in the same row. So every gap in one edge faces a
// gap in the opposite edge.
TEST(StaticLayouts, NineAreClosedAndTheOthersWrapThroughMatchingGaps) {
    int closed = 0;
    for (std::size_t k = 0; k < static_layout_count; ++k) {
        SCOPED_TRACE("layout " + std::to_string(k));
        const Grid& grid = static_layouts()[k];
        if (ring_is_wall(grid)) {
            ++closed;
            continue;
        }
        for (std::size_t x = 0; x < field_cols; ++x) {
            EXPECT_EQ(grid.at(x, 0) == cell_wall, grid.at(x, field_rows - 1) == cell_wall) << x;
        }
        for (std::size_t y = 0; y < field_rows; ++y) {
            EXPECT_EQ(grid.at(0, y) == cell_wall, grid.at(field_cols - 1, y) == cell_wall) << y;
        }
    }
    // Exactly nine layouts are closed. Layout 0 must be one of them and layout 2 must not, which
    // agrees with the drawn examples below.
    EXPECT_EQ(closed, 9);
    EXPECT_TRUE(ring_is_wall(static_layouts()[0]));
    EXPECT_FALSE(ring_is_wall(static_layouts()[2]));
}

TEST(StaticLayouts, StartCellWallsAndTopMarkersAreWhereTheGameExpectsThem) {
    // Probes two fixed cells in every layout: (10, 8) must be a wall exactly in the layouts listed
    // in start_walled, and (10, 1) must hold a marker exactly in the layouts listed in top_marker.
    const std::set<std::size_t> start_walled = {2, 7, 10, 15, 16, 17};
    const std::set<std::size_t> top_marker = {7, 15, 17};
    for (std::size_t k = 0; k < static_layout_count; ++k) {
        const Grid& grid = static_layouts()[k];
        // at() takes the column first, so this reads x = 10, y = 8. count() on a set is 1 for a
        // member and 0 otherwise.
        EXPECT_EQ(grid.at(10, 8) == cell_wall, start_walled.count(k) == 1) << "layout " << k;
        EXPECT_EQ(grid.at(10, 1) >= marker_min, top_marker.count(k) == 1) << "layout " << k;
    }
}

TEST(StaticLayouts, TheTwoDrawnExamplesAreExact) {
    // Each letter stands for the marker value paired with it in the second argument. The letter b
    // appears in two separate blocks, top right and bottom left, so one marker value may cover
    // cells that do not touch. No cell of layout 0 holds 113, yet all its values stay inside 110
    // to 116.
    const Grid layout0 = grid_from_rows(
        {
            "#####################",
            "#...................#",
            "#.aa.............bb.#",
            "#.aa.............bb.#",
            "#......eeeeeee......#",
            "#...................#",
            "#...................#",
            "#......fffffff......#",
            "#.bc.............dd.#",
            "#.bc.............dd.#",
            "#...................#",
            "#####################",
        },
        {{'a', 110}, {'b', 111}, {'c', 112}, {'d', 114}, {'e', 115}, {'f', 116}});
    EXPECT_EQ(static_layouts()[0], layout0);

    // Layout 2 has wall rows at the top and bottom but open left and right columns. It can
    // therefore only wrap sideways, and each open left cell faces an open right cell as the gap
    // test requires.
    const Grid layout2 = grid_from_rows(
        {
            "#####################",
            ".....................",
            ".....................",
            ".g.#cccc#####dddd#.h.",
            ".g.#.............#.h.",
            ".g.#....aaaaa....#.h.",
            ".g.#....bbbbb....#.h.",
            ".g.#.............#.h.",
            ".g.#eeee#####ffff#.h.",
            ".....................",
            ".....................",
            "#####################",
        },
        {{'a', 131},
         {'b', 132},
         {'c', 133},
         {'d', 134},
         {'e', 135},
         {'f', 136},
         {'g', 137},
         {'h', 138}});
    EXPECT_EQ(static_layouts()[2], layout2);
}

// One expected stamp: its row and column counts, its marker values in ascending order, and its
// number of wall cells.
struct StampRow {
    std::size_t rows, cols;
    std::vector<std::int32_t> markers;
    int walls;
};

TEST(StaticStamps, MatchTheStampTable) {
    // Entry s describes static_stamps()[s], so the order matters. Entry 9, for example, is 5 rows
    // by 6 columns with marker 535, which breaks the numeric order of the markers.
    const std::vector<StampRow> table = {
        {5, 5, {500}, 0},      {4, 4, {501}, 4},      {5, 5, {502, 503}, 9}, {5, 5, {504}, 3},
        {5, 5, {505}, 3},      {5, 7, {506, 507}, 5}, {7, 5, {508}, 5},      {5, 5, {509}, 6},
        {5, 5, {510}, 6},      {5, 6, {535}, 8},      {6, 5, {536}, 8},      {5, 5, {511}, 4},
        {7, 7, {512, 513}, 9}, {5, 5, {517}, 5},      {5, 5, {518}, 5},      {5, 5, {519}, 5},
        {6, 6, {520}, 7},      {6, 6, {521}, 7},      {6, 6, {522}, 7},      {7, 7, {523}, 13},
        {7, 7, {524}, 13},     {7, 7, {525}, 13},     {7, 7, {526}, 13},     {7, 7, {527, 528}, 9},
        {7, 7, {529, 530}, 9}, {5, 7, {531, 532}, 7}, {5, 7, {533, 534}, 7},
    };
    const std::vector<Grid>& stamps = static_stamps();
    ASSERT_EQ(stamps.size(), static_stamp_count);
    // Both sizes are asserted, so the loop index stays valid in the stamps vector and in the
    // table.
    ASSERT_EQ(table.size(), static_stamp_count);
    for (std::size_t s = 0; s < stamps.size(); ++s) {
        SCOPED_TRACE("stamp " + std::to_string(s));
        const Grid& stamp = stamps[s];
        EXPECT_EQ(stamp.rows(), table[s].rows);
        EXPECT_EQ(stamp.cols(), table[s].cols);
        std::vector<std::int32_t> markers;
        for (auto [value, n] : marker_counts(stamp))
            markers.push_back(value);
        EXPECT_EQ(markers, table[s].markers);
        EXPECT_EQ(wall_count(stamp), table[s].walls);
        for (std::int32_t v : stamp)
            EXPECT_GE(v, 0);
        // Stamping may not leave an open pocket of its own making.
        EXPECT_TRUE(open_cells_connected(stamp));
        // Stamps 1 and 2 are exempt from the open-ring rule; stamp 1, drawn below, has markers on
        // its whole edge.
        if (s != 1 && s != 2) {
            // The open outer ring: zeros only, no markers.
            EXPECT_TRUE(ring_is_open(stamp));
            // ring_is_open admits markers, so these loops also require the exact value 0 on all
            // four edges.
            for (std::size_t x = 0; x < stamp.cols(); ++x) {
                EXPECT_EQ(stamp.at(x, 0), 0);
                EXPECT_EQ(stamp.at(x, stamp.rows() - 1), 0);
            }
            for (std::size_t y = 0; y < stamp.rows(); ++y) {
                EXPECT_EQ(stamp.at(0, y), 0);
                EXPECT_EQ(stamp.at(stamp.cols() - 1, y), 0);
            }
        }
    }
}

TEST(StaticStamps, TheThreeDrawnExamplesAreExact) {
    // Stamp 0 is a 3 by 3 block of marker 500 inside an open ring. Since the loop above requires
    // that ring to be 0, '.' must map to 0 here.
    EXPECT_EQ(static_stamps()[0],
              grid_from_rows({".....", ".aaa.", ".aaa.", ".aaa.", "....."}, {{'a', 500}}));
    // Stamp 1 has marker 501 all around its edge and four walls in the middle, matching table
    // entry {4, 4, {501}, 4}.
    EXPECT_EQ(static_stamps()[1], grid_from_rows({"aaaa", "a##a", "a##a", "aaaa"}, {{'a', 501}}));
    // Stamp 23 splits two marker blocks with walls: three on row 1, one on each of rows 2 to 4 and
    // three on row 5, 9 in all, matching table entry 23.
    EXPECT_EQ(static_stamps()[23], grid_from_rows({".......", ".###...", ".aa#bb.", ".aa#bb.",
                                                   ".aa#bb.", "...###.", "......."},
                                                  {{'a', 527}, {'b', 528}}));
}

} // namespace
} // namespace zandrel

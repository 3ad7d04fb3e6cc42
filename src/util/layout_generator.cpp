#include "util/layout_generator.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <orvane/scene_components.hpp>
#include <orvane/scene_control.hpp>
#include <orvane_core/panic.hpp>

#include "components.hpp"
#include "objects/fruit.hpp"
#include "objects/tilemap.hpp"

namespace zandrel {

namespace {

constexpr std::int32_t raspberry = fruit_kind::raspberry;
constexpr std::int32_t blueberry = fruit_kind::blueberry;

constexpr int stamp_attempts = 100;
constexpr int min_changed_cells = 7;
constexpr std::size_t max_stamp_cols = 19;
constexpr std::size_t max_stamp_rows = 10;
constexpr int base_pick_draws = 1000;
constexpr int placement_attempts = 100;
constexpr int group_strategy_attempts = 50;
constexpr int group_picks = 8;
constexpr int scatter_tries = 100;
// Fruit never goes on this cell.
constexpr std::size_t no_fruit_x = 10;
constexpr std::size_t no_fruit_y = 1;

void copy_into(Grid& to, const Grid& from) {
    if (!to.same_size(from)) ORVANE_PANIC("Tilemap dimensions do not match!");
    to = from;
}

std::int32_t bag_draw(GameState& state) {
    return state.fruit_bag[state.gen_rng.index(0, state.fruit_bag.size())];
}

// Step 1: while the last variation of a cycle is made (or for the first
// layout), the next base layout is chosen: the pool in order first, then
// random picks that avoid repeating the last one.
void pick_base_layout(GameState& state) {
    std::uint64_t index = state.base_layouts_used;
    if (state.base_layouts_used >= state.base_pool.size()) {
        index = state.gen_rng.index(0, state.base_pool.size());
        for (int draws = 1; index == state.last_base_index && draws < base_pick_draws; ++draws) {
            index = state.gen_rng.index(0, state.base_pool.size());
        }
    }
    state.last_base_index = index;
    state.base_grid = *state.base_pool[index];
}

int changed_wall_cells(const Grid& a, const Grid& b) {
    int changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        changed += (a.data()[i] == cell_wall) != (b.data()[i] == cell_wall);
    }
    return changed;
}

bool walls_a_fruit_cell(const Grid& work, const Grid& fruit_cells) {
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (work.data()[i] == cell_wall && fruit_cells.data()[i] > 0) return true;
    }
    return false;
}

// Step 2, variation: up to 100 attempts to stamp 0 to max_stamps stamps onto
// the field such that enough (but not too many) wall cells change, every open
// cell stays reachable, and no wall lands where a fruit just stood.
void vary_field(GameState& state, Grid& grid) {
    const Grid old = grid;
    Grid work;
    for (int attempt = 0; attempt < stamp_attempts; ++attempt) {
        work = old;
        const std::int32_t stamps = state.gen_rng.int32(0, state.max_stamps + 1);
        for (std::int32_t i = 0; i < stamps; ++i) {
            const Grid& stamp = state.stamp_pool[state.gen_rng.index(0, state.stamp_pool.size())];
            if (stamp.cols() > max_stamp_cols || stamp.rows() > max_stamp_rows) continue;
            // Stamps stay off the outer ring.
            const std::uint64_t x = state.gen_rng.index(1, work.cols() - stamp.cols());
            const std::uint64_t y = state.gen_rng.index(1, work.rows() - stamp.rows());
            for (std::size_t row = 0; row < stamp.rows(); ++row) {
                for (std::size_t col = 0; col < stamp.cols(); ++col) {
                    work.at(x + col, y + row) = stamp.at(col, row);
                }
            }
        }
        const int changed = changed_wall_cells(work, old);
        if (changed >= min_changed_cells && changed <= state.max_changed_cells &&
            !walls_a_fruit_cell(work, state.fruit_cells) && open_cells_connected(work)) {
            copy_into(grid, work);
            return;
        }
    }
}

// Step 5: the layout's three kinds, with raspberry and blueberry paired half
// of the time.
void choose_kinds(GameState& state) {
    for (std::int32_t& kind : state.round_kinds)
        kind = bag_draw(state);
    if (state.round_kinds[0] == raspberry) {
        if (state.gen_rng.int32(0, 100) <= 49) state.round_kinds[1] = blueberry;
    } else if (state.round_kinds[0] == blueberry) {
        if (state.gen_rng.int32(0, 100) <= 49) state.round_kinds[1] = raspberry;
    }
}

void choose_pattern(GameState& state) {
    static constexpr std::array<FruitPattern, 9> patterns = {
        FruitPattern::DrawnPair,  FruitPattern::DrawnTriple,  FruitPattern::ByColumn,
        FruitPattern::ColumnPair, FruitPattern::ColumnTriple, FruitPattern::ByRow,
        FruitPattern::RowPair,    FruitPattern::RowPair,      FruitPattern::FromBag,
    };
    state.pattern = patterns[static_cast<std::size_t>(state.gen_rng.int32(0, 9))];
}

// The marked cells of the field by marker value, in ascending value order;
// each group's cells in row-major order.
struct Groups {
    std::vector<std::pair<std::int32_t, std::uint32_t>> cells; // (value, cell index)
    std::vector<std::size_t> starts;                           // first entry of each group

    explicit Groups(const Grid& grid) {
        for (std::size_t i = 0; i < grid.size(); ++i) {
            if (grid.data()[i] >= marker_min) {
                cells.emplace_back(grid.data()[i], static_cast<std::uint32_t>(i));
            }
        }
        std::stable_sort(cells.begin(), cells.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i == 0 || cells[i].first != cells[i - 1].first) starts.push_back(i);
        }
        starts.push_back(cells.size());
    }
    std::size_t count() const { return starts.size() - 1; }
};

// Group strategy: fill up to 8 whole marker groups, until the target count is
// reached.
int place_by_groups(GameState& state, const Grid& grid, const Groups& groups, int placed) {
    const std::int32_t target = 10 + state.gen_rng.int32(0, 10);
    for (int pick = 0; pick < group_picks; ++pick) {
        const std::uint64_t g = state.gen_rng.index(0, groups.count());
        const std::int32_t bag_kind = bag_draw(state);
        const std::int32_t whole_group = state.gen_rng.int32(0, 100);
        for (std::size_t i = groups.starts[g]; i < groups.starts[g + 1]; ++i) {
            const std::size_t x = groups.cells[i].second % grid.cols();
            const std::size_t y = groups.cells[i].second / grid.cols();
            const std::int32_t kind =
                whole_group >= 10 ? fruit_kind_for_cell(state, x, y) : bag_kind;
            placed += try_place_fruit(state, grid, x, y, kind);
        }
        if (placed >= target) break;
    }
    return placed;
}

// Scatter strategy: random inner cells until 8 to 14 fruit are placed.
int place_scattered(GameState& state, const Grid& grid, int placed) {
    const std::int32_t target = state.gen_rng.int32(0, 7) | 8;
    for (int t = 0; t < scatter_tries; ++t) {
        const std::uint64_t x = state.gen_rng.index(1, 20);
        const std::uint64_t y = state.gen_rng.index(1, 11);
        const std::int32_t kind = fruit_kind_for_cell(state, x, y);
        placed += try_place_fruit(state, grid, x, y, kind);
        if (placed >= target) break;
    }
    return placed;
}

void place_fruit(GameState& state, const Grid& grid) {
    int placed = 0;
    std::optional<Groups> groups; // collected on the first group attempt
    for (int attempt = 0; attempt < placement_attempts && placed == 0; ++attempt) {
        state.gen_rng.int32(0, 100); // drawn and discarded
        if (attempt < group_strategy_attempts) {
            if (!groups) groups.emplace(grid);
            placed = place_by_groups(state, grid, *groups, placed);
        } else {
            placed = place_scattered(state, grid, placed);
        }
    }
}

// --- Reachability: a span fill with an explicit stack. ---

struct Span {
    std::int64_t x1, x2, y, dy;
};

class SpanFill {
public:
    explicit SpanFill(const Grid& grid)
        : cols_(static_cast<std::int64_t>(grid.cols())),
          rows_(static_cast<std::int64_t>(grid.rows())), cells_(grid.begin(), grid.end()) {}

    // Fills the area 4-connected to (x, y), writing 1 into each reached cell.
    void fill(std::int64_t x, std::int64_t y) {
        if (!inside(x, y)) return;
        stack_.push_back({x, x, y, 1});
        stack_.push_back({x, x, y - 1, -1});
        while (!stack_.empty()) {
            const Span span = stack_.back();
            stack_.pop_back();
            fill_span(span);
        }
    }

    bool everything_filled() const {
        return std::all_of(cells_.begin(), cells_.end(), [](std::int32_t v) { return v == 1; });
    }

private:
    bool inside(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < cols_ && y < rows_ && cells_[y * cols_ + x] != 1;
    }
    void set(std::int64_t x, std::int64_t y) { cells_[y * cols_ + x] = 1; }

    // Fills the open runs of one row that start within [x1, x2], the first
    // one extended to the left and the last one to the right as far as open
    // cells go, and pushes the runs of the rows above and below that the
    // filled cells touch: in the direction of travel under the whole run, in
    // the opposite direction only under the parts beyond the parent span.
    void fill_span(Span span) {
        std::int64_t x1 = span.x1;
        const std::int64_t y = span.y;
        const std::int64_t dy = span.dy;
        std::int64_t x = x1;
        if (inside(x, y)) {
            while (inside(x - 1, y)) {
                set(x - 1, y);
                --x;
            }
            if (x < x1) stack_.push_back({x, x1 - 1, y - dy, -dy});
        }
        while (x1 <= span.x2) {
            while (inside(x1, y)) {
                set(x1, y);
                ++x1;
            }
            if (x1 > x) stack_.push_back({x, x1 - 1, y + dy, dy});
            if (x1 - 1 > span.x2) stack_.push_back({span.x2 + 1, x1 - 1, y - dy, -dy});
            ++x1;
            while (x1 < span.x2 && !inside(x1, y))
                ++x1;
            x = x1;
        }
    }

    std::int64_t cols_, rows_;
    std::vector<std::int32_t> cells_;
    std::vector<Span> stack_;
};

} // namespace

bool open_cells_connected(const Grid& grid) {
    const auto first_open =
        std::find_if(grid.begin(), grid.end(), [](std::int32_t v) { return v != cell_wall; });
    if (first_open == grid.end()) return true;
    const auto i = static_cast<std::int64_t>(first_open - grid.begin());
    const auto cols = static_cast<std::int64_t>(grid.cols());
    SpanFill fill(grid);
    fill.fill(i % cols, i / cols);
    return fill.everything_filled();
}

void compute_corners(const Grid& grid, Grid& corners) {
    auto wall = [&](std::size_t x, std::size_t y) { return grid.at(x, y) == cell_wall; };
    for (std::size_t y = 0; y + 1 < grid.rows(); ++y) {
        for (std::size_t x = 0; x + 1 < grid.cols(); ++x) {
            corners.at(x, y) = (wall(x + 1, y) ? corner_bit::right : 0) |
                               (wall(x + 1, y + 1) ? corner_bit::bottom_right : 0) |
                               (wall(x, y + 1) ? corner_bit::bottom : 0) |
                               (wall(x, y) ? corner_bit::top_left : 0);
        }
    }
}

std::int32_t fruit_kind_for_cell(GameState& state, std::size_t x, std::size_t y) {
    const auto& k = state.round_kinds;
    switch (state.pattern) {
    case FruitPattern::FromBag: return bag_draw(state);
    case FruitPattern::DrawnPair: return k[state.gen_rng.index(0, 2)];
    case FruitPattern::DrawnTriple: return k[state.gen_rng.index(0, 3)];
    case FruitPattern::ByColumn: return static_cast<std::int32_t>(x % 8);
    case FruitPattern::ColumnPair: return k[x % 2];
    case FruitPattern::ColumnTriple: return k[x % 3];
    case FruitPattern::ByRow: return static_cast<std::int32_t>(y % 8);
    case FruitPattern::RowPair: return k[y % 2];
    }
    ORVANE_PANIC("Bad fruit pattern {}", static_cast<int>(state.pattern));
}

int try_place_fruit(GameState& state, const Grid& grid, std::size_t x, std::size_t y,
                    std::int32_t kind) {
    if (grid.at(x, y) == cell_wall || state.base_grid.at(x, y) == cell_wall ||
        state.previous_fruit_cells.at(x, y) > 0 || (x == no_fruit_x && y == no_fruit_y)) {
        return 0;
    }
    state.fruit_cells.at(x, y) = kind + 1;
    return 1;
}

void make_next_layout(GameState& state, Grid& grid, Grid& corners) {
    if (state.base_layouts_used == 0 || state.variation_rounds_left == 1) pick_base_layout(state);

    RoundPhase next_phase;
    if (state.variation_rounds_left == 0) {
        copy_into(grid, state.base_grid);
        state.variation_rounds_left =
            state.gen_rng.int32(state.variation_rounds_min, state.variation_rounds_max + 1);
        ++state.base_layouts_used;
        next_phase = RoundPhase::NewBaseLayout;
    } else {
        vary_field(state, grid);
        --state.variation_rounds_left;
        next_phase = RoundPhase::SpawningFruit;
    }

    std::swap(state.previous_fruit_cells, state.fruit_cells);
    state.fruit_cells.fill(0);

    choose_kinds(state);
    choose_pattern(state);
    place_fruit(state, grid);

    // The queue is taken from its end, so it is built in reverse: the fruit
    // appear row by row from the top left.
    const Grid& cells = state.fruit_cells;
    for (std::size_t y = 0; y < cells.rows(); ++y) {
        for (std::size_t x = 0; x < cells.cols(); ++x) {
            if (cells.at(x, y) > 0) state.spawn_queue.push_back({x, y, cells.at(x, y)});
        }
    }
    std::reverse(state.spawn_queue.begin(), state.spawn_queue.end());

    compute_corners(grid, corners);

    state.phase = next_phase;
    state.phase_counter = 0;
    ++state.layouts_generated;
}

void generate_layout(GameState& state, objects::tilemap::Tilemap& tilemap,
                     orvane::SceneComponents& components, orvane::SceneControl& control) {
    make_next_layout(state, tilemap.grid, tilemap.corners);
    // The fruit of the layout before leave at the next flush.
    auto fruit = components.store_mut<objects::fruit::Fruit>();
    for (auto element : fruit->elements_mut())
        control.remove_entity(element.owner);
}

} // namespace zandrel

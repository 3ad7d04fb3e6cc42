/*
 * Drives the fruit scoring rules through score_eat with one Chain that carries state between
 * calls, so each eat's points, sound and combo depend on the eats before it. Each Sequence lists
 * its eats in order, with the expected points and sound, the fruit's age and the fruit count
 * passed along. The parameterised Scoring test runs a fresh Chain through each list and also
 * checks that the returned combo equals the chain's own. Separate tests cover the kind a chain
 * keeps, the bonus flags, the combo voice curve, and the floor and ceiling of add_score.
 */
#include "components.hpp"
#include "objects/eating.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zandrel;
using namespace zandrel::objects::eating;
namespace fk = zandrel::fruit_kind;

// By default an eat has the normal sound, age 0 and a fruit count of 5, so the grape bonus tied to
// a count of 1 does not apply.
struct Eat {
    std::uint8_t kind;
    std::int32_t points;
    EatSound sound = EatSound::Normal;
    std::int32_t age = 0;
    std::uint64_t fruit_count = 5;
};

struct Sequence {
    std::string name;
    std::vector<Eat> eats;
};

// Test listings show the sequence's name rather than its bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

const std::vector<Sequence> sequences = {
    {"blueberry chain",
     {{fk::blueberry, 2},
      {fk::blueberry, 8},
      {fk::blueberry, 12},
      {fk::blueberry, 20},
      {fk::blueberry, 28}}},
    {"grape chain of 2 eaten last", {{fk::grapes, 10}, {fk::grapes, 230, EatSound::Normal, 0, 1}}},
    {"a lone grape eaten last has no bonus", {{fk::grapes, 10, EatSound::Normal, 0, 1}}},
    {"grapes with 2 fruit left have no bonus",
     {{fk::grapes, 10}, {fk::grapes, 20, EatSound::Normal, 0, 2}}},
    {"three pears then an apple",
     {{fk::pear, 5}, {fk::pear, 10}, {fk::pear, 15}, {fk::apple, 210, EatSound::Bonus}}},
    {"four pears give no bonus",
     {{fk::pear, 5}, {fk::pear, 10}, {fk::pear, 15}, {fk::pear, 20}, {fk::apple, 10}}},
    {"two pears then an apple", {{fk::pear, 5}, {fk::pear, 10}, {fk::apple, 10}}},
    {"three pears then a cherry",
     {{fk::pear, 5}, {fk::pear, 10}, {fk::pear, 15}, {fk::cherry, 220, EatSound::Bonus}}},
    {"three pears then an unripe banana",
     {{fk::pear, 5}, {fk::pear, 10}, {fk::pear, 15}, {fk::banana, 200, EatSound::Penalty, 10}}},
    {"lemons",
     {{fk::lemon, 25},
      {fk::lemon, 50},
      {fk::lemon, 100},
      {fk::lemon, 200},
      {fk::lemon, -10, EatSound::Penalty},
      {fk::lemon, -20, EatSound::Penalty}}},
    {"cherries",
     {{fk::cherry, 0, EatSound::OddCherry},
      {fk::cherry, 40},
      {fk::cherry, 0, EatSound::OddCherry},
      {fk::cherry, 80}}},
    {"bananas by age",
     {{fk::banana, 0, EatSound::Penalty, 119},
      {fk::banana, 30, EatSound::Normal, 120},
      {fk::banana, 45, EatSound::Normal, 359},
      {fk::banana, 0, EatSound::Penalty, 360}}},
    {"raspberry and blueberry chain",
     {{fk::raspberry, 5}, {fk::blueberry, 8}, {fk::raspberry, 15}}},
    {"blueberry then raspberry chain",
     {{fk::blueberry, 2}, {fk::raspberry, 10}, {fk::blueberry, 12}}},
    {"another kind restarts", {{fk::apple, 10}, {fk::apple, 20}, {fk::raspberry, 5}}},
};

class Scoring : public ::testing::TestWithParam<Sequence> {};

TEST_P(Scoring, PointsAndSoundsFollowTheChain) {
    Chain chain;
    int index = 0;
    for (const Eat& e : GetParam().eats) {
        SCOPED_TRACE(index++);
        // The Chain is passed by reference and updated on each call, which is what links one eat's
        // score to the next.
        const EatScore s = score_eat(chain, e.kind, e.age, e.fruit_count);
        EXPECT_EQ(s.points, e.points);
        EXPECT_EQ(s.sound, e.sound);
        EXPECT_EQ(s.combo, chain.combo);
    }
}

// Test names come from the sequence names, with every character that is not a letter or digit
// turned into an underscore.
INSTANTIATE_TEST_SUITE_P(Table, Scoring, ::testing::ValuesIn(sequences), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(Scoring, ChainStateAndBonusFlags) {
    Chain chain;
    score_eat(chain, fk::blueberry, 0, 5);
    score_eat(chain, fk::raspberry, 0, 5);
    EXPECT_EQ(chain.combo, 2);
    EXPECT_EQ(chain.last_eaten_kind, fk::blueberry); // the chain keeps its first kind

    Chain pears;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(score_eat(pears, fk::pear, 0, 5).pear_bonus);
    // The fourth eat, an apple after three pears, sets pear_bonus and starts a new chain holding
    // just the apple.
    const EatScore apple = score_eat(pears, fk::apple, 0, 5);
    EXPECT_TRUE(apple.pear_bonus);
    EXPECT_EQ(apple.combo, 1);
    EXPECT_EQ(pears.last_eaten_kind, fk::apple);

    Chain grapes;
    score_eat(grapes, fk::grapes, 0, 5);
    // A second grape with a fruit count of 1 sets grape_bonus, matching the 230 points in the
    // table.
    EXPECT_TRUE(score_eat(grapes, fk::grapes, 0, 1).grape_bonus);
}

TEST(Scoring, ComboVoiceGainAndPitch) {
    struct Case {
        std::int32_t combo;
        float gain, pitch;
    };
    // Gain starts at 0 for combo 2 and rises by 0.05 per step, reaching 0.7 at 16. Pitch rises
    // with the combo and is the same at 27 and at 40.
    const Case cases[] = {{2, 0.0f, 1.0577790f},
                          {3, 0.05f, 1.1155579f},
                          {16, 0.7f, 1.8666842f},
                          {27, 0.7f, 2.5022527f},
                          {40, 0.7f, 2.5022527f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        const ComboVoice v = combo_voice(c.combo);
        EXPECT_NEAR(v.gain, c.gain, 1e-6f);
        EXPECT_NEAR(v.pitch, c.pitch, 1e-6f);
    }
}

TEST(Scoring, ScoresNeverGoBelowZero) {
    // Negative points stop at zero, and a sum past the int32 maximum is held at 2147483647 instead
    // of wrapping.
    EXPECT_EQ(add_score(5, -10), 0);
    EXPECT_EQ(add_score(30, -10), 20);
    EXPECT_EQ(add_score(0, 230), 230);
    EXPECT_EQ(add_score(2147483600, 1000), 2147483647);
}

} // namespace

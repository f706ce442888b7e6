// The query's three result shapes, for every kind of input a chooser (or a bad caller) can give.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "PairingQuery.h"
#include "TextFacts.h"

namespace {

enum class Shape {
    Reading,      // the partner's four rows, two empty rows, the site line
    TrailerOnly,  // two empty rows and the site line
    Coverage,     // the notice and the site line
};

struct QueryCase {
    const char* name;
    SignIndex first;
    SignIndex second;
    Shape shape;
};

const QueryCase Cases[] = {
    {"Aquarius with Aquarius", 0, 0, Shape::Reading},
    {"Aquarius with Leo", 0, 6, Shape::Reading},
    {"Aquarius with Capricorn", 0, 11, Shape::Reading},
    {"Aquarius with nothing chosen", 0, -1, Shape::TrailerOnly},
    {"Aquarius with one past the end", 0, 12, Shape::TrailerOnly},
    {"Aquarius with INT_MIN", 0, INT_MIN, Shape::TrailerOnly},
    {"Aquarius with INT_MAX", 0, INT_MAX, Shape::TrailerOnly},
    {"nothing chosen on either side", -1, -1, Shape::Coverage},
    {"nothing chosen, partner Gemini", -1, 4, Shape::Coverage},
    {"Cancer with Aquarius", 5, 0, Shape::Coverage},
    {"Capricorn with Capricorn", 11, 11, Shape::Coverage},
    {"Pisces with nothing chosen", 1, -1, Shape::Coverage},
    {"one past the end", 12, 0, Shape::Coverage},
    {"INT_MIN with Aquarius", INT_MIN, 0, Shape::Coverage},
    {"INT_MAX with INT_MIN", INT_MAX, INT_MIN, Shape::Coverage},
};

// Checks `result` against the shape; a reading is known by the partner's verdict and the words it must name.
void ExpectShape(const ResultLines& result, Shape shape, SignIndex partner, const std::string& where) {
    const std::vector<std::string> rows(result.begin(), result.end());
    const std::string site = SiteLineText();
    switch (shape) {
        case Shape::Coverage:
            EXPECT_EQ(rows, (std::vector<std::string>{std::string(CoverageNoticeText), site})) << where;
            return;
        case Shape::TrailerOnly:
            EXPECT_EQ(rows, (std::vector<std::string>{"", "", site})) << where;
            return;
        case Shape::Reading:
            break;
    }
    ASSERT_EQ(rows.size(), 7u) << where;
    const SignFacts& facts = Signs[static_cast<std::size_t>(partner)];
    EXPECT_EQ(rows[0], facts.verdict) << where << ": not the verdict for " << facts.english;
    const std::string reading = rows[0] + rows[1] + rows[2] + rows[3];
    for (std::size_t row = 1; row < 4; ++row) EXPECT_FALSE(rows[row].empty()) << where << ", row " << row + 1;
    for (std::string_view word : facts.mustName)
        EXPECT_TRUE(reading.find(word) != std::string::npos) << where << ": no " << word << " in the reading";
    EXPECT_EQ(rows[4], "") << where;
    EXPECT_EQ(rows[5], "") << where;
    EXPECT_EQ(rows[6], site) << where;
}

}  // namespace

TEST(ComposePairing, GivesTheExpectedRowsForEveryKindOfChoice) {
    for (const QueryCase& c : Cases) {
        ExpectShape(
            ComposePairing(c.first, c.second), c.shape, c.second,
            std::string(c.name) + " (" + std::to_string(c.first) + ", " + std::to_string(c.second) + ")");
    }
}

TEST(ComposePairing, AnAquariusUserGetsTheReadingOfEachPartner) {
    for (SignIndex partner = 0; partner < 12; ++partner)
        ExpectShape(ComposePairing(AquariusIndex, partner), Shape::Reading, partner,
                    "Aquarius with " + std::string(Signs[static_cast<std::size_t>(partner)].english));
}

TEST(ComposePairing, OtherUsersGetTheNoticeWhateverThePartner) {
    for (SignIndex first = 1; first < 12; ++first)
        for (SignIndex second = -1; second <= 12; ++second)
            ExpectShape(ComposePairing(first, second), Shape::Coverage, second,
                        std::to_string(first) + ", " + std::to_string(second));
}

TEST(ComposePairing, KeepsNoStateBetweenCalls) {
    for (const QueryCase& c : Cases) {
        const ResultLines once = ComposePairing(c.first, c.second);
        // One call that yields a reading and one that yields the notice, so leftovers of either
        // kind would show.
        ComposePairing(0, 3);
        ComposePairing(7, 7);
        EXPECT_EQ(ComposePairing(c.first, c.second), once) << c.name;
    }
}

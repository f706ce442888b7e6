// The query's three result shapes, for every kind of input a chooser (or a bad caller) can give.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "PairingQuery.h"
#include "PairingTexts.h"

namespace {

// Compares ComposePairing's rows with the texts in PairingReadings, CoverageNotice and SiteLine,
// first through a table of index pairs, then through loops over the sign indexes. The expected
// rows are built here, a partner's four lines followed by two blanks and the site line, so a row
// missing or out of order fails. The partner indexes PairingReadings unchecked and has to lie in
// 0..11.
std::vector<std::string_view> ReadingThenTrailer(SignIndex partner) {
    const Reading& r = PairingReadings[static_cast<std::size_t>(partner)];
    return {r[0], r[1], r[2], r[3], "", "", SiteLine};
}

// Has to stay above Cases, whose initialiser copies it: within one file, globals are initialised
// in order of definition.
const std::vector<std::string_view> Coverage = {CoverageNotice, SiteLine};
const std::vector<std::string_view> TrailerOnly = {"", "", SiteLine};

struct QueryCase {
    const char* name;
    SignIndex first;
    SignIndex second;
    std::vector<std::string_view> expected;
};

// The first index decides before the second is looked at: 12 with 0 gives the notice, while 0 with
// 12 gives the trailer without a reading.
const QueryCase Cases[] = {
    {"Aquarius with Aquarius", 0, 0, ReadingThenTrailer(0)},
    {"Aquarius with Leo", 0, 6, ReadingThenTrailer(6)},
    {"Aquarius with Capricorn", 0, 11, ReadingThenTrailer(11)},
    {"Aquarius with nothing chosen", 0, -1, TrailerOnly},
    {"Aquarius with one past the end", 0, 12, TrailerOnly},
    {"Aquarius with INT_MIN", 0, INT_MIN, TrailerOnly},
    {"Aquarius with INT_MAX", 0, INT_MAX, TrailerOnly},
    {"nothing chosen on either side", -1, -1, Coverage},
    {"nothing chosen, partner Gemini", -1, 4, Coverage},
    {"Cancer with Aquarius", 5, 0, Coverage},
    {"Capricorn with Capricorn", 11, 11, Coverage},
    {"Pisces with nothing chosen", 1, -1, Coverage},
    {"one past the end", 12, 0, Coverage},
    {"INT_MIN with Aquarius", INT_MIN, 0, Coverage},
    {"INT_MAX with INT_MIN", INT_MAX, INT_MIN, Coverage},
};

}  // namespace

TEST(ComposePairing, GivesTheExpectedRowsForEveryKindOfChoice) {
    for (const QueryCase& c : Cases) {
        const ResultLines result = ComposePairing(c.first, c.second);
        const std::vector<std::string_view> rows(result.begin(), result.end());
        EXPECT_EQ(rows, c.expected) << c.name << " (" << c.first << ", " << c.second << ")";
    }
}

TEST(ComposePairing, AnAquariusUserGetsTheReadingOfEachPartner) {
    for (SignIndex partner = 0; partner < 12; ++partner) {
        const ResultLines result = ComposePairing(AquariusIndex, partner);
        const std::vector<std::string_view> rows(result.begin(), result.end());
        EXPECT_EQ(rows, ReadingThenTrailer(partner)) << "partner " << partner;
    }
}

TEST(ComposePairing, OtherUsersGetTheNoticeWhateverThePartner) {
    // The partner runs one step past both ends, -1 to 12, so 11 signs times 14 partners are
    // compared.
    for (SignIndex first = 1; first < 12; ++first)
        for (SignIndex second = -1; second <= 12; ++second)
            EXPECT_EQ(ComposePairing(first, second), ComposePairing(first, -1)) << first << ", " << second;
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

// Each reading belongs to its partner: it opens with the partner's verdict, names the partner's sign or the
// element the two share, and names no sign but Aquarius and the partner.
#include <gtest/gtest.h>

#include "PairingTexts.h"
#include "TextFacts.h"

namespace {

bool Names(const Reading& reading, std::string_view word) {
    for (std::string_view line : reading)
        if (line.find(word) != std::string_view::npos) return true;
    return false;
}

// The first of the sign's names that `line` holds, or an empty text.
std::string_view SignNamedIn(std::string_view line, const SignFacts& sign) {
    for (std::string_view name : sign.names)
        if (line.find(name) != std::string_view::npos) return name;
    return {};
}

}  // namespace

TEST(PairingReadings, EachOpensWithItsPartnersVerdict) {
    ASSERT_EQ(PairingReadings.size(), Signs.size()) << "one reading for each of the twelve partners";
    for (std::size_t partner = 0; partner < Signs.size(); ++partner)
        EXPECT_EQ(PairingReadings[partner][0], Signs[partner].verdict)
            << "the reading for " << Signs[partner].english << " opens with another verdict";
}

// A reading left out or given twice shows as a verdict found in no reading or in two.
TEST(PairingReadings, EachVerdictOpensExactlyOneReading) {
    for (const SignFacts& sign : Signs) {
        int readings = 0;
        for (const Reading& reading : PairingReadings) readings += reading[0] == sign.verdict;
        EXPECT_EQ(readings, 1) << "the verdict for " << sign.english << " opens " << readings << " readings";
    }
}

TEST(PairingReadings, EachNamesThePartnersSignOrTheirElement) {
    for (std::size_t partner = 0; partner < Signs.size(); ++partner)
        for (std::string_view word : Signs[partner].mustName)
            EXPECT_TRUE(Names(PairingReadings[partner], word))
                << "the reading for " << Signs[partner].english << " does not name " << word;
}

TEST(PairingReadings, NoneNamesASignButAquariusAndThePartner) {
    for (std::size_t partner = 0; partner < Signs.size(); ++partner) {
        for (std::size_t line = 0; line < ReadingLineCount; ++line) {
            for (std::size_t other = 0; other < Signs.size(); ++other) {
                if (SignIndex(other) == AquariusIndex || other == partner) continue;
                const std::string_view name = SignNamedIn(PairingReadings[partner][line], Signs[other]);
                EXPECT_TRUE(name.empty())
                    << "the reading for " << Signs[partner].english << ", line " << line + 1 << ", names "
                    << name << " (" << Signs[other].english << ")";
            }
        }
    }
}

// What every text of the result list must look like: shape, length in characters, punctuation.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "PairingTexts.h"
#include "SiteSettings.h"
#include "TextFacts.h"
#include "Utf8.h"

namespace {

// Full-width punctuation a passage may use; everything else must be a Chinese character.
const std::u32string FullWidthPunctuation = U"，。！？；：、（）";

bool IsHan(char32_t c) {
    return c >= 0x4E00 && c <= 0x9FFF;
}

// Checks that `line` is well-formed UTF-8 made only of Chinese characters and full-width punctuation,
// and returns its length in characters.
std::size_t CheckChineseLine(std::string_view line, const std::string& where) {
    const auto decoded = DecodeUtf8(line);
    EXPECT_TRUE(decoded.has_value()) << where << ": not UTF-8";
    if (!decoded) return 0;
    for (char32_t c : *decoded) {
        EXPECT_TRUE(IsHan(c) || FullWidthPunctuation.find(c) != std::u32string::npos)
            << where << ": unexpected character U+" << std::hex << static_cast<unsigned>(c);
    }
    return decoded->size();
}

// The last character of `line`, or 0 when it is empty or not UTF-8.
char32_t LastCharacter(std::string_view line) {
    const auto decoded = DecodeUtf8(line);
    return decoded && !decoded->empty() ? decoded->back() : 0;
}

}  // namespace

TEST(PairingTexts, WelcomeLinesAreTheFourGreetingRows) {
    EXPECT_EQ(WelcomeLines, WelcomeRows);
}

TEST(PairingTexts, EveryReadingIsFourLinesOfTheRightLengthAndPunctuation) {
    // Rows whose passage stops mid-sentence, keyed by partner SignIndex: Taurus, Cancer, Scorpio.
    const std::set<std::size_t> openEnded = {3, 5, 9};
    std::size_t linesInUsualRange = 0;
    std::set<std::string_view> seen;
    for (std::size_t row = 0; row < PairingReadings.size(); ++row) {
        const Reading& reading = PairingReadings[row];
        ASSERT_EQ(reading.size(), 4u);
        for (std::size_t line = 0; line < reading.size(); ++line) {
            const std::string where = "row " + std::to_string(row) + " line " + std::to_string(line + 1);
            const std::size_t length = CheckChineseLine(reading[line], where);
            EXPECT_GE(length, 9u) << where;
            EXPECT_LE(length, 40u) << where;
            linesInUsualRange += length >= 20 && length <= 35;
            EXPECT_TRUE(seen.insert(reading[line]).second) << where << ": repeats another line";
        }
        const char32_t end = LastCharacter(reading[3]);
        if (openEnded.count(row)) {
            EXPECT_EQ(end, U'，') << "row " << row << " should stop mid-sentence";
        } else {
            EXPECT_TRUE(end == U'。' || end == U'！') << "row " << row << " should close its sentence";
        }
    }
    EXPECT_GT(linesInUsualRange, 48u / 2) << "most lines should be 20 to 35 characters";
}

TEST(PairingTexts, CoverageNoticeIsOneShortSentence) {
    EXPECT_EQ(CoverageNotice, CoverageNoticeText);
    const std::size_t length = CheckChineseLine(CoverageNotice, "coverage notice");
    EXPECT_GT(length, 0u);
    EXPECT_LE(length, 40u);
    EXPECT_NE(CoverageNotice.find("水瓶座"), std::string_view::npos) << "should say which sign is covered";
}

TEST(PairingTexts, SiteLineIsLeadInThenNameThenHostInParentheses) {
    EXPECT_EQ(SiteLine, SiteLineText());
    EXPECT_FALSE(SiteName.empty());
    EXPECT_NE(SiteHost.find('.'), std::string_view::npos);
    // Apart from the host, the line is Chinese text with full-width punctuation.
    const std::string withoutHost = std::string(SiteLine).erase(SiteLine.find(SiteHost), SiteHost.size());
    CheckChineseLine(withoutHost, "site line");
}

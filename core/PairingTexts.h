// Every text the result list can show: the welcome, the Aquarius readings, the notice and the site line.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "SignCatalogue.h"

inline constexpr std::size_t WelcomeLineCount = 4;
inline constexpr std::size_t ReadingLineCount = 4;

// One reading: a short passage cut into four list rows; a row may stop mid-sentence.
using Reading = std::array<std::string_view, ReadingLineCount>;

// Shown when the window opens.
extern const std::array<std::string_view, WelcomeLineCount> WelcomeLines;

// The readings for an Aquarius user, keyed by the partner's SignIndex.
extern const std::array<Reading, SignCount> PairingReadings;

// Shown instead of a reading when the user's own sign is not Aquarius (or not chosen).
extern const std::string_view CoverageNotice;

// Closes every result: points the user to the maker's website.
extern const std::string_view SiteLine;

// The twelve sun signs as both sign choosers list them; a position in this list is a SignIndex.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// A sign named by its position in SignCatalogue, 0 (Aquarius) to 11 (Capricorn); -1 means nothing chosen.
using SignIndex = int;

inline constexpr std::size_t SignCount = 12;
inline constexpr SignIndex AquariusIndex = 0;

// Display texts in chooser order: name, two spaces, date range. The order is part of the data.
extern const std::array<std::string_view, SignCount> SignCatalogue;

// True for the indexes that have an entry in SignCatalogue.
constexpr bool IsSignIndex(SignIndex index) {
    return index >= 0 && index < static_cast<int>(SignCount);
}

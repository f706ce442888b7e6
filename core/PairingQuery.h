// Turns the two sign choices into the rows the result list shows.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "SignCatalogue.h"

// The rows of one result, top to bottom; an empty text is an empty row. Holds 2, 3 or 7 rows and
// never allocates: every text is a constant that lives as long as the program.
class ResultLines {
public:
    static constexpr std::size_t Capacity = 7;

    constexpr std::size_t size() const { return count_; }
    constexpr std::string_view operator[](std::size_t row) const { return lines_[row]; }
    constexpr const std::string_view* begin() const { return lines_.data(); }
    constexpr const std::string_view* end() const { return lines_.data() + count_; }
    constexpr void push_back(std::string_view line) { lines_[count_++] = line; }

    friend constexpr bool operator==(const ResultLines& a, const ResultLines& b) {
        if (a.count_ != b.count_) return false;
        for (std::size_t row = 0; row < a.count_; ++row)
            if (a.lines_[row] != b.lines_[row]) return false;
        return true;
    }

private:
    std::array<std::string_view, Capacity> lines_{};
    std::size_t count_ = 0;
};

// The result for the user's sign `first` and the partner's sign `second`. Defined for every pair of
// ints: a reading exists only when `first` is Aquarius; any other `first`, -1 included, gives the
// coverage notice; with Aquarius, a `second` outside 0..11 gives only the trailer.
ResultLines ComposePairing(SignIndex first, SignIndex second);

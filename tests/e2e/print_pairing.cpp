// Prints the rows the result list shows, one a line (UTF-8), so that the end-to-end and Windows tests
// compare the window with the core's own texts. No arguments: the welcome rows; two sign indexes: that
// pair's result.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "PairingQuery.h"
#include "PairingTexts.h"

namespace {

bool ParseSignIndex(std::string_view text, SignIndex& index) {
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, index);
    return error == std::errc{} && stop == end;
}

template <typename Lines>
void PrintLines(const Lines& lines) {
    for (std::string_view line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 1) {
        PrintLines(WelcomeLines);
        return 0;
    }
    SignIndex first = -1;
    SignIndex second = -1;
    if (argc != 3 || !ParseSignIndex(argv[1], first) || !ParseSignIndex(argv[2], second)) {
        std::fputs(
            "usage: print_pairing [YOUR_SIGN TA_SIGN]"
            "  (sign indexes 0..11, -1 for nothing chosen)\n",
            stderr);
        return 2;
    }
    PrintLines(ComposePairing(first, second));
    return 0;
}

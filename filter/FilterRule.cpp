#include "filter/FilterRule.h"

#include "filter/ByteScan.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace hashfix {

namespace {

constexpr std::array<bool, 256> MakeDelimiterTable() {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view(" ()-+=></*:\t,!")) table[c] = true;
    return table;
}

constexpr std::array<bool, 256> kDelimiters = MakeDelimiterTable();

}  // namespace

bool isDelimiter(unsigned char c) {
    return kDelimiters[c];
}

void filterLine(std::string_view piece, char* out, bool& fileChanged) {
    const std::size_t length = piece.size();
    if (length == 0) return;
    const char* in = piece.data();
    std::memcpy(out, in, length);

    // Only single quotes and '#' signs matter, so the piece is looked at in
    // blocks of 16 and only those two are visited one by one. Whether the
    // character before a '#' is a delimiter is what the running
    // previous-was-delimiter flag would hold there; a piece starts as if
    // behind a delimiter. Only the evenness of the quote count is kept.
    unsigned oddQuotes = 0;
    for (std::size_t base = 0; base < length; base += 16) {
        const auto [hashes, quotes] = detail::matchMasksAt(in, length, base, '#', '\'');
        if (hashes == 0) {
            oddQuotes ^= static_cast<unsigned>(detail::parity64(quotes));
            continue;
        }
        for (unsigned pending = hashes | quotes; pending != 0; pending &= pending - 1) {
            const int bit = std::countr_zero(pending);
            const std::size_t at = base + static_cast<std::size_t>(bit);
            if ((quotes >> bit) & 1U) {
                oddQuotes ^= 1U;
            } else if (at > 0 && !kDelimiters[static_cast<unsigned char>(in[at - 1])] && oddQuotes == 0) {
                out[at] = 'N';
                fileChanged = true;
            }
        }
    }
}

}  // namespace hashfix

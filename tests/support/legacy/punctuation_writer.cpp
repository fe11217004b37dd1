/*
 * Encodes text lines as a punctuation file by inverting the reader's own translation table for the
 * chosen dialect, so reading the result gives the same characters back.
 */
#include "tests/support/legacy/punctuation_writer.h"

#include <array>
#include <stdexcept>

#include "interchange/punctuation_file.h"

namespace legacytest {

std::vector<std::uint8_t> WritePunctuationFile(const std::vector<std::string>& lines, PunctuationDialect dialect) {
    const auto& table = dialect == PunctuationDialect::Dos ? DosPunctuationTable() : MacPunctuationTable();
    std::array<int, 256> inverse;
    inverse.fill(-1);
    // CR and LF are left out because they end lines. The downward count makes the lowest byte win
    // when several translate to the same character.
    for (int b = 255; b >= 0; --b)
        if (b != '\r' && b != '\n') inverse[table[static_cast<std::size_t>(b)]] = b;
    std::vector<std::uint8_t> out;
    for (const std::string& line : lines) {
        for (const char c : line) {
            // The cast keeps characters from 0x80 up from becoming negative indexes where char is
            // signed.
            const int b = inverse[static_cast<std::uint8_t>(c)];
            if (b < 0)
                throw std::invalid_argument("no byte of the dialect gives 0x" +
                                            std::to_string(static_cast<int>(static_cast<std::uint8_t>(c))));
            out.push_back(static_cast<std::uint8_t>(b));
        }
        out.push_back('\r');
        if (dialect == PunctuationDialect::Dos) out.push_back('\n');
    }
    return out;
}

}  // namespace legacytest

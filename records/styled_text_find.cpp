/*
 * Searches text byte by byte and works out caret scrolling. Positions are byte offsets, and
 * FindStyledText makes sure that a candidate fits into the text before MatchesAt reads it.
 */
#include "records/styled_text_find.h"

#include "framework/exchange.h"
#include "platform/core/charset.h"

CString UnescapeFindText(std::string_view text) {
    return UnescapeControlText(CString(text));
}

namespace {

bool MatchesAt(std::string_view text, std::string_view what, std::size_t at, bool matchCase) {
    for (std::size_t i = 0; i < what.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[at + i]);
        const auto b = static_cast<unsigned char>(what[i]);
        if (a == b) continue;
        if (matchCase || charset::ToUpper(a) != charset::ToUpper(b)) return false;
    }
    return true;
}

}  // namespace

long FindStyledText(std::string_view text, std::string_view what, long from, bool down, bool matchCase) {
    const long length = static_cast<long>(text.size());
    const long n = static_cast<long>(what.size());
    if (n == 0 || n > length) return -1;
    if (down) {
        if (from < 0) from = 0;
        for (long at = from; at + n <= length; ++at) {
            if (MatchesAt(text, what, static_cast<std::size_t>(at), matchCase)) return at;
        }
        return -1;
    }
    if (from > length) from = length;
    // Going up, the match has to end by from: with from 10 and three bytes to find, the first
    // start tried is 7. When from is less than the search length the start is negative and the
    // loop does not run.
    for (long at = from - n; at >= 0; --at) {
        if (MatchesAt(text, what, static_cast<std::size_t>(at), matchCase)) return at;
    }
    return -1;
}

int EnsureVisibleShift(int y, int height) {
    int shift = 0;
    if (y <= 0) {
        shift = y - 10;
    } else if (y + 12 >= height) {
        shift = y - height + 26;
    }
    // With height 20 and y at -3, the first shift is -13, which ends the view at 7 while the caret
    // line ends at 9. Centring gives -3 + (12 - 20) / 2 = -7 instead.
    if (shift + height <= y + 12 || shift >= y) shift = y + (12 - height) / 2;
    return shift;
}

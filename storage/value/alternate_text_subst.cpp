/*
 * Normalises line ends, works from left to right through the marked stretches, putting the map's
 * value or the bare key in place of each, and last strips the markers still left. All edits go to
 * one copy, so the argument stays untouched.
 */
#include "storage/value/alternate_text_subst.h"

CStyledString ApplyAlternateText(const AlternateTextMap& map, bool enabled, const CStyledString& string) {
    CStyledString out(string);
    ReplaceAllInStyledString(out, "\r", "\n");
    // Has to follow the edits made to out: the loops below search it again after each ReplaceText.
    const CString& text = out.GetText();
    if (!enabled || text.find_first_of("\xAB\xBB") == CString::npos) return out;

    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = text.find(kAlternateTextOpen, pos);
        const std::size_t close = text.find(kAlternateTextClose, pos);
        if (open == CString::npos || close == CString::npos || open > close) break;
        const CString key = text.substr(open + 1, close - open - 1);
        CString replacement = key;
        if (!key.empty()) {
            if (auto it = map.find(key); it != map.end()) replacement = it->second;
        }
        out.ReplaceText(static_cast<int>(open), static_cast<int>(close + 1), replacement.data(),
                        static_cast<int>(replacement.size()));
        // With markers at 1 and 3 around b, and b mapped to xyz, pos becomes 4, just past the
        // replacement.
        pos = open + replacement.size();
    }

    // Delete the markers that are left, from the end so positions stay valid.
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == kAlternateTextOpen || text[i] == kAlternateTextClose) {
            out.ReplaceText(static_cast<int>(i), static_cast<int>(i + 1), nullptr, 0);
        }
    }
    return out;
}

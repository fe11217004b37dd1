/*
 * Keeps window placements and the maximized option in the profile, and computes where a new child
 * window goes. Placements leave through FormatWindowPlacement and come back through
 * ParseWindowPlacement; both rely on the same order of ten numbers, so a change to one must be
 * matched in the other. ReadWindowPlacement then adjusts the parsed result for showing, and
 * touches the caller's placement only after the whole text was read.
 */
#include "base/window_placement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/core/charset.h"
#include "platform/core/ui_services.h"

namespace {

const CString kWindowPlacement = "Window Placement";

void AppendNumber(CString& out, long long value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

// Reads an optionally signed decimal number after white space, as a number
// conversion of the stored form reads it. Unsigned numbers take no '-'.
bool ReadNumber(std::string_view text, std::size_t& pos, bool isSigned, std::int64_t& value) {
    while (pos < text.size() && charset::IsSpace(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    // For an unsigned number a '-' stays in place, and from_chars stops at it because the target
    // type is unsigned. "-1" is thus refused as flags or show command.
    if (pos < text.size() && (text[pos] == '+' || (isSigned && text[pos] == '-'))) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint64_t magnitude = 0;
    const char* first = text.data() + pos;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), magnitude);
    if (ec != std::errc() || end == first)
        return false;
    pos = static_cast<std::size_t>(end - text.data());
    if (isSigned) {
        // The negative side reaches one further: -2147483648 is read, 2147483648 is not. The
        // negation below is done in 64 bits and cannot overflow.
        const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<int>::max()) + 1
                                             : std::uint64_t(std::numeric_limits<int>::max());
        if (magnitude > limit)
            return false;
        value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > std::numeric_limits<UINT>::max())
            return false;
        value = static_cast<std::int64_t>(magnitude);
    }
    return true;
}

}  // namespace

CString FormatWindowPlacement(const WindowPlacement& wp) {
    CString text;
    // long long holds both the UINT and the int members unchanged, so large flags are not printed
    // as negative numbers.
    const std::array<long long, 10> numbers = {wp.flags, wp.showCmd, wp.minX, wp.minY, wp.maxX,
                                               wp.maxY,  wp.left,    wp.top,  wp.right, wp.bottom};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += ',';
        AppendNumber(text, numbers[i]);
    }
    return text;
}

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text) {
    std::array<std::int64_t, 10> numbers{};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            // The comma must follow the previous number directly: "0, 1" is read, "0 ,1" is
            // refused.
            if (pos >= text.size() || text[pos] != ',')
                return std::nullopt;
            ++pos;
        }
        // Positions 0 and 1 are the unsigned flags and show command; the coordinates from 2 on may
        // be negative.
        if (!ReadNumber(text, pos, i >= 2, numbers[i]))
            return std::nullopt;
    }
    WindowPlacement wp;
    wp.flags = static_cast<UINT>(numbers[0]);
    wp.showCmd = static_cast<UINT>(numbers[1]);
    wp.minX = static_cast<int>(numbers[2]);
    wp.minY = static_cast<int>(numbers[3]);
    wp.maxX = static_cast<int>(numbers[4]);
    wp.maxY = static_cast<int>(numbers[5]);
    wp.left = static_cast<int>(numbers[6]);
    wp.top = static_cast<int>(numbers[7]);
    wp.right = static_cast<int>(numbers[8]);
    wp.bottom = static_cast<int>(numbers[9]);
    return wp;
}

bool ReadWindowPlacement(std::string_view section, WindowPlacement& wp) {
    const std::optional<CString> text = ui::Profile().GetString(CString(section), kWindowPlacement);
    if (!text)
        return false;
    std::optional<WindowPlacement> read = ParseWindowPlacement(*text);
    if (!read)
        return false;
    // This must come before the flags are cleared, since it reads the restore bit. Flags 2 with
    // show command 2 give 3; flags 0 with show command 2 give 1.
    if (read->showCmd == SW_SHOWMINIMIZED)
        read->showCmd = (read->flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    read->flags = 0;
    wp = *read;
    return true;
}

void WriteWindowPlacement(std::string_view section, const WindowPlacement& wp) {
    ui::Profile().WriteString(CString(section), kWindowPlacement, FormatWindowPlacement(wp));
}

bool GetDefaultToMaximized() {
    return ui::Profile().GetInt("Application Options", "Default to Maximized").value_or(0) != 0;
}

void SetDefaultToMaximized(bool maximized) {
    ui::Profile().WriteInt("Application Options", "Default to Maximized", maximized ? 1 : 0);
}

ChildWindowRect PositionNewChildWindow(int clientWidth, int clientHeight, int childCount,
                                       int captionHeight) {
    const int n = childCount < 0 ? 0 : childCount;
    // With a caption height of 20 and 3 windows, a is 60, x and y are 70, and a client width of
    // 800 leaves 720. At 10 windows a is 0 again.
    const int a = captionHeight * (n % 10);
    ChildWindowRect rect;
    rect.x = rect.y = a + 10;
    rect.cx = std::max(100, clientWidth - a - 20);
    rect.cy = std::max(100, clientHeight - a - 20);
    return rect;
}

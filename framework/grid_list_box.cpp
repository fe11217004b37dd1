/*
 * Passes a list's layout requests on to the grid kit attached to it; with no kit the grid is left
 * alone and a width reads as 0. Column fitting takes the widths from the kit, has a free function
 * that knows no grid compute new ones, and writes back those that differ. Font and side-width
 * changes run the virtual layout step before the redraw.
 */
#include "framework/grid_list_box.h"

#include <cstddef>
#include <cstdint>

namespace {
// Above this many columns FitColumns leaves the widths alone.
constexpr int kMaxFitColumns = 200;
}  // namespace

void CGridListBox::Attach(IGridKit* kit) {
    m_pKit = kit;
    if (m_pKit != nullptr) InitAppearance();
}

int CGridListBox::GetColumnWidth(int column) const {
    return m_pKit != nullptr ? m_pKit->GetColumnWidth(column) : 0;
}

void CGridListBox::FitColumns(int n) {
    if (m_pKit == nullptr) return;
    const int count = m_pKit->GetColumnCount();
    std::vector<int> widths(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) widths[static_cast<std::size_t>(i)] = m_pKit->GetColumnWidth(i);
    const std::vector<int> fitted = FitColumnWidths(widths, n, m_pKit->GetClientWidth());
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (fitted[k] != widths[k]) {
            m_pKit->SetColumnWidth(i, fitted[k]);
            changed = true;
        }
    }
    if (changed) m_pKit->RedrawAll();
}

void CGridListBox::SetFont(const LogFont& font) {
    // Stored even without a kit, so that GetFont returns it either way.
    m_font = font;
    if (m_pKit == nullptr) return;
    m_pKit->SetFont(font);
    RecalcLayout();
    m_pKit->RedrawAll();
}

void CGridListBox::SetSideWidth(int width) {
    if (m_pKit == nullptr) return;
    m_pKit->SetSideWidth(width < 0 ? 0 : width);
    RecalcLayout();
    m_pKit->RedrawAll();
}

std::vector<int> FitColumnWidths(const std::vector<int>& widths, int n, int clientWidth) {
    std::vector<int> out = widths;
    const int count = static_cast<int>(widths.size());
    if (n > kMaxFitColumns) return out;
    if (n <= 0 || n > count) n = count;
    // A window with no width (minimised, not yet laid out) keeps the widths:
    // fitting them to nothing would lose their proportions for good.
    if (n == 0 || clientWidth <= 0) return out;

    std::int64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const int w = widths[static_cast<std::size_t>(i)];
        if (w > 0) total += w;
    }
    std::int64_t used = 0;
    for (int i = 0; i < n; ++i) {
        const int w = widths[static_cast<std::size_t>(i)];
        // Shares are cut to whole percents: widths 100, 200 and 300 in 500 pixels give 16, 33 and
        // 50 percent, so 80, 165 and 250 pixels, with 5 left over.
        const std::int64_t share = total > 0 ? (w > 0 ? std::int64_t{w} * 100 / total : 0) : 100 / n;
        const std::int64_t width = std::int64_t{clientWidth} * share / 100;
        out[static_cast<std::size_t>(i)] = static_cast<int>(width);
        used += width;
    }
    // Whole percents leave pixels over; hand them out one at a time.
    std::int64_t spare = clientWidth - used;
    // In that example the 5 spare pixels go out as 2, 2 and 1, giving 82, 167 and 251, which fill
    // the 500 again.
    for (int i = 0; spare > 0; i = (i + 1) % n, --spare) ++out[static_cast<std::size_t>(i)];
    return out;
}

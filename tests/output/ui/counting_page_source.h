#pragma once
// A page source for window tests of the preview and the print loop: a
// document of a given number of pages (or one that fails at a page) whose
// composing is counted page by page, so a test sees what was composed and
// what was composed twice. Each page draws "Page K" near its top.

#include <string>
#include <vector>

#include "output/page_source.h"
#include "output/printer_geometry.h"
#include "platform/core/exceptions.h"

class CCountingPageSource : public IPageSource {
public:
    explicit CCountingPageSource(int totalPages, CPrinterGeometry printer = VirtualDefaultPrinter())
        : m_total(totalPages), m_printer(printer), m_composed(static_cast<std::size_t>(totalPages) + 1, 0) {}

    int PageCount() const override { return m_stored; }
    BOOL IsComplete() const override { return m_stored == m_total ? TRUE : FALSE; }
    bool MakePageFinal(int page) override {
        ++makeFinalCalls;
        // A page is final once a later one is stored or the document ends.
        while (m_stored < m_total && m_stored <= page) {
            ++m_stored;
            if (m_stored == failAtPage) {
                --m_stored;
                CFileException::Throw(CFileException::diskFull, "/tmp/bibrex/bxpages");
            }
            ++m_composed[static_cast<std::size_t>(m_stored)];
        }
        return page >= 1 && page <= m_stored;
    }
    void DrawPage(int page, IPageCanvas& canvas) override {
        if (page == failDrawPage) CFileException::Throw(CFileException::endOfFile, "/tmp/bibrex/bxpages");
        drawn.push_back(page);
        canvas.SelectFont(CPageFontKey(0, 12, "Times New Roman"));
        const std::string text = "Page " + std::to_string(page);
        canvas.DrawTextAtBaseline(1440, 1440, text.data(), static_cast<int>(text.size()));
    }
    RECT PaperRect() const override { return m_printer.PaperTwips(); }

    // How often page (from 1) was composed.
    int Composed(int page) const { return m_composed[static_cast<std::size_t>(page)]; }
    // Pages composed so far, and whether any was composed more than once.
    int ComposedPages() const { return m_stored; }
    bool AnyComposedTwice() const {
        for (int count : m_composed) {
            if (count > 1) return true;
        }
        return false;
    }

    int failAtPage = 0;    // storing this page throws a full disk (0: never)
    int failDrawPage = 0;  // reading this page back to draw it throws (0: never)
    int makeFinalCalls = 0;
    std::vector<int> drawn;

private:
    int m_total;
    CPrinterGeometry m_printer;
    int m_stored = 0;
    std::vector<int> m_composed;
};

#pragma once
// CPageComposer: turns paragraphs of styled text into pages (styled_page.h)
// and keeps every finished page in a temporary page file, from which a page
// is read back when it is to be drawn. A long document is composed only as
// far as printing or the preview has asked.
//
// Pagination rules:
//   - A line that does not fit below the last one (overflow) opens the next
//     page (the carried line).
//   - Orphan: a paragraph's first line never ends a page when more of the
//     paragraph follows; it moves to the next page (held lines).
//   - Widow: a paragraph's last line never stands alone at the top of a page;
//     its earlier lines are pulled from the previous page, all of them when
//     it had one or two there, otherwise one, and the previous page is
//     written again in the file.
//   - A form feed ends the paragraph and the page.
// Both moves give way where they would leave a page with no line or fill a
// page past its text area, so composition always ends, also on pages one or
// two lines high.
//
// States:
//
//   idle --Begin--> composing --EndBody--> ended --End--> idle
//     composing: AddText adds lines and stores pages; page k (from 0) is
//                final once page k + 1 is stored.
//     ended:     every stored page is final; PageCount is the document's.
//   Begin on a composition not ended ends it first. The destructor calls End.
//   AddText and EndBody belong to composing (asserted in debug builds).
//
// Storing a page writes the file through the installed file system; its
// errors (a full disk, a failed write) are the file's exceptions and reach
// the caller of AddText or EndBody. End removes the file on every path.

#include <cstdint>
#include <vector>

#include "output/styled_page.h"
#include "platform/core/file.h"

class CPageComposer : public CObject {
public:
    CPageComposer() = default;
    ~CPageComposer() override;
    CPageComposer(const CPageComposer&) = delete;
    CPageComposer& operator=(const CPageComposer&) = delete;

    // Starts a composition over textArea, measuring with measurer (kept by
    // the caller until End): a new temporary page file (mode 0600, in the
    // user's temporary folder) and an empty first page. Throws the
    // CFileException of the file that cannot be made, naming its path.
    void Begin(ITextMeasurer& measurer, const RECT& textArea);
    // Lays text out (text that ends with at most one control character)
    // with para, storing the pages it fills.
    void AddText(const CStyledString& text, const CParaFormat& para);
    // Appends the working page to the file and starts a new one with state.
    void StorePage(int state);
    // Ends the body: an open line is finished as a paragraph end, held and
    // carried lines are placed, and the working page is stored when it has
    // a line or no page was stored yet (an empty document has one page).
    void EndBody();
    int PageCount() const { return static_cast<int>(m_offsets.size()); }
    // Whether EndBody has run since Begin.
    bool IsBodyEnded() const { return m_bBodyEnded; }
    // The stored page index (from 0), read from the file unless it is the
    // page read last and not written again since. An index outside the
    // stored pages is CArchiveException badIndex; a damaged page the
    // archive's exception.
    const CStyledPage& GetPage(int index);
    // Empties everything and removes the temporary file (errors ignored).
    void End();

    CPageFontList& Fonts() { return m_fonts; }
    const RECT& TextArea() const { return m_textArea; }
    // The temporary file's path ("" when none is open).
    const CString& GetPath() const { return m_path; }
    // Pages read from the file since Begin.
    int TEST_PageReads() const { return m_nPageReads; }

private:
    // The carried line and then the held lines go to the top of the working
    // page (the start of AddText and EndBody).
    void PlaceCarriedAndHeld();
    // Lines to the top of the working page, the page's lines moved below.
    void PlaceAtTop(const CPageLineList& placed);
    // The widow rule on the working page: pulls lines of the page stored
    // last into the held lines and writes that page again.
    void ApplyWidowRule();
    void RewriteLastPage();
    void WritePage(CStyledPage& page);

    CStyledPage m_working;
    CStyledPage m_previous;
    CPageFontList m_fonts;
    RECT m_textArea;
    CPageLine m_carried;
    CPageLineList m_held;
    std::vector<std::uint64_t> m_offsets;
    CString m_path;
    CFile m_file;
    int m_nCachedIndex = -1;
    CStyledPage m_cached;
    CParaFormat m_lastPara;
    bool m_bBodyEnded = false;
    int m_nPageReads = 0;
};

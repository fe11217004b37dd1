/*
 * Fills one working page in memory, appends it to a temporary file when it is full, and records
 * its offset so that it can be loaded again by index. Lines that must move to the next page wait
 * in m_carried and m_held until they are placed there. The page stored last also stays in memory,
 * so the widow rule can take lines from it and overwrite its record.
 */
#include "output/page_composer.h"

#include <cassert>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/temp_file.h"

CPageComposer::~CPageComposer() { End(); }

void CPageComposer::Begin(ITextMeasurer& measurer, const RECT& textArea) {
    if (m_file.IsOpen() || !m_path.empty()) End();
    m_textArea = textArea;
    m_working.Reset(textArea, 2);
    m_fonts.SetMeasurer(&measurer);
    CString path = NewTempFilePath("bxpg");
    CFileException error;
    if (!m_file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error)) {
        try {
            CFile::Remove(path);
        } catch (const CException&) {
            // The open's error is the one reported.
        }
        error.m_strFileName = path;
        throw error;
    }
    // Set only once the file is open, so End never tries to remove a file that could not be
    // opened.
    m_path = path;
    m_carried.Empty();
    m_held.RemoveAll();
    m_bBodyEnded = false;
}

// With an area top of 1440 and one placed line at 15000 taking 280 with its extra space, the
// page's lines move down 280 and the placed one moves by -13560.
void CPageComposer::PlaceAtTop(const CPageLineList& placed) {
    int h = placed.TotalHeight();
    m_working.lines.OffsetY(h);
    CPageLineList moved = placed;
    moved.OffsetY(m_textArea.top - moved.TopOfFirst());
    m_working.lines.InsertHead(moved);
    m_working.y += h;
}

// Each placement goes above what is there, so the held lines, which come earlier in the text, go
// last. The widow rule may itself fill m_held for the second step.
void CPageComposer::PlaceCarriedAndHeld() {
    if (m_carried.HasCells()) {
        CPageLineList carried;
        carried.AddTail(m_carried);
        m_carried.Empty();
        PlaceAtTop(carried);
        if (m_held.IsEmpty()) ApplyWidowRule();
    }
    if (!m_held.IsEmpty()) {
        CPageLineList held;
        std::swap(held, m_held);
        PlaceAtTop(held);
    }
}

void CPageComposer::ApplyWidowRule() {
    const CPageLineList& lines = m_working.lines;
    if (lines.GetCount() > 1 || lines.IsEmpty()) return;
    const CPageLine& first = lines.GetHead();
    if (first.kind != 1 || first.endKind != 2 || m_offsets.empty()) return;
    CPageLineList& previous = m_previous.lines;
    int n = 0;
    for (int i = previous.GetCount() - 1; i >= 0; --i) {
        ++n;
        if (previous[i].kind == 2) break;
    }
    // Three lines of the paragraph on the previous page give n = 1; two give n = 2, since taking
    // one would strand its first line there.
    if (n > 2) n = 1;
    // Give way: the previous page keeps a line, and the pulled lines fit on
    // this page with what it holds.
    if (n == 0 || n >= previous.GetCount()) return;
    int pulled = 0;
    for (int i = previous.GetCount() - n; i < previous.GetCount(); ++i) {
        pulled += previous[i].Height() + previous[i].extraSpace;
    }
    if (pulled + lines.TotalHeight() > m_textArea.Height()) return;
    previous.MoveTailTo(n, m_held);
    RewriteLastPage();
}

void CPageComposer::AddText(const CStyledString& text, const CParaFormat& para) {
    assert(m_file.IsOpen() && !m_bBodyEnded && "AddText needs Begin and comes before EndBody");
    m_lastPara = para;
    CStyledString work = text;
    while (true) {
        PlaceCarriedAndHeld();
        int result = m_working.LayoutText(work, para, m_fonts);
        if (result == kLayoutBroken) {
            if (!work.IsEmpty()) continue;
            return;
        }
        if (result == kLayoutParagraphEnd) {
            if (m_held.IsEmpty()) ApplyWidowRule();
            return;
        }
        if (result != kLayoutPageFull) return;
        m_carried = m_working.lastLine;
        // Orphan rule, giving way when the line is all the page holds.
        CPageLineList& lines = m_working.lines;
        if (lines.GetCount() > 1 && lines.GetTail().kind == 2 && lines.GetTail().endKind == 1) {
            lines.MoveTailTo(1, m_held);
        }
        // A held line has left the page before it is written. If no text or carried line remains,
        // it waits for the next AddText or EndBody.
        StorePage(m_working.state);
        if (work.IsEmpty() && !m_carried.HasCells()) return;
    }
}

void CPageComposer::WritePage(CStyledPage& page) {
    CArchive ar(&m_file, CArchive::store, 4096);
    try {
        page.Serialize(ar);
        // Close writes out what is still buffered, so a late write error is caught here too.
        ar.Close();
    } catch (...) {
        ar.Abort();
        throw;
    }
}

void CPageComposer::StorePage(int state) {
    std::uint64_t offset = m_file.SeekToEnd();
    try {
        WritePage(m_working);
    } catch (...) {
        // The page is not stored: cut what was written of it (best effort)
        // and let the caller see the file's error.
        try {
            m_file.SetLength(offset);
        } catch (const CException&) {
        }
        throw;
    }
    // Recorded only after the write succeeded, so PageCount never includes a page cut off again.
    m_offsets.push_back(offset);
    m_previous = m_working;
    m_working.Reset(m_textArea, state);
}

// The last page's record ends the file, so it can change length without moving earlier offsets;
// what remains of the longer old record is cut off.
void CPageComposer::RewriteLastPage() {
    int last = PageCount() - 1;
    if (m_nCachedIndex == last) m_nCachedIndex = -1;
    m_file.Seek(static_cast<LONGLONG>(m_offsets.back()), CFile::begin);
    WritePage(m_previous);
    m_file.SetLength(m_file.GetPosition());
}

void CPageComposer::EndBody() {
    assert(m_file.IsOpen() && !m_bBodyEnded && "EndBody needs Begin and ends the body once");
    int result = m_working.FinishOpenLine(m_lastPara);
    if (result == kLayoutPageFull) {
        m_carried = m_working.lastLine;
        StorePage(2);
    }
    PlaceCarriedAndHeld();
    if (!m_working.lines.IsEmpty() || m_offsets.empty()) StorePage(2);
    m_bBodyEnded = true;
}

const CStyledPage& CPageComposer::GetPage(int index) {
    if (index < 0 || index >= PageCount()) {
        CArchiveException::Throw(CArchiveException::badIndex, m_path);
    }
    if (index == m_nCachedIndex) return m_cached;
    // Stays -1 until the load succeeds, so a page that failed halfway is not returned as cached by
    // a later call.
    m_nCachedIndex = -1;
    m_file.Seek(static_cast<LONGLONG>(m_offsets[static_cast<std::size_t>(index)]), CFile::begin);
    CArchive ar(&m_file, CArchive::load, 4096);
    m_cached.Empty();
    m_cached.Serialize(ar);
    ++m_nPageReads;
    m_nCachedIndex = index;
    return m_cached;
}

// A second call finds no open file and an empty path, so repeating it does no harm.
void CPageComposer::End() {
    m_working.Empty();
    m_previous.Empty();
    if (m_file.IsOpen()) m_file.Abort();
    if (!m_path.empty()) {
        try {
            CFile::Remove(m_path);
        } catch (const CException&) {
            // Nothing more can be done for a file that cannot be removed.
        }
        m_path.clear();
    }
    m_offsets.clear();
    m_fonts.RemoveAll();
    m_carried.Empty();
    m_held.RemoveAll();
    m_nCachedIndex = -1;
    m_cached.Empty();
    m_bBodyEnded = false;
    m_nPageReads = 0;
}

/*
 * Carries styled text between CStyledString values, the styled text control and the clipboard. A
 * run with an empty face or size 0 means the default font: reading turns matching fonts into those
 * marks, and loading a whole control turns them back into real ones. Dialog exchange uses the font
 * held in the file's globals, while ranges for the clipboard use the control's own defaults.
 * Single-line controls show tabs and breaks as caret codes, which DDX_StyledText translates both
 * ways. InstallStyledTextClipboard must run before controls can use the codec defined here.
 */
#include "storage/ui/styled_text_exchange.h"

#include <QMimeData>
#include <algorithm>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "platform/core/utf8.h"
#include "platform/ui/property_page.h"
#include "platform/ui/styled_text_control.h"
#include "storage/value/styled_string_rtf.h"

namespace {

constexpr const char* kStartFace = "MS Sans Serif";
constexpr int kStartPointSize = 8;

// Shared by loading and reading back. If it changes in between, text loaded in the old default no
// longer matches and is read back with an explicit face and size.
CString g_defaultFace = kStartFace;
int g_defaultPointSize = kStartPointSize;

// The control's runs of [start, end) as a styled string; faces and sizes
// equal to defaultFace and defaultSize become "" and 0.
CStyledString ReadControl(const CStyledTextControl& control, long start, long end, std::string_view defaultFace,
                          int defaultSize) {
    CString text = control.GetText(start, end);
    const long n = static_cast<long>(text.size());
    CStyleRunArray runs;
    for (const StyledTextRunInfo& info : control.WalkStyleRuns(start)) {
        // The first run is kept even when the range is empty; later ones that begin at or past the
        // end are not wanted.
        if (info.offset - start >= n && !runs.IsEmpty()) break;
        // Runs are clipped to the range. With start 10 and 15 characters, runs 10 to 18 and 18 to
        // 40 give lengths 8 and min(30, 15) - 8 = 7, together 15.
        const long runEnd = std::min(info.next - start, n);
        const long length = std::max(0L, runEnd - (info.offset - start));
        const std::string_view face = info.face == defaultFace ? std::string_view() : std::string_view(info.face);
        // The default size is tested before clamping, so 0 is stored for it; other sizes are
        // forced into the range a CStyleRun accepts.
        const int points = info.pointSize == defaultSize ? 0 : std::clamp(info.pointSize, 0, CStyleRun::kMaxPointSize);
        runs.Add(CStyleRun(EngineBitsToRunFlags(info.styleWord), points, face, static_cast<int>(length)));
        if (runEnd >= n) break;
    }
    CStyledString out;
    out.Set(std::move(text), std::move(runs));
    return out;
}

}  // namespace

// A null face or a size of 0 restores the starting value for that part alone.
void SetDefaultEditFont(const char* face, int points) {
    g_defaultFace = face != nullptr ? CString(face) : CString(kStartFace);
    g_defaultPointSize = points != 0 ? points : kStartPointSize;
}

const CString& GetDefaultEditFace() {
    return g_defaultFace;
}

int GetDefaultEditPointSize() {
    return g_defaultPointSize;
}

unsigned RunFlagsToEngineBits(std::uint16_t flags) {
    // Bold, italic and underline pass through unchanged, so their run flags and engine bits must
    // keep equal values. Superscript and subscript are mapped one by one and may differ.
    unsigned bits = flags & (kStyleBold | kStyleItalic | kStyleUnderline);
    if (flags & kStyleSuperscript) bits |= kEngineSuperscript;
    if (flags & kStyleSubscript) bits |= kEngineSubscript;
    return bits;
}

std::uint16_t EngineBitsToRunFlags(unsigned bits) {
    // Engine bits outside the five styles handled here are dropped.
    std::uint16_t flags = static_cast<std::uint16_t>(bits & (kEngineBold | kEngineItalic | kEngineUnderline));
    if (bits & kEngineSuperscript) flags |= kStyleSuperscript;
    if (bits & kEngineSubscript) flags |= kStyleSubscript;
    return flags;
}

void GetControlStyledText(const CStyledTextControl& control, CStyledString& out) {
    out = ReadControl(control, 0, control.GetTextLength(), g_defaultFace, g_defaultPointSize);
}

// Compares with the control's own default font, not the global one, so the marks for "default" are
// relative to this control.
CStyledString GetControlStyledRange(const CStyledTextControl& control, long start, long end) {
    return ReadControl(control, start, end, control.GetDefaultFace(), control.GetDefaultPointSize());
}

void SetControlStyledText(CStyledTextControl& control, const CStyledString& string) {
    {
        CStyledTextControl::LoadScope load(control);
        const long oldLength = control.GetTextLength();
        // The old text goes before the insertion format is set, so that the new text is inserted
        // with that format and not with what was there.
        control.DeleteRange(0, oldLength);
        // New text starts plain in the default font.
        control.SetInsertionFormat(control.StyleFormat(g_defaultFace, g_defaultPointSize, 0));
        if (!string.IsEmpty()) {
            control.InsertText(string.GetText(), 0);
            long begin = 0;
            const CStyleRunArray& runs = string.GetRuns();
            for (int i = 0; i < runs.GetSize(); ++i) {
                const CStyleRun& run = runs[i];
                // Runs store lengths only, so positions are added up: lengths 5 and 3 cover 0 to 5
                // and 5 to 8.
                const long end = begin + run.length;
                const std::string_view face = run.GetFace().empty() ? std::string_view(g_defaultFace) : run.GetFace();
                control.SetRangeStyle(begin, end, face, run.pointSize != 0 ? run.pointSize : g_defaultPointSize,
                                      RunFlagsToEngineBits(run.flags));
                begin = end;
            }
        }
    }
    control.SetSel(0, 0, false);
    // Loading must not count as an edit: DDX_StyledText skips saving a single-line control whose
    // modify flag is clear.
    control.SetModify(false);
    control.viewport()->update();
}

void InsertControlStyledText(CStyledTextControl& control, const CStyledString& string) {
    // Inserting nothing over a selection still has to remove the selected text.
    if (string.IsEmpty()) {
        control.DeleteSelection(true);
        return;
    }
    long s = 0;
    long selEnd = 0;
    // The start must be taken before the insertion, which replaces the selection; the runs are
    // laid out from there.
    control.GetSel(s, selEnd);
    QTextCursor group = control.textCursor();
    // The edit block joins the insertion and its formatting into one undo step.
    group.beginEditBlock();
    control.InsertText(string.GetText(), -1);
    const CStyleRunArray& runs = string.GetRuns();
    for (int i = 0; i < runs.GetSize(); ++i) {
        const CStyleRun& run = runs[i];
        const long end = s + run.length;
        // Only what a run states explicitly is applied, so default parts keep the format the text
        // received on insertion. SetControlStyledText, by contrast, writes the default font out.
        if (!run.GetFace().empty()) control.SetRangeFace(s, end, run.GetFace());
        if (run.pointSize != 0) control.SetRangePointSize(s, end, run.pointSize);
        const unsigned bits = RunFlagsToEngineBits(run.flags);
        if (bits != 0) control.SetRangeStyleBits(s, end, bits, bits);
        s = end;
    }
    group.endEditBlock();
    // By now s has moved past the last run, so the caret ends up behind the inserted text.
    control.SetSel(s, s, false);
    control.viewport()->update();
}

void DDX_StyledText(CDataExchange& dx, int id, CStyledTextControl& control, CStyledString& value) {
    dx.PrepareCtrl(id);
    if (dx.m_bSaveAndValidate) {
        // An untouched single-line control still shows the escaped value;
        // reading it back would turn a stored "^t" into a tab.
        if (!control.IsMultiLine() && !control.GetModify()) return;
        GetControlStyledText(control, value);
        // Undoes the escapes of the loading branch: an edited "a^tb" is stored with a tab between
        // a and b. A "^t" typed by the user becomes a tab in the same way.
        if (!control.IsMultiLine()) {
            ReplaceAllInStyledString(value, "^t", "\t");
            ReplaceAllInStyledString(value, "^l", "\n");
            ReplaceAllInStyledString(value, "^p", "\r");
        }
        return;
    }
    if (control.IsMultiLine()) {
        SetControlStyledText(control, value);
        return;
    }
    // The escapes go into a copy, so the caller's value keeps its real control characters.
    CStyledString shown = value;
    ReplaceAllInStyledString(shown, "\t", "^t");
    ReplaceAllInStyledString(shown, "\n", "^l");
    ReplaceAllInStyledString(shown, "\r", "^p");
    SetControlStyledText(control, shown);
}

// Finds the control by id, asking a host interface first and a property page second. When neither
// supplies one, the value stays as it is and the exchange goes on.
void DDX_StyledText(CDataExchange& dx, int id, CStyledString& value) {
    CStyledTextControl* control = nullptr;
    if (auto* host = dynamic_cast<IStyledTextControlHost*>(dx.m_pControls)) {
        control = host->GetStyledTextControl(id);
    } else if (auto* page = dynamic_cast<CPropertyPage*>(dx.m_pControls)) {
        control = page->GetDlgItemAs<CStyledTextControl>(id);
    }
    if (control == nullptr) return;
    DDX_StyledText(dx, id, *control, value);
}

// --- The clipboard form -----------------------------------------------------

namespace {

QByteArray ArchiveBytes(const CStyledString& string) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        WriteStyledString(ar, string);
        // Closing flushes the archive's buffer into the file, so it must come before the bytes are
        // fetched.
        ar.Close();
    }
    const std::vector<BYTE>& bytes = file.GetBytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Damaged data shows up as a CException and becomes false, which lets Decode go on to the next
// format. The content of out counts only when the result is true.
bool ReadArchiveBytes(const QByteArray& data, CStyledString& out) {
    try {
        CMemFile file(std::span<const BYTE>(reinterpret_cast<const BYTE*>(data.constData()),
                                            static_cast<std::size_t>(data.size())));
        CArchive ar(&file, CArchive::load);
        ReadStyledString(ar, out);
        return true;
    } catch (const CException&) {
        return false;
    }
}

class CStyledTextMimeCodec final : public IStyledTextMimeCodec {
public:
    // Offers the range in three forms, from the archive with its full styling down to plain text.
    // The caller receives a newly allocated object.
    QMimeData* CreateMimeData(CStyledTextControl& control, long start, long end) override {
        const CStyledString string = GetControlStyledRange(control, start, end);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kStyledTextMimeType), ArchiveBytes(string));
        // The string marks default text with an empty face and size 0, so the RTF writer is given
        // the real font to go with them.
        const CString rtf = WriteStyledStringRtf(string, control.GetDefaultFace(), control.GetDefaultPointSize());
        data->setData(QStringLiteral("text/rtf"), QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
        CString plain = string.GetText();
        // Breaks stored as '\r' become '\n', the line end that Qt text uses.
        std::replace(plain.begin(), plain.end(), '\r', '\n');
        data->setText(QString::fromUtf8(ToUtf8(plain)));
        return data;
    }

    bool CanInsert(const QMimeData& data) override {
        // Looks only at which formats are offered and decodes nothing, so Insert can still return
        // false afterwards.
        return data.hasFormat(QString::fromLatin1(kStyledTextMimeType)) || data.hasFormat(QStringLiteral("text/rtf")) ||
               data.hasText();
    }

    bool Insert(CStyledTextControl& control, const QMimeData& data) override {
        CStyledString string;
        // Decoding is finished before the control is touched, so a failure leaves text and
        // selection as they were.
        if (!Decode(control, data, string)) return false;
        InsertControlStyledText(control, string);
        return true;
    }

private:
    // Tries the formats from richest to plainest and takes the first that can be read; a format
    // that is present but unreadable falls through to the next.
    static bool Decode(const CStyledTextControl& control, const QMimeData& data, CStyledString& out) {
        const QString archiveType = QString::fromLatin1(kStyledTextMimeType);
        if (data.hasFormat(archiveType) && ReadArchiveBytes(data.data(archiveType), out)) return true;
        if (data.hasFormat(QStringLiteral("text/rtf"))) {
            const QByteArray rtf = data.data(QStringLiteral("text/rtf"));
            CStyledString read;
            if (ReadStyledStringRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())), read) ==
                RtfReadStatus::kOk) {
                // Passes the control's default font, against which the string's default marks are
                // understood when it is inserted.
                out = MapDefaultFont(read, control.GetDefaultFace(), control.GetDefaultPointSize());
                return true;
            }
        }
        if (data.hasText()) {
            const QString text = CStyledTextControl::ConvertIncoming(data.text());
            out = CStyledString(CStyledTextControl::FromDocumentText(text));
            return true;
        }
        return false;
    }
};

}  // namespace

void InstallStyledTextClipboard() {
    // Static, because the control class is handed a pointer that must stay valid after this
    // function returns.
    static CStyledTextMimeCodec codec;
    CStyledTextControl::SetMimeCodec(&codec);
}

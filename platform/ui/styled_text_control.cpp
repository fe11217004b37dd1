#include "platform/ui/styled_text_control.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cmath>

#include "platform/core/utf8.h"

namespace {

// One pointer serves all controls, so the installed object has to outlive its use here or be
// replaced by nullptr first.
IStyledTextMimeCodec* g_codec = nullptr;

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

QString FaceString(std::string_view face) {
    return QString::fromUtf8(ToUtf8(face));
}

// Writes the name twice: as the family used for drawing and as the property that FaceOf reads
// first. Setting only the family on a format that already has the property would leave FaceOf
// returning the old face.
void ApplyFace(QTextCharFormat& format, std::string_view face) {
    const QString name = FaceString(face);
    format.setFontFamilies(QStringList{name});
    format.setProperty(CStyledTextControl::kFaceProperty, name);
}

}  // namespace

CStyledTextControl::CStyledTextControl(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setTabChangesFocus(true);
    document()->setUndoRedoEnabled(true);
    // Runs before the connections below, so formatting the empty document sends no signal.
    SetDefaultFont(m_defaultFace, m_defaultPointSize);
    // Qt emits contentsChange before contentsChanged, which gives the pair its order. Both fire
    // for formatting as well as for text, so listeners also hear of pure style changes.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (m_loading == 0) emit ContentAboutToChange();
    });
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (m_loading == 0) emit ChangeDone();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (m_loading == 0) emit CaretMoved();
    });
    m_dragTimer.setInterval(kDragScrollIntervalMs);
    connect(&m_dragTimer, &QTimer::timeout, this, &CStyledTextControl::OnDragTimer);
}

CStyledTextControl::~CStyledTextControl() = default;

// --- Text conversion ------------------------------------------------------

QString CStyledTextControl::ToDocumentText(std::string_view bytes) {
    // Appends exactly one QChar per byte, so the result is as long as the input: "a\r\n" becomes
    // 'a', U+2029, U+2028.
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        if (byte == '\r') {
            text.append(QChar(kParagraphSeparator));
        } else if (byte == '\n') {
            // QTextCursor::insertText would start a new block at a raw '\n', just as it does at
            // U+2029; U+2028 keeps the line feed inside its block.
            text.append(QChar(kLineSeparator));
        } else {
            // The cast to BYTE matters because char may be signed: byte 0x80 must be looked up as
            // 128, not as a negative number. Windows-1252 characters all fit in one UTF-16 unit
            // (0x80 is U+20AC), so narrowing loses nothing.
            text.append(QChar(static_cast<char16_t>(Cp1252ToCodePoint(static_cast<BYTE>(byte)))));
        }
    }
    return text;
}

CString CStyledTextControl::FromDocumentText(QStringView text) {
    CString bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == kParagraphSeparator || ch == u'\n') {
            bytes.push_back('\r');
        } else if (ch == kLineSeparator) {
            bytes.push_back('\n');
        } else if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A surrogate pair is one character in two QChars, so it gives one "?" and the second
            // half is skipped.
            bytes.push_back('?');
            ++i;
        } else {
            bytes.push_back(Cp1252FromCodePoint(ch));
        }
    }
    return bytes;
}

QString CStyledTextControl::ConvertIncoming(QStringView text) {
    QString out;
    out.reserve(text.size());
    const QList<uint> codePoints = text.toUcs4();
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        const char32_t cp = codePoints[i];
        if (cp == U'\r') {
            // Skips the '\n' of a "\r\n" pair so that it counts as one break: "a\r\nb" becomes
            // three characters.
            if (i + 1 < codePoints.size() && codePoints[i + 1] == U'\n') ++i;
            out.append(QChar(kParagraphSeparator));
        } else if (cp == U'\n' || cp == kParagraphSeparator) {
            out.append(QChar(kParagraphSeparator));
        } else if (cp == kLineSeparator) {
            out.append(QChar(kLineSeparator));
        } else {
            // The trip to a byte and back leaves characters that Windows-1252 has as they are and
            // replaces the others.
            out.append(QChar(static_cast<char16_t>(Cp1252ToCodePoint(static_cast<BYTE>(Cp1252FromCodePoint(cp))))));
        }
    }
    return out;
}

// --- Formats --------------------------------------------------------------

void CStyledTextControl::ApplyStyleWord(QTextCharFormat& format, unsigned word) {
    // Each look attribute below is set explicitly, also when its bit is off, so applying a word to
    // a format that was bold or raised before clears the old look.
    format.setProperty(kStyleWordProperty, static_cast<int>(word));
    format.setFontWeight((word & kEngineBold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic((word & kEngineItalic) != 0);
    format.setFontUnderline((word & kEngineUnderline) != 0);
    // Superscript is tested first, so the word 0x3000 is drawn as superscript while the property
    // still holds both bits.
    if (word & kEngineSuperscript) {
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (word & kEngineSubscript) {
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    } else {
        format.setVerticalAlignment(QTextCharFormat::AlignNormal);
    }
}

unsigned CStyledTextControl::StyleWordOf(const QTextCharFormat& format) {
    // The stored word wins over the look, since the look cannot show both position bits or any bit
    // without a visible effect.
    if (format.hasProperty(kStyleWordProperty)) {
        return static_cast<unsigned>(format.intProperty(kStyleWordProperty));
    }
    // Text whose format never had a word: read it from the look.
    unsigned word = 0;
    // Heavier weights than Bold count as bold too; DemiBold does not.
    if (format.fontWeight() >= QFont::Bold) word |= kEngineBold;
    if (format.fontItalic()) word |= kEngineItalic;
    if (format.fontUnderline()) word |= kEngineUnderline;
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) word |= kEngineSuperscript;
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) word |= kEngineSubscript;
    return word;
}

// Tries the stored face, then the first family of the format, then the control's default, so text
// formatted by other means still gets a name.
CString CStyledTextControl::FaceOf(const QTextCharFormat& format) const {
    if (format.hasProperty(kFaceProperty)) return FromUtf8(format.stringProperty(kFaceProperty).toStdString());
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty()) return FromUtf8(families.front().toStdString());
    return m_defaultFace;
}

int CStyledTextControl::PointSizeOf(const QTextCharFormat& format) const {
    const double points = format.fontPointSize();
    // Qt reports 0 when a format has no point size, which here means the default size.
    if (points <= 0) return m_defaultPointSize;
    // Fractions are cut off, not rounded: 10.5 points reads as 10.
    return static_cast<int>(points);
}

QTextCharFormat CStyledTextControl::StyleFormat(std::string_view face, int points, unsigned word) const {
    QTextCharFormat format;
    ApplyFace(format, face);
    format.setFontPointSize(points > 0 ? points : m_defaultPointSize);
    ApplyStyleWord(format, word);
    return format;
}

void CStyledTextControl::SetInsertionFormat(const QTextCharFormat& format) {
    QTextCursor cursor(document());
    // The block's format serves any cursor placed in the empty first block; the call after it sets
    // the format held by the control's own caret. With text selected, that second call would
    // restyle the selection, so this is meant for an empty control.
    cursor.setBlockCharFormat(format);
    setCurrentCharFormat(format);
}

void CStyledTextControl::SetDefaultFont(std::string_view face, int points) {
    // The temporary copies the bytes before the old string is replaced, so face may be a view of
    // m_defaultFace itself, as it is in the constructor.
    m_defaultFace = CString(face);
    m_defaultPointSize = points > 0 ? points : 8;
    QFont font(FaceString(m_defaultFace));
    font.setPointSize(m_defaultPointSize);
    document()->setDefaultFont(font);
    // Text that is already there keeps its formats; only an empty control takes the new face and
    // size for what is typed next.
    if (GetTextLength() == 0) SetInsertionFormat(DefaultFormat());
}

// --- Walking the document -------------------------------------------------

long CStyledTextControl::GetTextLength() const {
    // Qt counts the end mark of the last block as a character, so an empty document reports 1;
    // taking it off makes the length match the program's bytes.
    return static_cast<long>(document()->characterCount()) - 1;
}

long CStyledTextControl::Clip(long position) const {
    return std::clamp(position, 0L, GetTextLength());
}

// Returns the stretches in document order, cut to the range and without gaps. For "ab\rcd" the
// blocks start at 0 and 3, and the range [1, 4) gives [1, 2) from the first fragment, [2, 3) for
// the separator and [3, 4) from the second block. An empty or reversed range gives no segments,
// which callers use to detect an empty selection.
std::vector<CStyledTextControl::Segment> CStyledTextControl::SegmentsIn(long start, long end) const {
    std::vector<Segment> segments;
    start = Clip(start);
    end = Clip(end);
    if (start >= end) return segments;
    for (QTextBlock block = document()->findBlock(static_cast<int>(start)); block.isValid();
         block = block.next()) {
        const long blockStart = block.position();
        if (blockStart >= end) break;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const long fStart = fragment.position();
            const long fEnd = fStart + fragment.length();
            if (fEnd <= start) continue;
            if (fStart >= end) break;
            segments.push_back({std::max(fStart, start), std::min(fEnd, end), fragment.charFormat()});
        }
        const QTextBlock next = block.next();
        // QTextBlock::length includes the separator, so this is its position. The last block's end
        // mark lies outside the text and is left out by the check on next.
        const long separator = blockStart + block.length() - 1;
        if (next.isValid() && separator >= start && separator < end) {
            // Qt keeps a separator's character format as that of the block after it, hence next
            // and not block.
            segments.push_back({separator, separator + 1, next.charFormat()});
        }
    }
    return segments;
}

QTextCharFormat CStyledTextControl::FormatAt(long position) const {
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(Clip(position)));
    return cursor.charFormat();
}

std::vector<StyledTextRunInfo> CStyledTextControl::WalkStyleRuns(long from) const {
    std::vector<StyledTextRunInfo> runs;
    const long length = GetTextLength();
    from = Clip(from);
    for (const Segment& segment : SegmentsIn(from, length)) {
        StyledTextRunInfo run{segment.start, segment.end, StyleWordOf(segment.format), PointSizeOf(segment.format),
                              FaceOf(segment.format)};
        if (!runs.empty()) {
            StyledTextRunInfo& last = runs.back();
            // Segments also split at block separators and where formats differ in something not
            // compared here, so equal neighbours are joined. "ab\rcd" in one style comes as three
            // segments but one run, [0, 5).
            if (last.next == run.offset && last.styleWord == run.styleWord && last.pointSize == run.pointSize &&
                last.face == run.face) {
                last.next = run.next;
                continue;
            }
        }
        runs.push_back(std::move(run));
    }
    if (runs.empty()) {
        // In an empty control a style chosen at the caret lives only in the control's own cursor,
        // so a fresh cursor from FormatAt would miss it.
        const QTextCharFormat format = from == 0 && length == 0 ? textCursor().charFormat() : FormatAt(from);
        runs.push_back({from, from, StyleWordOf(format), PointSizeOf(format), FaceOf(format)});
    }
    return runs;
}

CString CStyledTextControl::GetText(long start, long end) const {
    const long length = GetTextLength();
    // A negative end has to be handled before any clipping, since Clip would turn it into 0 and
    // give empty text instead of all of it.
    if (end < 0 || end > length) end = length;
    start = Clip(start);
    CString bytes;
    if (start >= end) return bytes;
    bytes.reserve(static_cast<std::size_t>(end - start));
    for (QTextBlock block = document()->findBlock(static_cast<int>(start)); block.isValid() && block.position() < end;
         block = block.next()) {
        const long blockStart = block.position();
        const QString text = block.text();
        const long from = std::max(start, blockStart) - blockStart;
        const long to = std::min(end, blockStart + static_cast<long>(text.size())) - blockStart;
        // QTextBlock::text leaves out the separator, so the CR is added below when the separator
        // lies in the range. For "ab\rcd", [1, 4) gives "b", CR, "c".
        if (to > from) bytes += FromDocumentText(QStringView(text).mid(from, to - from));
        const long separator = blockStart + block.length() - 1;
        if (block.next().isValid() && separator >= start && separator < end) bytes.push_back('\r');
    }
    return bytes;
}

CString CStyledTextControl::GetTextRange(long start, long count) const {
    // Without this check a start of 0 and a count of -1 would pass end -1 to GetText and return
    // the whole text.
    if (count <= 0) return {};
    return GetText(start, Clip(start) + count);
}

// --- Changing the document ------------------------------------------------

QTextCursor CStyledTextControl::RangeCursor(long start, long end) const {
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(Clip(start)));
    cursor.setPosition(static_cast<int>(Clip(end)), QTextCursor::KeepAnchor);
    return cursor;
}

void CStyledTextControl::DeleteRange(long start, long end, bool redraw) {
    QTextCursor cursor = RangeCursor(start, end);
    // Both checks are needed: a range beyond the text clips to an empty selection, while a
    // reversed one still selects text and is refused by the comparison.
    if (!cursor.hasSelection() || start >= end) return;
    cursor.removeSelectedText();
    if (redraw) viewport()->update();
}

void CStyledTextControl::DeleteSelection(bool redraw) {
    QTextCursor cursor = textCursor();
    cursor.removeSelectedText();
    setTextCursor(cursor);
    if (redraw) viewport()->update();
}

void CStyledTextControl::InsertText(std::string_view bytes, long position, bool redraw) {
    const QString text = ToDocumentText(bytes);
    if (position < 0) {
        QTextCursor cursor = textCursor();
        // Text replacing a selection takes the style of its first character,
        // so a style set on the selection just before (a symbol's face)
        // carries over; a caret gives the style of the insertion point.
        QTextCharFormat format = cursor.charFormat();
        if (cursor.hasSelection()) {
            const std::vector<Segment> first = SegmentsIn(cursor.selectionStart(), cursor.selectionStart() + 1);
            if (!first.empty()) format = first.front().format;
        }
        // The edit block joins the deletion and the insertion into one undo step.
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertText(text, format);
        cursor.endEditBlock();
        setTextCursor(cursor);
    } else {
        QTextCursor cursor(document());
        cursor.setPosition(static_cast<int>(Clip(position)));
        // As in WalkStyleRuns, an empty control's chosen style is known only to its own cursor.
        const QTextCharFormat format = GetTextLength() == 0 ? textCursor().charFormat() : cursor.charFormat();
        cursor.insertText(text, format);
    }
    if (redraw) viewport()->update();
}

// Lets change edit a copy of each segment's format and writes it back, so properties that change
// leaves alone survive. The segments are collected before the first write; their offsets stay
// valid because formatting moves no characters. The edit block makes the whole range one undo
// step.
template <class Change>
void CStyledTextControl::ChangeRange(long start, long end, Change change) {
    const std::vector<Segment> segments = SegmentsIn(start, end);
    if (segments.empty()) return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const Segment& segment : segments) {
        QTextCharFormat format = segment.format;
        change(format);
        // Segments that already have the wanted format are not written, so they add nothing to the
        // undo history.
        if (format == segment.format) continue;
        cursor.setPosition(static_cast<int>(segment.start));
        cursor.setPosition(static_cast<int>(segment.end), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    cursor.endEditBlock();
}

void CStyledTextControl::SetRangeFace(long start, long end, std::string_view face) {
    ChangeRange(start, end, [&](QTextCharFormat& format) { ApplyFace(format, face); });
}

void CStyledTextControl::SetRangePointSize(long start, long end, int points) {
    // A size of 0 or less is ignored here, whereas StyleFormat takes it as the default size.
    if (points <= 0) return;
    ChangeRange(start, end, [&](QTextCharFormat& format) { format.setFontPointSize(points); });
}

void CStyledTextControl::SetRangeStyleBits(long start, long end, unsigned bits, unsigned mask) {
    ChangeRange(start, end, [&](QTextCharFormat& format) {
        // With a word of 0x0003, bits 0x0004 and mask 0x0006, the bold bit is kept, italic is
        // cleared and underline is set, giving 0x0005. Bits outside mask have no effect.
        ApplyStyleWord(format, (StyleWordOf(format) & ~mask) | (bits & mask));
    });
}

void CStyledTextControl::SetRangeStyle(long start, long end, std::string_view face, int points, unsigned word) {
    QTextCursor cursor = RangeCursor(start, end);
    if (!cursor.hasSelection() || start >= end) return;
    // Replaces the format whole, so properties beyond face, size and style word are dropped,
    // unlike in ChangeRange.
    cursor.setCharFormat(StyleFormat(face, points, word));
}

// --- The selection --------------------------------------------------------

void CStyledTextControl::GetSel(long& start, long& end) const {
    // The offsets come ordered whichever way the user selected, so the direction is lost: passing
    // them back to SetSel puts the caret at the end.
    const QTextCursor cursor = textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
}

void CStyledTextControl::SetSel(long start, long end, bool redraw) {
    // A negative end clips to 0 here; it does not stand for the end of the text as in GetText.
    setTextCursor(RangeCursor(start, end));
    if (redraw) viewport()->update();
}

void CStyledTextControl::SelectAll(bool redraw) {
    SetSel(0, GetTextLength(), redraw);
}

void CStyledTextControl::ReplaceSel(std::string_view text, bool redraw) {
    InsertText(text, -1, redraw);
}

void CStyledTextControl::GetSelStyle(unsigned& bits, unsigned& sameMask) const {
    long start = 0;
    long end = 0;
    GetSel(start, end);
    sameMask = kEngineAllBits;
    const std::vector<Segment> segments = SegmentsIn(start, end);
    if (segments.empty()) {
        bits = StyleWordOf(textCursor().charFormat());
        return;
    }
    bits = StyleWordOf(segments.front().format);
    // The XOR leaves the bits in which a segment differs from the first one. With words 0x0001 and
    // 0x0003 it gives 0x0002, so italic drops out of sameMask while bold stays in.
    for (const Segment& segment : segments) sameMask &= ~(StyleWordOf(segment.format) ^ bits);
}

int CStyledTextControl::GetSelStyleCheck(unsigned bit) const {
    unsigned bits = 0;
    unsigned same = 0;
    GetSelStyle(bits, same);
    // When bit combines several bits, one mixed bit makes the result 2, and 1 needs all of them
    // set: kEnginePositionBits over purely superscript text gives 0.
    if ((same & bit) != bit) return 2;
    return (bits & bit) == bit ? 1 : 0;
}

void CStyledTextControl::SetSelStyleBits(unsigned bits, unsigned mask, bool redraw) {
    long start = 0;
    long end = 0;
    GetSel(start, end);
    // With only a caret the format is set for the next typed text; the document does not change,
    // so there is no undo step and no change signal. SetSelFace and SetSelPointSize do the same.
    if (start == end) {
        QTextCharFormat format = textCursor().charFormat();
        ApplyStyleWord(format, (StyleWordOf(format) & ~mask) | (bits & mask));
        setCurrentCharFormat(format);
        return;
    }
    SetRangeStyleBits(start, end, bits, mask);
    if (redraw) viewport()->update();
}

template <class Value, class Read>
Value CStyledTextControl::SameOverSelection(Read read, Value mixed) const {
    long start = 0;
    long end = 0;
    GetSel(start, end);
    const std::vector<Segment> segments = SegmentsIn(start, end);
    if (segments.empty()) return read(textCursor().charFormat());
    const Value first = read(segments.front().format);
    for (const Segment& segment : segments) {
        if (read(segment.format) != first) return mixed;
    }
    return first;
}

CString CStyledTextControl::GetSelFontName() const {
    return SameOverSelection<CString>([this](const QTextCharFormat& f) { return FaceOf(f); }, CString());
}

int CStyledTextControl::GetSelPointSize() const {
    // Sizes are compared after PointSizeOf has cut the fractions, so 10.2 and 10.8 points count as
    // the same size, 10.
    return SameOverSelection<int>([this](const QTextCharFormat& f) { return PointSizeOf(f); }, 0);
}

void CStyledTextControl::SetSelFace(std::string_view face, bool redraw) {
    long start = 0;
    long end = 0;
    GetSel(start, end);
    if (start == end) {
        QTextCharFormat format = textCursor().charFormat();
        ApplyFace(format, face);
        setCurrentCharFormat(format);
        return;
    }
    SetRangeFace(start, end, face);
    if (redraw) viewport()->update();
}

void CStyledTextControl::SetSelPointSize(int points, bool redraw) {
    if (points <= 0) return;
    long start = 0;
    long end = 0;
    GetSel(start, end);
    if (start == end) {
        QTextCharFormat format = textCursor().charFormat();
        format.setFontPointSize(points);
        setCurrentCharFormat(format);
        return;
    }
    SetRangePointSize(start, end, points);
    if (redraw) viewport()->update();
}

// --- The control ----------------------------------------------------------

bool CStyledTextControl::GetModify() const {
    return document()->isModified();
}

void CStyledTextControl::SetModify(bool modified) {
    document()->setModified(modified);
}

bool CStyledTextControl::CanUndo() const {
    return !isReadOnly() && document()->isUndoAvailable();
}

void CStyledTextControl::Undo() {
    // The check in CanUndo keeps a read-only control from being changed through its undo history.
    if (CanUndo()) undo();
}

bool CStyledTextControl::CanCut() const {
    return !isReadOnly() && textCursor().hasSelection();
}

bool CStyledTextControl::CanPaste() const {
    // QTextEdit::canPaste asks canInsertFromMimeData about the clipboard, so an installed codec
    // decides here too.
    return !isReadOnly() && canPaste();
}

void CStyledTextControl::PrepareUndo(int, long) {}

int CStyledTextControl::GetContentHeight() const {
    // A control not shown yet has not told its document its width (that
    // happens in the first resize event); the height is that of the text
    // wrapped at the width the control has.
    if (lineWrapMode() == QTextEdit::WidgetWidth && !isVisible()) {
        // Takes the frame off both sides: 200 pixels with a frame of 1 leaves 198. The lower limit
        // of 1 matters because a negative text width tells QTextDocument not to wrap.
        const int width = std::max(1, this->width() - 2 * frameWidth());
        if (document()->textWidth() != width) const_cast<QTextDocument*>(document())->setTextWidth(width);
    }
    // Asking for the page count finishes the layout, which otherwise runs
    // in steps on a timer.
    (void)document()->pageCount();
    const double height = document()->documentLayout()->documentSize().height();
    // Rounds up so that a fraction of a pixel does not cut the last line: a height of 33.4 with a
    // frame of 2 gives 38.
    return static_cast<int>(std::ceil(height)) + 2 * frameWidth();
}

void CStyledTextControl::SetPageArea(int width) {
    setLineWrapMode(width >= 0x7FFF ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
}

void CStyledTextControl::SetReadOnly(bool readOnly) {
    // This call replaces the interaction flags, so the flags below must be set after it. Going
    // back to editable needs nothing more, as the call itself restores the editing flags.
    setReadOnly(readOnly);
    // Selecting and copying stay possible; the keyboard still reaches the
    // control, so Tab walks through read-only fields as through others.
    if (readOnly) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void CStyledTextControl::ShowInvisibles(bool show) {
    m_invisibles = show;
    // Starts from the current option so that its other settings, such as alignment and tab stops,
    // are kept.
    QTextOption option = document()->defaultTextOption();
    QTextOption::Flags flags = option.flags();
    flags.setFlag(QTextOption::ShowTabsAndSpaces, show);
    flags.setFlag(QTextOption::ShowLineAndParagraphSeparators, show);
    option.setFlags(flags);
    document()->setDefaultTextOption(option);
}

void CStyledTextControl::ShowHighlight(bool show) {
    if (m_highlightHidden == !show) return;
    m_highlightHidden = !show;
    QPalette pal = palette();
    if (show) {
        // An empty palette drops the colours set on this widget, so it inherits them again; any
        // other palette change made on the control goes with them.
        pal = QPalette();
    } else {
        // The selection itself stays in place; it is merely drawn in the colours of ordinary text.
        pal.setColor(QPalette::Highlight, pal.color(QPalette::Base));
        pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    }
    setPalette(pal);
}

void CStyledTextControl::ScrollSelectionIntoView() {
    ensureCursorVisible();
}

// --- Loading --------------------------------------------------------------

CStyledTextControl::LoadScope::LoadScope(CStyledTextControl& control)
    : m_control(control), m_block(new QTextCursor(control.document())) {
    // A counter rather than a flag, so scopes may nest. It is raised first so that nothing done
    // below sends a signal.
    ++m_control.m_loading;
    m_control.document()->setUndoRedoEnabled(false);
    m_block->beginEditBlock();
}

CStyledTextControl::LoadScope::~LoadScope() {
    // Qt reports the collected changes when the outermost edit block ends, so this must come
    // before the counter drops; otherwise the load would send the change signals.
    m_block->endEditBlock();
    delete m_block;
    // An inner scope leaves undo switched off; the last one to end restores it and clears the
    // modified state.
    if (--m_control.m_loading == 0) {
        // Switching undo on again starts an empty history.
        m_control.document()->setUndoRedoEnabled(true);
        m_control.document()->setModified(false);
    }
}

// --- Clipboard ------------------------------------------------------------

void CStyledTextControl::SetMimeCodec(IStyledTextMimeCodec* codec) {
    g_codec = codec;
}

IStyledTextMimeCodec* CStyledTextControl::GetMimeCodec() {
    return g_codec;
}

QMimeData* CStyledTextControl::createMimeDataFromSelection() const {
    long start = 0;
    long end = 0;
    GetSel(start, end);
    if (g_codec != nullptr) return g_codec->CreateMimeData(const_cast<CStyledTextControl&>(*this), start, end);
    auto* plain = new QMimeData;
    CString text = GetText(start, end);
    // Paragraph and line breaks both leave as '\n', which ConvertIncoming reads back as a
    // paragraph break.
    std::replace(text.begin(), text.end(), '\r', '\n');
    plain->setText(QString::fromUtf8(ToUtf8(text)));
    return plain;
}

bool CStyledTextControl::canInsertFromMimeData(const QMimeData* source) const {
    if (source == nullptr || isReadOnly()) return false;
    if (g_codec != nullptr) return g_codec->CanInsert(*source);
    return source->hasText();
}

void CStyledTextControl::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || isReadOnly()) return;
    if (g_codec != nullptr) {
        // The result is not used: the caret is scrolled into view whether or not the codec took
        // anything.
        g_codec->Insert(*this, *source);
        ensureCursorVisible();
        return;
    }
    if (source->hasText()) {
        QTextCursor cursor = textCursor();
        // insertText replaces the selection, and converting first keeps one QChar per byte.
        cursor.insertText(ConvertIncoming(source->text()));
        setTextCursor(cursor);
    }
}

// --- Input ----------------------------------------------------------------

void CStyledTextControl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (!m_multiLine && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // An ignored key event goes on to the parent widget, which lets a dialog press its default
        // button.
        event->ignore();
        return;
    }
    const QString text = event->text();
    // Keys such as Backspace carry control characters as text; they fail this test and reach
    // QTextEdit unchanged.
    if (!text.isEmpty() && text.front().isPrint()) {
        const QString converted = ConvertIncoming(text);
        // A copy is sent only when a character had to be replaced: "é" passes as it is, while "ł",
        // which Windows-1252 lacks, goes on as "?".
        if (converted != text) {
            QKeyEvent copy(event->type(), key, event->modifiers(), converted, event->isAutoRepeat(),
                           static_cast<ushort>(event->count()));
            QTextEdit::keyPressEvent(&copy);
            // Qt looks at the original event to decide whether the parent gets it, so the copy's
            // answer is carried back.
            event->setAccepted(copy.isAccepted());
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void CStyledTextControl::inputMethodEvent(QInputMethodEvent* event) {
    // Only the committed text enters the document, so the preedit text is passed on as it is.
    const QString converted = ConvertIncoming(event->commitString());
    if (converted == event->commitString()) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent copy(event->preeditString(), event->attributes());
    // The replacement range refers to text already in the document, not to the commit string, so
    // conversion does not shift it.
    copy.setCommitString(converted, event->replacementStart(), event->replacementLength());
    QTextEdit::inputMethodEvent(&copy);
    event->setAccepted(copy.isAccepted());
}

void CStyledTextControl::focusInEvent(QFocusEvent* event) {
    // The base class goes first, here and in focusOutEvent, so listeners find the control already
    // in its new state.
    QTextEdit::focusInEvent(event);
    emit FocusGained();
}

void CStyledTextControl::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    emit FocusLost();
}

void CStyledTextControl::mousePressEvent(QMouseEvent* event) {
    QTextEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragTimer.start();
    }
}

void CStyledTextControl::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        // Mouse events arrive in viewport coordinates, while the signal promises those of the
        // control. It is sent for moves inside the control as well.
        emit DragAtPoint(viewport()->mapTo(this, event->position().toPoint()));
    }
}

void CStyledTextControl::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_dragTimer.stop();
    }
}

void CStyledTextControl::OnDragTimer() {
    // Asks for the real button state because a release may go to another window; without this the
    // timer would keep running after the drag.
    if (!m_dragging || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        m_dragging = false;
        m_dragTimer.stop();
        return;
    }
    // The pointer is polled because a mouse held still outside the control sends no move events,
    // yet scrolling must go on.
    const QPoint point = mapFromGlobal(QCursor::pos());
    // Inside the control, ordinary move events already extend the selection.
    if (rect().contains(point)) return;
    // Outside the control: the form scrolls, then the selection follows the
    // pointer as a move would extend it.
    emit DragAtPoint(point);
    const QPoint viewportPoint = viewport()->mapFrom(this, point);
    // A move names no button of its own, but the left one must be listed as held for QTextEdit to
    // extend the selection.
    QMouseEvent move(QEvent::MouseMove, QPointF(viewportPoint), QPointF(viewport()->mapToGlobal(viewportPoint)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Calls the base class directly, since the override above would send DragAtPoint a second
    // time.
    QTextEdit::mouseMoveEvent(&move);
}

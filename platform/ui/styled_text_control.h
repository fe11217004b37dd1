#pragma once
// CStyledTextControl: the styled-text engine and its control, on QTextEdit.
//
// The program edits and shows styled text through a small set of engine
// calls (text size, delete, insert, set the face, size or style bits of a
// range, the selection, a walk over the style runs, a range of text) and a
// few notifications. This class offers exactly those on a QTextEdit, in the
// program's terms:
//
// - A position is a byte of the program's text (Windows-1252). The document
//   holds one QChar per byte: a carriage return is a block boundary (the
//   paragraph break), a line feed is U+2028 (a line break inside the block),
//   every other byte is its Windows-1252 code point. Whatever enters from
//   outside (keys, input methods, paste, drop) is converted first; a
//   character Windows-1252 lacks becomes "?". So a document position is a
//   byte offset, with no table between them.
// - The style word (bold 0x0001, italic 0x0002, underline 0x0004,
//   superscript 0x1000, subscript 0x2000) lives whole in the character
//   format's property kStyleWordProperty; the look (weight, slant,
//   underline, vertical alignment) is derived from it, so a word with both
//   superscript and subscript survives although only one can be shown. The
//   face is kept as stored in kFaceProperty (what fontconfig substitutes is
//   only the look), the size as the format's point size.
// - Text is read block by block and fragment by fragment, never through
//   toPlainText (which turns no-break spaces into spaces).
// - Loading (LoadScope) is no undo step and leaves the control unmodified.
// - Tab moves the focus; Enter in a single-line control is left to the
//   dialog.
// - QTextEdit's HTML clipboard is off: copy, cut and drag ask the installed
//   IStyledTextMimeCodec for the selection's data, paste and drop hand the
//   data to it (storage/ui installs the one that carries styled strings);
//   without a codec only plain text moves.
// - A drag selection that leaves the control reports DragAtPoint every
//   kDragScrollIntervalMs, so a form around it can scroll.
//
// Single-threaded, like the whole program.

#include <QPointer>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QTimer>
#include <string_view>
#include <vector>

#include "platform/core/types.h"

class CStyledTextControl;
class QMimeData;

// Style bits of the engine's style word.
enum : unsigned {
    kEngineBold = 0x0001,
    kEngineItalic = 0x0002,
    kEngineUnderline = 0x0004,
    kEngineSuperscript = 0x1000,
    kEngineSubscript = 0x2000,
    kEnginePositionBits = kEngineSuperscript | kEngineSubscript,
    kEngineAllBits = 0xFFFFFFFFu,
};

// What moves styled text to and from the clipboard and drags.
class IStyledTextMimeCodec {
public:
    virtual ~IStyledTextMimeCodec() = default;
    // The data of control's text [start, end) (a new object, owned by the
    // caller).
    virtual QMimeData* CreateMimeData(CStyledTextControl& control, long start, long end) = 0;
    virtual bool CanInsert(const QMimeData& data) = 0;
    // Inserts data at control's selection, replacing it; false when data
    // holds nothing the codec takes.
    virtual bool Insert(CStyledTextControl& control, const QMimeData& data) = 0;
};

// Where an exchange finds a styled-text control by its control id (a form
// view or a dialog that holds such controls implements it beside
// IExchangeControls).
class IStyledTextControlHost {
public:
    virtual ~IStyledTextControlHost() = default;
    virtual CStyledTextControl* GetStyledTextControl(int id) = 0;
};

// One run of a style walk: the characters [offset, next) share one style.
struct StyledTextRunInfo {
    long offset = 0;
    long next = 0;
    unsigned styleWord = 0;
    int pointSize = 0;  // whole points
    CString face;       // as stored
};

class CStyledTextControl : public QTextEdit {
    Q_OBJECT

public:
    static constexpr int kStyleWordProperty = QTextFormat::UserProperty + 1;
    static constexpr int kFaceProperty = QTextFormat::UserProperty + 2;
    static constexpr int kDragScrollIntervalMs = 30;

    explicit CStyledTextControl(QWidget* parent = nullptr);
    ~CStyledTextControl() override;

    // A single-line control shows tab, line feed and carriage return as
    // "^t", "^l", "^p" (the exchange does that) and leaves Enter to its
    // dialog. Multi-line by default.
    void SetMultiLine(bool multiLine) { m_multiLine = multiLine; }
    bool IsMultiLine() const { return m_multiLine; }

    // --- The engine calls -------------------------------------------------
    // Number of characters (bytes).
    long GetTextLength() const;
    // Deletes [start, end) (clipped to the text).
    void DeleteRange(long start, long end, bool redraw = false);
    // Deletes the selected text.
    void DeleteSelection(bool redraw = true);
    // Inserts bytes at position, or at the selection for -1 (the selected
    // text is deleted first). The text takes the style of the insertion
    // point, or of the selection's first character.
    void InsertText(std::string_view bytes, long position, bool redraw = false);
    // The face, the size or style bits of [start, end). For the bits, those
    // under mask take the values of bits, the others are kept.
    void SetRangeFace(long start, long end, std::string_view face);
    void SetRangePointSize(long start, long end, int points);
    void SetRangeStyleBits(long start, long end, unsigned bits, unsigned mask);
    // The face, size and whole style word of [start, end) at once: the
    // three calls above with the mask of all bits, in one step that does not
    // depend on what the range held (loading a field uses it run by run).
    void SetRangeStyle(long start, long end, std::string_view face, int points, unsigned word);
    // The style runs from offset from to the end of the text; neighbours of
    // one style come as one run. Always at least one run: an empty control
    // gives one of length 0 in the style of its insertion point.
    std::vector<StyledTextRunInfo> WalkStyleRuns(long from = 0) const;
    // count bytes from start (clipped to the text).
    CString GetTextRange(long start, long count) const;
    // The bytes of [start, end) (clipped); the whole text by default.
    CString GetText(long start = 0, long end = -1) const;

    // --- The selection ----------------------------------------------------
    // Start and end offsets (start <= end).
    void GetSel(long& start, long& end) const;
    // Places the caret at end with the anchor at start (both clipped) and
    // shows it.
    void SetSel(long start, long end, bool redraw = true);
    void SelectAll(bool redraw = true);
    // Replaces the selection by plain text (one undo step).
    void ReplaceSel(std::string_view text, bool redraw = true);
    // The style bits of the selection's first character (of the insertion
    // point for an empty selection) and the mask of bits that are the same
    // throughout the selection.
    void GetSelStyle(unsigned& bits, unsigned& sameMask) const;
    // 1 when the whole selection has bit, 0 when none of it has, 2 mixed.
    int GetSelStyleCheck(unsigned bit) const;
    // Bits under mask of the selection (of the insertion point for new text
    // when the selection is empty) take the values of bits; one undo step.
    void SetSelStyleBits(unsigned bits, unsigned mask, bool redraw = true);
    // The selection's face and size: "" and 0 when they are not the same
    // throughout.
    CString GetSelFontName() const;
    int GetSelPointSize() const;
    void SetSelFace(std::string_view face, bool redraw = false);
    void SetSelPointSize(int points, bool redraw = true);

    // --- The control ------------------------------------------------------
    // The face and size of new text in an empty control, and what a reader
    // of the control takes as the default.
    void SetDefaultFont(std::string_view face, int points);
    const CString& GetDefaultFace() const { return m_defaultFace; }
    int GetDefaultPointSize() const { return m_defaultPointSize; }

    bool GetModify() const;
    void SetModify(bool modified);
    bool CanUndo() const;
    void Undo();
    // Non-empty selection in an editable control.
    bool CanCut() const;
    bool CanPaste() const;
    // Each change is an undo step of its own here: nothing to prepare.
    void PrepareUndo(int kind, long data = 0);

    // Height of the laid-out content with the frame, in pixels.
    int GetContentHeight() const;
    // Wrapping: a width of 0x7FFF or more means no wrapping; any other
    // width wraps at the control's width.
    void SetPageArea(int width);
    void SetReadOnly(bool readOnly);
    void ShowInvisibles(bool show);
    bool InvisiblesShown() const { return m_invisibles; }
    // Switches the selection's highlight off (another field is current) or
    // on again.
    void ShowHighlight(bool show);
    // Scrolls the caret into view.
    void ScrollSelectionIntoView();

    // --- Loading ----------------------------------------------------------
    // While a LoadScope lives, changes are no undo steps and send no
    // notifications; at its end the undo history is empty, the control is
    // unmodified and laid out once.
    class LoadScope {
    public:
        explicit LoadScope(CStyledTextControl& control);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        CStyledTextControl& m_control;
        QTextCursor* m_block;
    };
    bool IsLoading() const { return m_loading > 0; }

    // --- Clipboard --------------------------------------------------------
    // The process's codec (nullptr: plain text only). Not owned.
    static void SetMimeCodec(IStyledTextMimeCodec* codec);
    static IStyledTextMimeCodec* GetMimeCodec();

    // --- Text conversion --------------------------------------------------
    // Bytes as document text: CR a paragraph separator (U+2029), LF U+2028,
    // every other byte its Windows-1252 character.
    static QString ToDocumentText(std::string_view bytes);
    // Document text back to bytes: U+2029 and "\n" CR, U+2028 LF, a
    // character Windows-1252 lacks "?".
    static CString FromDocumentText(QStringView text);
    // Text from outside as the document may hold it: line breaks as
    // paragraph breaks ("\r\n", "\r", "\n", U+2029), U+2028 kept, every
    // other character through Windows-1252 ("?" when it has none).
    static QString ConvertIncoming(QStringView text);

    // The look of a style word, with the word stored whole.
    static void ApplyStyleWord(QTextCharFormat& format, unsigned word);
    static unsigned StyleWordOf(const QTextCharFormat& format);
    CString FaceOf(const QTextCharFormat& format) const;
    int PointSizeOf(const QTextCharFormat& format) const;
    // The format of a face, a size (0: the default) and a style word.
    QTextCharFormat StyleFormat(std::string_view face, int points, unsigned word) const;
    // The plain format in the default face and size.
    QTextCharFormat DefaultFormat() const { return StyleFormat(m_defaultFace, m_defaultPointSize, 0); }
    // Makes new text at an empty control's start take format.
    void SetInsertionFormat(const QTextCharFormat& format);

signals:
    // The text changed (the engine's "content about to change": the content
    // height is already the new one).
    void ContentAboutToChange();
    // The change is complete.
    void ChangeDone();
    // The caret or the selection moved.
    void CaretMoved();
    // A drag selection is at point (control coordinates).
    void DragAtPoint(QPoint point);
    void FocusGained();
    void FocusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // A stretch of the document with one format: a fragment's part, or a
    // block separator (one character).
    struct Segment {
        long start;
        long end;
        QTextCharFormat format;
    };
    std::vector<Segment> SegmentsIn(long start, long end) const;
    template <class Change>
    void ChangeRange(long start, long end, Change change);
    // read's value over the selection (of the insertion point when it is
    // empty), or mixed when it differs.
    template <class Value, class Read>
    Value SameOverSelection(Read read, Value mixed) const;
    // The format new text takes at position (the character before it, the
    // first of its block at a block start).
    QTextCharFormat FormatAt(long position) const;
    long Clip(long position) const;
    // A cursor with the anchor at start and the position at end (clipped).
    QTextCursor RangeCursor(long start, long end) const;
    void OnDragTimer();

    bool m_multiLine = true;
    CString m_defaultFace = "MS Sans Serif";
    int m_defaultPointSize = 8;
    bool m_invisibles = false;
    bool m_highlightHidden = false;
    int m_loading = 0;
    bool m_dragging = false;
    QTimer m_dragTimer;
};

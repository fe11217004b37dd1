/*
 * Drives a text control that works in Windows-1252 bytes and style words, through its own methods,
 * through made-up key, mouse and input-method events, and through the Ctrl shortcuts. Most tests
 * load text with Fill, act on a selection or caret, then compare the text, the runs or the
 * per-character words that Words returns. QApplication::sendEvent delivers an event before it
 * returns, so checks can follow it directly; focus changes get a processEvents pass first.
 */
#include "platform/ui/styled_text_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "platform/ui/styled_text_shortcut.h"

namespace {

// A control holding text with the style word of each range: {start, end,
// word}.
struct Range {
    // Byte positions, with end left out: {0, 2} in "abcd" covers a and b.
    long start;
    long end;
    unsigned word;
};

// Replaces all content, so a test can call it again on the same control. The load scope lasts
// until the function returns and so covers the deletion, the insertion and the styling; this is
// what keeps them out of the undo history and the notifications. The mask of all bits makes each
// range take exactly its word, and where ranges overlap the later one wins.
void Fill(CStyledTextControl& control, std::string_view text, std::initializer_list<Range> ranges) {
    CStyledTextControl::LoadScope load(control);
    control.DeleteRange(0, control.GetTextLength());
    control.InsertText(text, 0);
    for (const Range& r : ranges) control.SetRangeStyleBits(r.start, r.end, r.word, kEngineAllBits);
}

// The style word of every character.
std::vector<unsigned> Words(const CStyledTextControl& control) {
    std::vector<unsigned> words;
    // Spreads runs out to one entry per character, so a check on style bits does not depend on
    // where runs are split: a bold run from 0 to 2 gives two bold entries.
    for (const StyledTextRunInfo& run : control.WalkStyleRuns()) {
        for (long i = run.offset; i < run.next; ++i) words.push_back(run.styleWord);
    }
    return words;
}

// Sends the press alone, without a release, straight to the target whether or not it has the
// focus.
void SendKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&target, &press);
}

TEST(StyledTextControl, PositionsAreBytesWithBreaksAsOneCharacter) {
    CStyledTextControl control;
    Fill(control, "ab\rcd\nef\xA0g\x80", {});
    EXPECT_EQ(control.GetTextLength(), 11);
    EXPECT_EQ(control.GetText(), "ab\rcd\nef\xA0g\x80");
    // The second argument is a length, not an end: four characters from position 2 are \r, c, d
    // and \n.
    EXPECT_EQ(control.GetTextRange(2, 4), "\rcd\n");
    // A length past the end is cut: of the 100 asked for, only positions 9 and 10 exist.
    EXPECT_EQ(control.GetTextRange(9, 100), "g\x80");
    // \r starts a new paragraph, which is a block in the document, while \n is a line break within
    // one; hence two blocks, not three.
    EXPECT_EQ(control.document()->blockCount(), 2);
}

TEST(StyledTextControl, StyleBitsUnderMaskOnly) {
    CStyledTextControl control;
    Fill(control, "abcdef", {{0, 6, kEngineBold | kEngineItalic}});
    // Italic is in the mask but not in the value, so it is cleared; underline is in both, so it is
    // set; bold is outside the mask and stays. Characters 2 and 3 go from bold italic to bold
    // underline.
    control.SetRangeStyleBits(2, 4, kEngineUnderline, kEngineUnderline | kEngineItalic);
    const unsigned bi = kEngineBold | kEngineItalic;
    const unsigned bu = kEngineBold | kEngineUnderline;
    EXPECT_EQ(Words(control), (std::vector<unsigned>{bi, bi, bu, bu, bi, bi}));
}

TEST(StyledTextControl, ReplacingASelectionKeepsItsFirstStyle) {
    // Insert Symbol: the selection takes the symbol's face, then the
    // character replaces it.
    CStyledTextControl control;
    Fill(control, "abcd", {{1, 3, kEngineItalic}});
    control.SetSel(1, 3);
    control.SetSelFace("Symbol");
    control.ReplaceSel("x");
    EXPECT_EQ(control.GetText(), "axd");
    const std::vector<StyledTextRunInfo> runs = control.WalkStyleRuns();
    // The new x differs from its neighbours in face and in italic, so a, x and d are a run each.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].face, "Symbol");
    EXPECT_EQ(runs[1].styleWord, kEngineItalic);
    // With a caret the insertion point's face is set for the new text.
    control.SetSel(3, 3);
    // Nothing is selected at position 3, the end of "axd", so the face has no text to change and
    // must wait for the next insertion.
    control.SetSelFace("Arial");
    control.ReplaceSel("y");
    EXPECT_EQ(control.WalkStyleRuns().back().face, "Arial");
}

TEST(StyledTextControl, SuperscriptWithSubscriptSurvivesInTheWord) {
    CStyledTextControl control;
    // A QTextCharFormat has a single vertical alignment and cannot express both positions at once,
    // so the word has to keep the two bits itself.
    Fill(control, "x", {{0, 1, kEngineSuperscript | kEngineSubscript}});
    EXPECT_EQ(Words(control), (std::vector<unsigned>{kEngineSuperscript | kEngineSubscript}));
}

TEST(StyledTextControl, FacesReadBackAsStored) {
    CStyledTextControl control;
    Fill(control, "abc", {});
    // The name must come back as given, even though no such font is installed and another one
    // would be drawn.
    control.SetRangeFace(0, 3, "Nonexistent Face 123");
    control.SetRangePointSize(1, 2, 17);
    const std::vector<StyledTextRunInfo> runs = control.WalkStyleRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].face, "Nonexistent Face 123");
    EXPECT_EQ(runs[1].pointSize, 17);
    // Only the middle character was given a size; 8 is what text has when none was set.
    EXPECT_EQ(runs[2].pointSize, 8);
}

TEST(StyledTextControl, SelectionChecksAndToggles) {
    // Each step: the selection, the key, the words after it, the bold check
    // before it.
    CStyledTextControl control;
    Fill(control, "abcd", {{0, 2, kEngineBold}});
    control.SetSel(0, 4);
    // The check has three answers: 0 when no selected character has the style, 1 when all have it,
    // 2 when some do.
    EXPECT_EQ(control.GetSelStyleCheck(kEngineBold), 2) << "half bold is mixed";
    EXPECT_EQ(control.GetSelStyleCheck(kEngineItalic), 0);
    ToggleStyledTextStyle(control, kEngineBold, kEngineBold);
    EXPECT_EQ(Words(control), (std::vector<unsigned>(4, kEngineBold))) << "half bold becomes bold";
    EXPECT_EQ(control.GetSelStyleCheck(kEngineBold), 1);
    ToggleStyledTextStyle(control, kEngineBold, kEngineBold);
    EXPECT_EQ(Words(control), (std::vector<unsigned>(4, 0u))) << "bold becomes plain";

    Fill(control, "xy", {{0, 2, kEngineSubscript}});
    control.SetSel(0, 2);
    // The last argument is the mask of bits to replace. With both position bits in it, setting
    // superscript also clears subscript; with superscript alone as the mask, both would remain.
    ToggleStyledTextStyle(control, kEngineSuperscript, kEnginePositionBits);
    EXPECT_EQ(Words(control), (std::vector<unsigned>(2, kEngineSuperscript))) << "superscript replaces subscript";
}

TEST(StyledTextControl, LoadIsNoUndoStepAndLeavesItUnmodified) {
    CStyledTextControl control;
    // The spy is connected before Fill, so a notification sent during loading would be counted.
    QSignalSpy changes(&control, &CStyledTextControl::ChangeDone);
    Fill(control, "loaded", {{0, 3, kEngineBold}});
    EXPECT_EQ(changes.count(), 0) << "loading sends no notifications";
    EXPECT_FALSE(control.GetModify());
    EXPECT_FALSE(control.CanUndo());
    control.SetSel(6, 6);
    control.InsertText("!", -1);
    EXPECT_TRUE(control.GetModify());
    EXPECT_GE(changes.count(), 1);
    ASSERT_TRUE(control.CanUndo());
    control.Undo();
    EXPECT_EQ(control.GetText(), "loaded");
    // One undo uses up the history: the typed mark can be taken back, the loaded text cannot.
    EXPECT_FALSE(control.CanUndo());
}

TEST(StyledTextControl, KeysAndInputMethodsGoThroughWindows1252) {
    CStyledTextControl control;
    control.show();
    control.setFocus();
    SendKey(control, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // This emoji takes two UTF-16 units in a QString but must give one question mark, so the pair
    // has to be converted as a whole.
    SendKey(control, 0, Qt::NoModifier, QString::fromUtf8("\xF0\x9F\x98\x80"));
    SendKey(control, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(control.GetText(), "a?b");
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xE2\x82\xAC\xE4\xB8\xAD"));  // euro sign, a CJK character
    QApplication::sendEvent(&control, &commit);
    // The euro sign exists in Windows-1252 as byte 0x80; the CJK character does not and becomes a
    // question mark.
    EXPECT_EQ(control.GetText(), "a?b\x80?");
}

TEST(StyledTextControl, EnterBreaksParagraphsOnlyInMultiLineControls) {
    for (bool multiLine : {true, false}) {
        CStyledTextControl control;
        control.SetMultiLine(multiLine);
        control.show();
        Fill(control, "ab", {});
        control.SetSel(1, 1);
        // Built here instead of through SendKey because the test reads the accepted flag
        // afterwards. A key event starts out accepted, so the single-line control has to ignore it
        // for a parent dialog to get it.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(&control, &enter);
        EXPECT_EQ(control.GetText(), multiLine ? "a\rb" : "ab");
        EXPECT_EQ(enter.isAccepted(), multiLine) << "a dialog's default button takes it";
        QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
        if (multiLine) {
            // The caret stands after the \r of the first Enter, so \n lands between it and b. The
            // two are separate breaks, not one CRLF pair.
            QApplication::sendEvent(&control, &shiftEnter);
            EXPECT_EQ(control.GetText(), "a\r\nb") << "Shift+Enter is a line break";
        }
    }
}

TEST(StyledTextControl, NotificationsForChangesCaretAndFocus) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* control = new CStyledTextControl;
    auto* other = new QLineEdit;
    // addWidget makes the control a child of the form, which deletes it; the spies below are
    // declared later and so go first.
    layout->addWidget(control);
    layout->addWidget(other);
    form.show();
    QSignalSpy about(control, &CStyledTextControl::ContentAboutToChange);
    QSignalSpy done(control, &CStyledTextControl::ChangeDone);
    QSignalSpy caret(control, &CStyledTextControl::CaretMoved);
    QSignalSpy focus(control, &CStyledTextControl::FocusGained);
    control->setFocus();
    // A widget gets the focus only while its window is active, and the events that activate it may
    // still be queued.
    QApplication::processEvents();
    EXPECT_EQ(focus.count(), 1);
    SendKey(*control, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(about.count(), 1);
    EXPECT_EQ(done.count(), 1);
    EXPECT_GE(caret.count(), 1);
    // Tab moves the focus on instead of typing a tab.
    SendKey(*control, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::processEvents();
    EXPECT_EQ(control->GetText(), "x");
    EXPECT_TRUE(other->hasFocus());
}

TEST(StyledTextControl, DragSelectionReportsWhereThePointerIs) {
    CStyledTextControl control;
    control.resize(200, 60);
    control.show();
    Fill(control, "some text to drag over", {});
    QSignalSpy drags(&control, &CStyledTextControl::DragAtPoint);
    QWidget* viewport = control.viewport();
    const QPointF start(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, start, viewport->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Mouse events go to the viewport, since that is the child that receives them in a scroll
    // area.
    QApplication::sendEvent(viewport, &press);
    const QPointF below(20, 150);  // under the control: a form would scroll
    QMouseEvent move(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_EQ(drags.count(), 1);
    // The signal gives the point in the control's coordinates, so the viewport's offset has to be
    // added to the event's position.
    EXPECT_EQ(drags.at(0).at(0).toPoint(), viewport->mapTo(&control, below.toPoint()));
    QMouseEvent release(QEvent::MouseButtonRelease, below, viewport->mapToGlobal(below), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    // This move still claims that the left button is down, so the control must have ended the drag
    // at the release rather than rely on the button state.
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(drags.count(), 1) << "no drag after the release";
}

TEST(StyledTextControl, NotificationsSeeTheNewContentHeight) {
    CStyledTextControl control;
    control.resize(200, 200);
    control.show();
    Fill(control, "one", {});
    QApplication::processEvents();
    int seenAbout = 0;
    int seenDone = 0;
    QObject::connect(&control, &CStyledTextControl::ContentAboutToChange,
                     [&] { seenAbout = control.GetContentHeight(); });
    QObject::connect(&control, &CStyledTextControl::ChangeDone, [&] { seenDone = control.GetContentHeight(); });
    const int before = control.GetContentHeight();
    control.SetSel(3, 3);
    // Both keys overwrite the two seen values, so those compared below come from the t, typed on
    // the line that Return added.
    SendKey(control, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    SendKey(control, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
    const int after = control.GetContentHeight();
    EXPECT_GT(after, before);
    EXPECT_EQ(seenAbout, after);
    EXPECT_EQ(seenDone, after);
}

TEST(StyledTextControl, ContentHeightGrowsWithLines) {
    CStyledTextControl control;
    control.resize(200, 40);
    Fill(control, "", {});
    const int empty = control.GetContentHeight();
    Fill(control, "one\rtwo\rthree", {});
    // Read before the control is ever shown, so the text must be laid out without waiting for a
    // paint or show event.
    const int threeLines = control.GetContentHeight();
    EXPECT_GT(threeLines, empty);
    // Shown, the control reports the same.
    control.show();
    QApplication::processEvents();
    EXPECT_EQ(control.GetContentHeight(), threeLines);
}

TEST(StyledTextShortcut, OnlyInsideDialogsWithCtrl) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<unsigned> expected;  // words of "ab" with "a" bold, all selected
    };
    const unsigned b = kEngineBold;
    const Case cases[] = {
        {"Ctrl+B bolds a half-bold selection", Qt::Key_B, Qt::ControlModifier, {b, b}},
        {"Ctrl+I", Qt::Key_I, Qt::ControlModifier, {b | kEngineItalic, kEngineItalic}},
        {"Ctrl+U", Qt::Key_U, Qt::ControlModifier, {b | kEngineUnderline, kEngineUnderline}},
        {"Ctrl+T plain", Qt::Key_T, Qt::ControlModifier, {0, 0}},
        {"Ctrl+= subscript", Qt::Key_Equal, Qt::ControlModifier, {b | kEngineSubscript, kEngineSubscript}},
        {"Ctrl+Shift+= superscript", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier,
         {b | kEngineSuperscript, kEngineSuperscript}},
        {"B without Ctrl", Qt::Key_B, Qt::NoModifier, {b, 0}},
    };
    for (const Case& c : cases) {
        QDialog dialog;
        auto* control = new CStyledTextControl(&dialog);
        Fill(*control, "ab", {{0, 1, kEngineBold}});
        control->SelectAll();
        QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
        // Called directly, not through an event, so that the return value can be checked: true
        // means the key was used up.
        const bool handled = ProcessStyledTextShortcut(control, &key);
        EXPECT_EQ(handled, c.modifiers.testFlag(Qt::ControlModifier)) << c.name;
        EXPECT_EQ(Words(*control), c.expected) << c.name;
    }
    // In a frame window the command route has the keys.
    QMainWindow frame;
    // The control and key are as before; only the top window differs. False leaves the key for the
    // frame's own commands.
    auto* control = new CStyledTextControl(&frame);
    Fill(*control, "ab", {});
    control->SelectAll();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(ProcessStyledTextShortcut(control, &key));
    EXPECT_EQ(Words(*control), (std::vector<unsigned>{0, 0}));
}

TEST(StyledTextShortcut, SubscriptAndSuperscriptReplaceEachOther) {
    QDialog dialog;
    auto* control = new CStyledTextControl(&dialog);
    Fill(*control, "x", {{0, 1, kEngineSuperscript}});
    control->SelectAll();
    QKeyEvent sub(QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_TRUE(ProcessStyledTextShortcut(control, &sub));
    EXPECT_EQ(Words(*control), (std::vector<unsigned>{kEngineSubscript}));
    // Shift turns the = key into Key_Plus on a US layout, so the superscript shortcut is matched
    // under that key.
    QKeyEvent super(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(ProcessStyledTextShortcut(control, &super));
    EXPECT_EQ(Words(*control), (std::vector<unsigned>{kEngineSuperscript}));
    // The bit is now set on the whole selection, so the toggle clears it: subscript, superscript,
    // then 0.
    ASSERT_TRUE(ProcessStyledTextShortcut(control, &super));
    EXPECT_EQ(Words(*control), (std::vector<unsigned>{0u})) << "a second superscript clears it";
}

}  // namespace

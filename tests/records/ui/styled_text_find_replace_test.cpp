// Find and Replace in a styled-text view as a user meets them: the one
// shared dialog, its buttons, the searches and the replacements.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "records/ui/paige_view.h"
#include "storage/ui/styled_text_exchange.h"
#include "tests/support/scripted_ui.h"

namespace {

// Exercises Find and Replace on a styled-text view, partly through the dialog's buttons and partly
// by direct calls, and checks the text, the selection and the beeps. TestView counts beeps instead
// of sounding them, which makes a failed search visible to a test. The dialog is held in state
// shared by the process and not by the view, so the fixture deletes it after each test. Selections
// are character offsets, the end being one past the last character, and a paragraph break counts
// as one character.
class TestView : public CPaigeView {
public:
    int beeps = 0;

protected:
    void Beep() override { ++beeps; }
};

class StyledTextFindReplace : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(300, 200);
        view.show();
        view.OnInitialUpdate();
    }
    void TearDown() override {
        // The shared pointer reads null once the dialog is gone, so a test that closed it leaves
        // nothing to delete here. A dialog left open would be met by the next test.
        if (FindReplaceState& state = GetFindReplaceState(); state.dialog != nullptr) delete state.dialog.data();
    }
    void Load(const CStyledString& text) { SetControlStyledText(view, text); }
    // The reference is good until the dialog closes or is opened in the other mode, which destroys
    // this one.
    CFindReplaceDialog& Open(int mode) {
        view.ShowFindReplaceDialog(mode);
        CFindReplaceDialog* dialog = GetFindReplaceState().dialog.data();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // Start and end are equal when nothing is selected.
    std::pair<long, long> Sel() const {
        long s = 0;
        long e = 0;
        view.GetSel(s, e);
        return {s, e};
    }

    TestView view;
};

TEST_F(StyledTextFindReplace, FindNextWithEscapesCaseAndDirection) {
    Load(CStyledString("xa\tb Abc\rdef abc"));
    CFindReplaceDialog& dialog = Open(CFindReplaceDialog::kFind);
    EXPECT_FALSE(dialog.FindNextButton().isEnabled()) << "idle while the find text is empty";
    // In the find text ^t stands for a tab and ^p for a paragraph break. The text has x at 0, a at
    // 1, the tab at 2 and b at 3, hence the selection 1 to 4.
    dialog.FindEdit().setText(QStringLiteral("a^tb"));
    EXPECT_TRUE(dialog.FindNextButton().isEnabled());
    dialog.FindNextButton().click();
    EXPECT_EQ(Sel(), (std::pair<long, long>{1, 4})) << "a, tab, b";

    dialog.FindEdit().setText(QStringLiteral("c^pd"));
    dialog.FindNextButton().click();
    EXPECT_EQ(Sel(), (std::pair<long, long>{7, 10})) << "across the paragraph break";

    // The search goes on from the end of the selection at 10, so it passes over "Abc" at 5 and
    // finds the last word at 13.
    dialog.FindEdit().setText(QStringLiteral("abc"));
    dialog.FindNextButton().click();
    EXPECT_EQ(Sel(), (std::pair<long, long>{13, 16}));
    // Upwards the search starts before the selection at 13, and the nearest match is "Abc" at 5.
    dialog.UpButton()->setChecked(true);
    dialog.FindNextButton().click();
    EXPECT_EQ(Sel(), (std::pair<long, long>{5, 8})) << "up, case ignored";
    dialog.MatchCaseBox().setChecked(true);
    const int before = view.beeps;
    dialog.FindNextButton().click();
    EXPECT_EQ(view.beeps, before + 1) << "no lower-case abc above";
    // A search that fails leaves the selection where it was.
    EXPECT_EQ(Sel(), (std::pair<long, long>{5, 8}));
}

TEST_F(StyledTextFindReplace, FindNextAtTheEndBeeps) {
    Load(CStyledString("abc"));
    view.SetSel(3, 3);
    // The only match lies before the caret at 3, so this also shows that the search does not wrap
    // round to the start.
    EXPECT_FALSE(view.FindNext("abc", true, false));
    EXPECT_EQ(view.beeps, 1);
    EXPECT_EQ(Sel(), (std::pair<long, long>{3, 3}));
}

TEST_F(StyledTextFindReplace, ReplaceReplacesAnySelectionThenSearchesOn) {
    Load(CStyledString("one two one"));
    CFindReplaceDialog& dialog = Open(CFindReplaceDialog::kReplace);
    view.SetSel(4, 7);  // "two", not a match
    dialog.FindEdit().setText(QStringLiteral("one"));
    dialog.ReplaceEdit()->setText(QStringLiteral("1"));
    dialog.ReplaceButton()->click();
    // The selected "two" at 4 to 7 becomes "1", and the search continues behind it at 5. That
    // finds the "one" now at 6 to 9, while the one at 0 is left alone.
    EXPECT_EQ(view.GetText(), "one 1 one");
    EXPECT_EQ(Sel(), (std::pair<long, long>{6, 9}));
}

TEST_F(StyledTextFindReplace, ReplaceAllGoesOnAfterTheInsertedText) {
    Load(CStyledString("a\rbanana"));
    view.SetSel(5, 8);
    CFindReplaceDialog& dialog = Open(CFindReplaceDialog::kReplace);
    dialog.FindEdit().setText(QStringLiteral("a"));
    // The replacement contains the find text. Searching on from inside the inserted "aa" would
    // find it again without end, so each search must start behind it.
    dialog.ReplaceEdit()->setText(QStringLiteral("aa"));
    bxtest::ScriptedProgressFactory progress;
    // Installed before the click, because Replace All reports its progress while it runs; progress
    // is declared first so that it outlives the installation.
    bxtest::ScopedProgress install(progress);
    dialog.ReplaceAllButton()->click();
    EXPECT_EQ(view.GetText(), "aa\rbaanaanaa");
    EXPECT_EQ(progress.Last().caption, "Replacing...");
    EXPECT_EQ(progress.Last().steps.size(), 4u) << "one step per match of the original text";
    EXPECT_EQ(Sel(), (std::pair<long, long>{5, 8})) << "the old offsets, not moved by the replacements";
}

TEST_F(StyledTextFindReplace, ReplaceAllClampsTheSelectionToAShorterText) {
    Load(CStyledString("xxxxxxxx"));
    view.SetSel(6, 8);
    bxtest::ScriptedProgressFactory progress;
    bxtest::ScopedProgress install(progress);
    view.ReplaceAll("xx", "", false);
    EXPECT_EQ(view.GetText(), "");
    // Four matches replaced by nothing leave a text of length 0, so the old offsets 6 and 8 are
    // both cut back to 0.
    EXPECT_EQ(Sel(), (std::pair<long, long>{0, 0}));
}

TEST_F(StyledTextFindReplace, ReplaceAllCancelledKeepsWhatWasReplaced) {
    Load(CStyledString("a-a-a-a"));
    view.SetSel(2, 3);
    bxtest::ScriptedProgressFactory progress;
    progress.CancelAtStep(2);
    bxtest::ScopedProgress install(progress);
    view.ReplaceAll("a", "b", false);
    // The cancel takes effect at the second step, before that match is replaced. The first
    // replacement is not undone, and the selection is put back as after a full run.
    EXPECT_EQ(view.GetText(), "b-a-a-a");
    EXPECT_EQ(Sel(), (std::pair<long, long>{2, 3}));
}

TEST_F(StyledTextFindReplace, OneDialogPerProcess) {
    Load(CStyledString("text"));
    CFindReplaceDialog* replace = &Open(CFindReplaceDialog::kReplace);
    EXPECT_EQ(&Open(CFindReplaceDialog::kReplace), replace) << "the same mode reuses the dialog";
    // A guarded pointer turns null when the dialog is destroyed, which the plain pointer could not
    // show.
    QPointer<CFindReplaceDialog> old = replace;
    CFindReplaceDialog& find = Open(CFindReplaceDialog::kFind);
    EXPECT_TRUE(old.isNull()) << "Find closes the Replace dialog";
    EXPECT_EQ(find.GetMode(), CFindReplaceDialog::kFind);
    // The Find dialog has no replacement field, so the accessor returns null and callers must know
    // the mode.
    EXPECT_EQ(find.ReplaceEdit(), nullptr);
    EXPECT_TRUE(find.FindEdit().text().isEmpty());

    // A second view takes the same dialog over.
    TestView other;
    other.show();
    SetControlStyledText(other, CStyledString("more"));
    other.ShowFindReplaceDialog(CFindReplaceDialog::kReplace);
    EXPECT_NE(GetFindReplaceState().dialog.data(), nullptr);
    EXPECT_EQ(GetFindReplaceState().dialog->GetMode(), CFindReplaceDialog::kReplace);
    GetFindReplaceState().dialog->close();
    // Pending events run before the check, so it does not depend on the dialog being destroyed
    // within close itself.
    QApplication::processEvents();
    EXPECT_EQ(GetFindReplaceState().dialog.data(), nullptr) << "closing forgets it";
}

TEST_F(StyledTextFindReplace, EditCommandsFollowTheControl) {
    Load(CStyledString(""));
    CCmdUI ui(kPaigeEditFind);
    view.OnUpdateCommand(&ui);
    EXPECT_FALSE(ui.m_bEnabled) << "Find needs text";
    Load(CStyledString("abc"));
    // Each query gets a fresh CCmdUI, so no enabled state is carried over from an earlier one.
    CCmdUI find(kPaigeEditFind);
    view.OnUpdateCommand(&find);
    EXPECT_TRUE(find.m_bEnabled);
    CCmdUI copy(57634);
    view.OnUpdateCommand(&copy);
    EXPECT_FALSE(copy.m_bEnabled) << "nothing selected";
    ASSERT_TRUE(view.OnCommand(57642));  // Select All
    EXPECT_EQ(Sel(), (std::pair<long, long>{0, 3}));
    CCmdUI copyNow(57634);
    view.OnUpdateCommand(&copyNow);
    EXPECT_TRUE(copyNow.m_bEnabled);
    ASSERT_TRUE(view.OnCommand(57632));  // Clear
    EXPECT_EQ(view.GetText(), "");
    CCmdUI undo(57643);
    view.OnUpdateCommand(&undo);
    EXPECT_TRUE(undo.m_bEnabled);
    ASSERT_TRUE(view.OnCommand(57643));
    // A single Undo brings back the whole text that Clear removed.
    EXPECT_EQ(view.GetText(), "abc");
}

}  // namespace

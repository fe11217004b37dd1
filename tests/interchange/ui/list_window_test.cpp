// The term and journal list windows in the whole program (offscreen): the
// grid's headings and widths, Add, Edit and Delete through their dialogs and
// questions, the highlight and the commands' states, the dialogs' checks,
// the font and widths kept for the next window, two windows on one list, a
// list left alone keeping its bytes, and the screenshots.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <deque>
#include <fstream>
#include <iterator>

#include "base/option_settings.h"
#include "framework/file_locations.h"
#include "framework/open_files.h"
#include "records/ui/insert_term_dialog.h"
#include "platform/core/file_system.h"
#include "framework/ui/main_frame.h"
#include "interchange/list_doc.h"
#include "interchange/list_view_rules.h"
#include "interchange/ui/list_dialogs.h"
#include "interchange/ui/list_frame.h"
#include "interchange/ui/list_view.h"
#include "interchange/ui/list_windows.h"
#include "platform/core/ui_services.h"
#include "platform/ui/qt_message_box.h"
#include "storage/ui/styled_text_exchange.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

// Binary mode keeps line ends and every other byte as stored. A file that can't be opened gives an
// empty string, so a caller comparing two reads must first check that one isn't empty.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Texts = std::vector<std::array<CString, 3>>;

// A test calls StartLists first, then makes a list file and opens it. Dialogs are answered by the
// function given to AnswerDialogs, message boxes by the queue in answers. Entries reads the list's
// file and Grid gives the view's state, so a test can check the two separately.
class ListWindowTest : public rectest::RecordWindowTest {
protected:
    void TearDown() override {
        // The dialog hook is set through a free function and outlives the test, while the function
        // in it holds this fixture's pointer. It is emptied here so that no later dialog calls
        // into a destroyed fixture.
        SetListDialogExec({});
        rectest::RecordWindowTest::TearDown();
    }

    void StartLists() {
        // An application held from before is destroyed first. Left to the assignment further down,
        // it would live on beside the new one while that is being built, and the settings would be
        // reset under it.
        app.reset();
        ResetOptionSettings();
        CAppStartOptions options = apptest::TestOptions(dir, &shift);
        // The options are moved into the application, so the document classes and the window
        // installers have to be set on them before it is built.
        options.adjustTemplateClasses = [](CAppTemplateClasses& classes) {
            classes.database = RUNTIME_CLASS(DBDocument);
            classes.termList = RUNTIME_CLASS(CTermListDoc);
            classes.journalList = RUNTIME_CLASS(CJournalListDoc);
        };
        options.installWindows = [](CBibrexWinApp& a) {
            InstallRecordWindows(a);
            InstallListWindows(a);
        };
        app = std::make_unique<CBibrexWinApp>(std::move(options));
        apptest::Unattended(*app, &messages, &openPrompts);
        // Message boxes take the queued answers (then their first button).
        app->Services().MessageBox().TEST_exec = [this](QMessageBox& box) -> QAbstractButton* {
            messages.push_back(box.text());
            // Each box uses up one answer, even when it has no such button; it then falls back to
            // its first button. With Cancel queued, a box offering only OK takes OK, and the next
            // box finds the queue empty.
            if (!answers.empty()) {
                const QMessageBox::StandardButton want = answers.front();
                answers.pop_front();
                if (QAbstractButton* b = box.button(want)) return b;
            }
            return box.buttons().isEmpty() ? nullptr : box.buttons().front();
        };
        // A failed assert returns from StartLists only, not from the test that called it.
        ASSERT_TRUE(app->InitInstance({}));
        QCoreApplication::processEvents();
        Frame().resize(1000, 700);
    }

    // A list file at dir/name with the entries given (text 1, 2, 3).
    template <class Doc>
    CString MakeList(const char* name, const std::vector<std::array<const char*, 3>>& entries) {
        return MakeListAt<Doc>(dir.File(name), entries);
    }
    template <class Doc>
    CString MakeListAt(const CString& path, const std::vector<std::array<const char*, 3>>& entries) {
        // The list is written through a document of its own, outside the application, and closed
        // again, so that the test later opens a finished file.
        Doc doc;
        // The document is on the stack. Closing a document deletes it when this flag is set, which
        // would be a delete of a local object.
        doc.m_bAutoDelete = false;
        EXPECT_TRUE(doc.OpenFile(path, kOpenCreateIfMissing));
        for (const auto& e : entries) {
            CListEntry entry{CStyledString(e[0]), CStyledString(e[1]), CStyledString(e[2])};
            EXPECT_TRUE(doc.GetFile().AddEntry(entry));
        }
        // Committed before the close, so that the entries are in the file when the path is opened
        // again.
        doc.GetFile().Commit();
        doc.OnCloseDocument();
        return path;
    }

    // Opens path as the user does and returns its list window.
    CListFrame* OpenList(const CString& path) {
        // The call gives back a document, not a window, so the frame is looked up among the MDI
        // children by the document it shows. With several lists open, this is what picks the right
        // one.
        CDocument* doc = app->OpenDocumentFile(path);
        EXPECT_NE(doc, nullptr);
        if (doc == nullptr) return nullptr;
        CListFrame* frame = nullptr;
        for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList()) {
            auto* each = dynamic_cast<CListFrame*>(sub);
            if (each != nullptr && each->GetActiveDocument() == doc) frame = each;
        }
        EXPECT_NE(frame, nullptr);
        if (frame != nullptr) {
            // showNormal takes the window out of a maximised state, in which the fixed size on the
            // next line wouldn't hold. The same size in each test keeps column widths and
            // screenshots comparable.
            frame->showNormal();
            frame->resize(720, 400);
        }
        Settle();
        return frame;
    }
    // A second window on frame's document.
    CListFrame* SecondWindow(CListFrame& frame) {
        // The frame must show a list document. The new window gets the same document object rather
        // than a second opening of the file, so the two windows share one list.
        auto* doc = dynamic_cast<CGenericListDoc*>(frame.GetActiveDocument());
        CListFrame* second = MakeListFrame(Frame().Router(), *doc);
        Frame().MdiArea().addSubWindow(second);
        second->show();
        second->resize(720, 400);
        Settle();
        return second;
    }

    static CListView& View(CListFrame& frame) { return *frame.GetListView(); }
    static CListGrid& Grid(CListFrame& frame) { return View(frame).Grid(); }
    static QHeaderView& Header(CListFrame& frame) { return *frame.GetGridWindow()->GetView()->horizontalHeader(); }
    static Texts Entries(CListFrame& frame) {
        Texts out;
        CListEntry e;
        // Reads the document's file and not the grid, so the result shows what is stored even if a
        // window is out of date. The loop ends at the first row GetEntryAt refuses; an empty list
        // gives an empty result.
        auto& file = View(frame).GetListDocument().GetFile();
        for (int row = 0; file.GetEntryAt(e, row); ++row)
            out.push_back({e.m_texts[0].GetText(), e.m_texts[1].GetText(), e.m_texts[2].GetText()});
        return out;
    }
    static bool Enabled(CListFrame& frame, UINT id) {
        CCmdUI state(id);
        // Starts as disabled, so true means that the view handled the command and enabled it. A
        // command the view doesn't handle gives false as well.
        state.m_bEnabled = FALSE;
        if (!View(frame).OnUpdateCommand(&state)) return false;
        return state.m_bEnabled != FALSE;
    }
    // Calls the handler without asking for the command's state first, as a key might. A test can
    // therefore run a disabled command and see that the handler itself does nothing.
    static void Run(CListFrame& frame, UINT id) { View(frame).OnCommand(id); }
    // Plays the press and release of one mouse click as the grid reports them. A click on the
    // current row arrives as two OnCellClick calls. A click on another row arrives as
    // OnOtherCellClick, with the current row moved between press and release, so the handler sees
    // the old row first and the new one second.
    static void Click(CListFrame& frame, long row, UINT keys = 0) {
        GridNotify n;
        n.row = row;
        n.keys = keys;
        n.buttonDown = true;
        CListGrid& grid = Grid(frame);
        IGridKit* kit = grid.GetKit();
        // Decided before anything moves: after SetCurrentRow each row clicked would count as the
        // current one.
        if (row == kit->GetCurrentRow()) {
            grid.OnCellClick(n);
            n.buttonDown = false;
            grid.OnCellClick(n);
        } else {
            grid.OnOtherCellClick(n);
            kit->SetCurrentRow(row);
            n.buttonDown = false;
            grid.OnOtherCellClick(n);
        }
    }
    // The dialogs answer through fill: it sets the fields and gives the
    // result (Accepted runs the dialog's OK, which may refuse).
    void AnswerDialogs(std::function<int(QDialog&)> fill) {
        // The function is copied into the hook, because the dialogs open only after AnswerDialogs
        // has returned. It stays in force for further dialogs until the next call or TearDown.
        SetListDialogExec([this, fill](QDialog& dialog) {
            ++dialogsShown;
            const int result = fill(dialog);
            if (result == QDialog::Accepted) {
                // accept() runs the dialog's own checks. If they refuse, result() is still
                // Rejected, so the caller sees a cancelled dialog instead of one that stays open
                // for another try.
                dialog.accept();
                return dialog.result();
            }
            return int(QDialog::Rejected);
        });
    }
    static void SetField(QDialog& dialog, int index, const CString& text) {
        auto& entryDlg = dynamic_cast<CListEntryDlg&>(dialog);
        CStyledTextControl& field = entryDlg.Field(index);
        SetControlStyledText(field, CStyledString(text));
        // Marks the field as edited by hand, so that it counts as changed by the user whatever
        // flag the fill above left behind.
        field.document()->setModified(true);
    }
    void SaveScreenshot(QWidget& widget, const char* name) {
        const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + QStringLiteral("/") + QString::fromLatin1(name)));
    }

    // Taken from the front, one for each message box, in the order in which the boxes appear.
    std::deque<QMessageBox::StandardButton> answers;
    int dialogsShown = 0;
};

// Already in key order, since the key of "The Lancet" leaves out the article. An entry's position
// here is therefore also its row in the grid: 0, 1 and 2.
const std::vector<std::array<const char*, 3>> kJournals = {
    {"Journal of Biology", "J. Biol.", ""},
    {"The Lancet", "Lancet", "weekly"},
    {"Nature", "Nature", ""},
};

// ---- the window ---------------------------------------------------------------------------

TEST_F(ListWindowTest, AJournalListShowsItsThreeColumnsAtFiftyTwentyFiveTwentyFive) {
    StartLists();
    const CString path = MakeList<CJournalListDoc>("journals.bjl", kJournals);
    CListFrame* frame = OpenList(path);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetToolBar(), nullptr);
    EXPECT_EQ(frame->GetToolBar()->GetButtons(),
              (std::vector<UINT>{cmd::ID_LIST_ADD, cmd::ID_LIST_EDIT, cmd::ID_LIST_DELETE, 0,
                                 cmd::ID_LIST_IMPORT_TEXT_FILE, cmd::ID_LIST_EXPORT, 0, cmd::ID_LIST_FONT}));
    QTableView& table = *frame->GetGridWindow()->GetView();
    ASSERT_EQ(table.model()->columnCount(), 3);
    EXPECT_EQ(table.model()->rowCount(), 3);
    EXPECT_EQ(table.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Journal Title"));
    EXPECT_EQ(table.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Journal Abbreviation"));
    EXPECT_EQ(table.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Note"));
    // Key order: JOURNAL OF BIOLOGY, LANCET, NATURE.
    EXPECT_EQ(table.model()->index(1, 0).data().toString(), QStringLiteral("The Lancet"));
    const int client = frame->GetGridWindow()->GetClientWidth();
    // Stops here if the window has no real width yet, as the comparisons below would then say
    // nothing about the shares.
    ASSERT_GT(client, 100);
    EXPECT_EQ(Header(*frame).sectionSize(0), ScaleColumnWidth(50, client, 100));
    EXPECT_EQ(Header(*frame).sectionSize(1), ScaleColumnWidth(25, client, 100));
    // The columns take 50, 25 and 25 parts of 100: a client width of 700 gives 350, 175 and 175.
    // The last may be a pixel off for rounding, but together they must not be wider than the
    // client area.
    EXPECT_NEAR(Header(*frame).sectionSize(2), ScaleColumnWidth(25, client, 100), 1);
    EXPECT_LE(Header(*frame).length(), client);
    Click(*frame, 1);
    Settle();
    SaveScreenshot(*frame, "journal_list.png");
}

TEST_F(ListWindowTest, ATermListShowsTermAndNoteAndItsContextMenu) {
    StartLists();
    const CString path = MakeList<CTermListDoc>("terms.bjl", {{"apoptosis", "cell death", ""}, {"mitosis", "", ""}});
    CListFrame* frame = OpenList(path);
    ASSERT_NE(frame, nullptr);
    QTableView& table = *frame->GetGridWindow()->GetView();
    // A list entry has three texts, but a term list shows only the first two, so there is no
    // heading for the third.
    ASSERT_EQ(table.model()->columnCount(), 2);
    EXPECT_EQ(table.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Term"));
    EXPECT_EQ(table.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Note"));
    EXPECT_TRUE(View(*frame).HasContextMenu());
    const auto menu = resources::FindMenu(cmd::IDR_TERM_LIST_CONTEXT);
    // An assert, because the lines below index up to entry 7 and must not run on a shorter menu.
    ASSERT_EQ(menu.size(), 8u);
    EXPECT_EQ(menu[0].id, UINT{cmd::ID_LIST_ADD});
    EXPECT_EQ(menu[7].id, UINT{cmd::ID_FILE_PROPERTIES});
    SaveScreenshot(*frame, "term_list.png");
    // Widths of two columns store a 0 third.
    frame->close();
    Settle();
    // The number in the key is not the count of columns: a term list has two and stores under 3, a
    // journal list has three and stores under 2.
    const std::optional<CString> stored = ui::Profile().GetString(kListOptionsSection, "Column Widths.3");
    ASSERT_TRUE(stored.has_value());
    // Compares from the last comma on: "400,300,0" gives ",0". With only two numbers stored, the
    // second would be compared and the check would fail.
    EXPECT_EQ(stored->substr(stored->rfind(',')), ",0");
}

// ---- add, edit, delete --------------------------------------------------------------------

TEST_F(ListWindowTest, AddOfATakenKeyAsksAndNoKeepsTheListAndShowsTheExistingRow) {
    StartLists();
    CListFrame* frame = OpenList(MakeList<CJournalListDoc>("j.bjl", kJournals));
    ASSERT_NE(frame, nullptr);
    const Texts before = Entries(*frame);
    AnswerDialogs([](QDialog& d) {
        // "Lancet" and "The Lancet" have the same key, because the leading article doesn't count.
        // The add therefore meets the entry in row 1 though the titles differ.
        SetField(d, 0, "Lancet");
        SetField(d, 1, "L.");
        return int(QDialog::Accepted);
    });
    answers = {QMessageBox::No};
    messages.clear();
    Run(*frame, cmd::ID_LIST_ADD);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Replace existing \"The Lancet\" with \"Lancet\"?"));
    EXPECT_EQ(Entries(*frame), before);
    // After No, the view goes to the entry that stood in the way, so the user can see what the
    // question was about. Highlight and current row are separate states, and both must be on row
    // 1.
    EXPECT_EQ(Grid(*frame).GetHighlightedRows(), std::vector<long>{1});
    EXPECT_EQ(Grid(*frame).GetKit()->GetCurrentRow(), 1);

    // A free key: the new entry's row is shown.
    AnswerDialogs([](QDialog& d) {
        SetField(d, 0, "Zoology Today");
        return int(QDialog::Accepted);
    });
    Run(*frame, cmd::ID_LIST_ADD);
    EXPECT_EQ(Entries(*frame).size(), 4u);
    // The new title sorts after "Nature", so it becomes the fourth row, index 3, and the highlight
    // moves there from row 1.
    EXPECT_EQ(Grid(*frame).GetHighlightedRows(), std::vector<long>{3});
}

TEST_F(ListWindowTest, EditEditsTheOneHighlightedRowThroughItsDialog) {
    StartLists();
    CListFrame* frame = OpenList(MakeList<CJournalListDoc>("j.bjl", kJournals));
    ASSERT_NE(frame, nullptr);
    // Nothing or two rows highlighted: Edit is disabled.
    Grid(*frame).ClearHighlight();
    // Edit works on exactly one entry, so it is off with none highlighted, although the grid may
    // still have a current row.
    EXPECT_FALSE(Enabled(*frame, cmd::ID_LIST_EDIT));
    Click(*frame, 0);
    Click(*frame, 2, kGridKeyCtrl);
    EXPECT_FALSE(Enabled(*frame, cmd::ID_LIST_EDIT));
    // Ctrl+click takes row 2 away again: the current row (2) is not
    // highlighted, and the edit is of row 0.
    Click(*frame, 2, kGridKeyCtrl);
    EXPECT_EQ(Grid(*frame).GetHighlightedRows(), std::vector<long>{0});
    EXPECT_EQ(Grid(*frame).GetKit()->GetCurrentRow(), 2);
    EXPECT_TRUE(Enabled(*frame, cmd::ID_LIST_EDIT));
    QString shownTitle;
    AnswerDialogs([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Journal"));
        auto& dlg = dynamic_cast<CListEntryDlg&>(d);
        // Keeps the title the dialog opened with. Had Edit gone by the current row 2 instead of
        // the highlight, this would be "Nature".
        shownTitle = dlg.Field(0).toPlainText();
        SetField(d, 1, "J. Biology");
        SaveScreenshot(d, "edit_journal.png");
        return int(QDialog::Accepted);
    });
    Run(*frame, cmd::ID_LIST_EDIT);
    EXPECT_EQ(shownTitle, QStringLiteral("Journal of Biology"));
    // Only the abbreviation was changed. The title, and with it the key, is the same, so the entry
    // keeps row 0 and no second entry appears.
    EXPECT_EQ(Entries(*frame)[0][1], "J. Biology");
    EXPECT_EQ(Entries(*frame).size(), 3u);
}

TEST_F(ListWindowTest, DeleteAsksForOneOrManyAndCancelDeletesNothing) {
    StartLists();
    std::vector<std::array<const char*, 3>> many;
    static const char* names[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"};
    // The names are not in alphabetical order here, but the list sorts them: row 1 is "Beta" and
    // row 2 is "Delta".
    for (const char* n : names) many.push_back({n, "", ""});
    CListFrame* frame = OpenList(MakeList<CTermListDoc>("t.bjl", many));
    ASSERT_NE(frame, nullptr);
    Click(*frame, 0);
    // The plain click before highlighted row 0 alone. These four Ctrl+clicks add to it, which
    // makes the five named in the question.
    for (long r : {2L, 3L, 5L, 7L}) Click(*frame, r, kGridKeyCtrl);
    messages.clear();
    answers = {QMessageBox::Cancel};
    Run(*frame, cmd::ID_LIST_DELETE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Are you sure you want to delete the 5 highlighted terms?"));
    EXPECT_EQ(Entries(*frame).size(), 8u);

    // A click without Ctrl replaces the five highlighted rows by this one, so the next question
    // must use its singular wording.
    Click(*frame, 1);
    messages.clear();
    answers = {QMessageBox::Ok};
    // The general Clear command must lead to the same question and deletion as the list's own
    // Delete.
    Run(*frame, cmd::ID_EDIT_CLEAR);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Are you sure you want to delete the one highlighted term?"));
    EXPECT_EQ(Entries(*frame).size(), 7u);
    // The row of the deleted entry's place stays highlighted alone: a second
    // Delete asks again about exactly one entry.
    EXPECT_EQ(Grid(*frame).GetHighlightCount(), 1);
}

TEST_F(ListWindowTest, AReadOnlyListDisablesAddEditAndDeleteButNotSelectAllAndFont) {
    StartLists();
    const CString path = MakeList<CJournalListDoc>("ro.bjl", kJournals);
    // Opened through OpenListFile because OpenList has no way to ask for read-only. Only this one
    // list is open, so the loop below can take the list window it finds without comparing
    // documents.
    CDocument* doc = app->OpenListFile(path, kOpenReadOnly);
    ASSERT_NE(doc, nullptr);
    Settle();
    CListFrame* frame = nullptr;
    for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList())
        if (auto* each = dynamic_cast<CListFrame*>(sub)) frame = each;
    ASSERT_NE(frame, nullptr);
    Click(*frame, 1);
    EXPECT_FALSE(Enabled(*frame, cmd::ID_LIST_ADD));
    EXPECT_FALSE(Enabled(*frame, cmd::ID_LIST_EDIT));
    EXPECT_FALSE(Enabled(*frame, cmd::ID_LIST_DELETE));
    EXPECT_FALSE(Enabled(*frame, cmd::ID_EDIT_CLEAR));
    // Selecting and the font don't change the list's entries, so they stay available.
    EXPECT_TRUE(Enabled(*frame, cmd::ID_EDIT_SELECT_ALL));
    EXPECT_TRUE(Enabled(*frame, cmd::ID_LIST_FONT));
    // The keys reach the handlers, which do nothing.
    AnswerDialogs([](QDialog&) { return int(QDialog::Accepted); });
    Run(*frame, cmd::ID_LIST_ADD);
    Run(*frame, cmd::ID_LIST_DELETE);
    // This counts entry dialogs only. Delete asks through a message box, which isn't counted here,
    // so for Delete it is the entry count on the next line that shows nothing happened.
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(Entries(*frame).size(), 3u);
    Run(*frame, cmd::ID_EDIT_SELECT_ALL);
    EXPECT_EQ(Grid(*frame).GetHighlightCount(), 3);
}

// ---- dialogs ------------------------------------------------------------------------------

TEST_F(ListWindowTest, EntryDialogsRefuseAnEmptyFirstFieldAndMoreThan255Characters) {
    StartLists();
    struct Case {
        CString first;
        CString second;
        bool accepted;
        const char* message;
    };
    // The limit of 255 holds for each field by itself: 255 and 255 together pass, while 256 in
    // either one is refused.
    const Case cases[] = {
        {"", "note", false, "You must enter at lease one character."},
        {CString(255, 'a'), CString(255, 'b'), true, nullptr},
        {CString(256, 'a'), "", false, "Please enter no more than 255 characters."},
        {"term", CString(256, 'b'), false, "Please enter no more than 255 characters."},
    };
    for (const Case& c : cases) {
        for (int journal = 0; journal < 2; ++journal) {
            // Declared before the dialog, which writes its fields into this entry on OK, so the
            // entry outlives it.
            CListEntry entry;
            std::unique_ptr<CListEntryDlg> dlg;
            if (journal != 0)
                dlg = std::make_unique<CEditJournalDlg>(entry);
            else
                dlg = std::make_unique<CEditTermDlg>(entry);
            SetField(*dlg, 0, c.first);
            SetField(*dlg, 1, c.second);
            // Cleared for each dialog, so that the single message counted below comes from this
            // accept().
            messages.clear();
            dlg->accept();
            EXPECT_EQ(dlg->result() == QDialog::Accepted, c.accepted) << c.first.size() << " " << c.second.size();
            if (c.message != nullptr) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0], QString::fromLatin1(c.message));
                // In the last case the first field is valid and only the second is too long, yet
                // the first text is still empty: both fields are checked before either is written.
                EXPECT_TRUE(entry.m_texts[0].GetText().empty());  // nothing taken
            } else {
                EXPECT_EQ(entry.m_texts[0].GetText(), c.first);
                EXPECT_EQ(entry.m_texts[1].GetText(), c.second);
            }
        }
    }
}

TEST_F(ListWindowTest, TheFontDialogTakesSizesTwoToSeventyTwo) {
    StartLists();
    struct Case {
        const char* size;
        bool accepted;
    };
    // Tries both sides of each limit, 1 and 2, then 72 and 73, and also text that isn't a number
    // and an empty field.
    for (const Case& c : {Case{"1", false}, Case{"2", true}, Case{"72", true}, Case{"73", false}, Case{"x", false},
                          Case{"", false}}) {
        CListFontDlg dlg(MakeLogFont("Sans", 10));
        EXPECT_EQ(dlg.SizeEdit().text(), QStringLiteral("10"));
        dlg.SizeEdit().setText(QString::fromLatin1(c.size));
        messages.clear();
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.size;
        // A refusal gives exactly one message, and an accepted size gives none.
        EXPECT_EQ(messages.size(), c.accepted ? 0u : 1u) << c.size;
        if (c.accepted) {
            // A size in points is held as a negative font height, the Windows way of giving the
            // height of the characters without the extra leading. "72" is therefore expected as
            // -72.
            EXPECT_EQ(FontHeightToPoints(dlg.GetFont().height), -std::atoi(c.size));
        }
    }
}

TEST_F(ListWindowTest, FontAndWidthsComeBackInANewWindowAndBadStoredWidthsGiveTheDefaults) {
    StartLists();
    const CString path = MakeList<CJournalListDoc>("j.bjl", kJournals);
    CListFrame* frame = OpenList(path);
    ASSERT_NE(frame, nullptr);
    AnswerDialogs([](QDialog& d) {
        // A cast to a reference throws if another kind of dialog opens, so the wrong dialog can't
        // be answered unnoticed.
        auto& dlg = dynamic_cast<CListFontDlg&>(d);
        dlg.FaceBox().setCurrentText(QStringLiteral("Courier New"));
        dlg.SizeEdit().setText(QStringLiteral("14"));
        return int(QDialog::Accepted);
    });
    Run(*frame, cmd::ID_LIST_FONT);
    EXPECT_EQ(Grid(*frame).GetFont().faceName, "Courier New");
    // The user drags the first column narrower.
    Header(*frame).resizeSection(0, 200);
    Settle();
    // Read while the window is still there. The values serve twice: as the text expected in the
    // profile and as the shares for the next window.
    const ListColumnWidths widths = Grid(*frame).GetPixelWidths();
    frame->close();
    Settle();
    EXPECT_EQ(ui::Profile().GetString(kListOptionsSection, "Column Widths.2").value_or(""),
              FormatListColumnWidths(widths));
    EXPECT_EQ(ui::Profile().GetString(kListOptionsSection, "Font Name").value_or(""), "Courier New");

    CListFrame* again = OpenList(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Grid(*again).GetFont().faceName, "Courier New");
    EXPECT_EQ(FontHeightToPoints(Grid(*again).GetFont().height), -14);
    const int client = again->GetGridWindow()->GetClientWidth();
    int sum = widths[0] + widths[1] + widths[2];
    // Stored pixels are used as shares of their sum, not as fixed widths. With 200, 175 and 175
    // stored, the sum is 550: a client width of 550 gives the first column 200 again, and 1100
    // gives it 400.
    EXPECT_NEAR(Header(*again).sectionSize(0), ScaleColumnWidth(widths[0], client, sum), 1);
    again->close();
    Settle();

    // All zeros would give a sum of 0 to divide by; the others are a negative width, text that
    // isn't a number and an empty value. Each must lead to the default 50, 25 and 25.
    for (const char* bad : {"0,0,0", "-5,50,50", "a,b", ""}) {
        // Written anew in each round, because closing a window stores its widths under this same
        // key.
        ui::Profile().WriteString(kListOptionsSection, "Column Widths.2", bad);
        CListFrame* f = OpenList(path);
        ASSERT_NE(f, nullptr);
        const int w = f->GetGridWindow()->GetClientWidth();
        EXPECT_EQ(Header(*f).sectionSize(0), ScaleColumnWidth(50, w, 100)) << bad;
        EXPECT_EQ(Header(*f).sectionSize(1), ScaleColumnWidth(25, w, 100)) << bad;
        f->close();
        Settle();
    }
}

// ---- two windows --------------------------------------------------------------------------

TEST_F(ListWindowTest, AnAddInOneWindowShowsInTheOtherAndClearsItsStaleHighlight) {
    StartLists();
    CListFrame* first = OpenList(MakeList<CJournalListDoc>("j.bjl", kJournals));
    ASSERT_NE(first, nullptr);
    // Both windows show one document, so a change made through the first reaches the second
    // without the file being opened again.
    CListFrame* second = SecondWindow(*first);
    ASSERT_NE(second, nullptr);
    Click(*second, 2);  // "Nature"
    ASSERT_EQ(Grid(*second).GetHighlightedRows(), std::vector<long>{2});
    AnswerDialogs([](QDialog& d) {
        SetField(d, 0, "Annals of Botany");
        return int(QDialog::Accepted);
    });
    Run(*first, cmd::ID_LIST_ADD);
    QTableView& table = *second->GetGridWindow()->GetView();
    // The new title sorts first and moves each older row down by one: "Nature" goes from row 2 to
    // row 3, and "The Lancet" from 1 to 2.
    EXPECT_EQ(table.model()->rowCount(), 4);
    EXPECT_EQ(table.model()->index(0, 0).data().toString(), QStringLiteral("Annals of Botany"));
    // Row 2 is now "The Lancet": it must not be highlighted, nor deletable.
    EXPECT_TRUE(Grid(*second).GetHighlightedRows().empty());
    // A highlight kept by row number would now let Delete remove "The Lancet", which the user
    // never picked.
    EXPECT_FALSE(Enabled(*second, cmd::ID_LIST_DELETE));
}

// ---- Insert Term ------------------------------------------------------------------------

TEST_F(ListWindowTest, InsertTermListsATermListsEntriesAndHandsOverTheChosenOne) {
    StartLists();
    const CString db = dir.File("refs.bdt");
    rectest::MakeDatabase(db, 5);
    CDocument* opened = app->OpenDocumentFile(db);
    auto* database = dynamic_cast<DBDocument*>(opened);
    ASSERT_NE(database, nullptr);
    // The lists of this test's own folder (the setting's folders follow the
    // program's own Lists folder in the search path).
    const CString lists = dir.File("lists");
    QDir().mkpath(QString::fromStdString(lists));
    // The setting comes before InitFileSearchPaths, which builds the search path from it. The list
    // files are then written before any dialog is made, so that the dialog finds them as sources.
    g_ListsFilePath.Set(lists);
    InitFileSearchPaths();
    // "Zeta Person" is added first, but the list is sorted, so row 0 must be "Alpha Person".
    MakeListAt<CTermListDoc>(lists + "/people.bjl", {{"Zeta Person", "last", ""}, {"Alpha Person", "first", ""}});
    MakeListAt<CJournalListDoc>(lists + "/titles.bjl", {{"Journal of Biology", "J. Biol.", ""}});
    struct Case {
        UINT sources;
        const char* source;
        const char* expected;  // the term of row 0 handed over
    };
    // The record editor's sources and the search window's: Insert Term
    // hands over the entry's first text (the term, the journal title).
    for (const Case& c : {Case{CInsertTermDlg::kSourcesId, "people", "Alpha Person"},
                          Case{CInsertTermDlg::kSearchSourcesId, "people", "Alpha Person"},
                          Case{CInsertTermDlg::kSourcesId, "titles", "Journal of Biology"}}) {
        // Declared before the dialog, whose callback keeps a reference to it.
        std::vector<CString> inserted;
        CInsertTermDlg dialog(
            *database, "Authors", [&](const CStyledString& term) { inserted.push_back(term.GetText()); }, nullptr,
            c.sources);
        // The list's source: "Term List: " and its path.
        int index = -1;
        for (int i = 0; i < dialog.SourceBox()->count(); ++i) {
            const QString text = dialog.SourceBox()->itemText(i);
            // The path is shown without the extension: the file is people.bjl, and the source's
            // text ends with "people". If nothing matches, index stays -1 and the assert below
            // ends the test before it is used.
            if (text.startsWith(QStringLiteral("Term List: ")) && text.endsWith(QString::fromLatin1(c.source)))
                index = i;
        }
        ASSERT_GE(index, 0) << c.source;
        // The source is shown before a row is chosen, as the rows belong to the source on display.
        dialog.ShowSource(index);
        EXPECT_EQ(dialog.List().GetListDocument() != nullptr, true) << c.source;
        dialog.Grid()->SetCurrentRow(0);
        Settle();
        dialog.InsertTerm();
        // One call of InsertTerm must hand over exactly one term, and the assert also guards the
        // access to inserted[0].
        ASSERT_EQ(inserted.size(), 1u) << c.source;
        EXPECT_EQ(inserted[0], c.expected) << c.source;
    }
}

// ---- a list left alone --------------------------------------------------------------------

TEST_F(ListWindowTest, AListMadeByBxdbOpenedAndLeftAloneKeepsEveryByte) {
    StartLists();
    const std::string text = dir.File("journals.txt");
    {
        std::ofstream out(text, std::ios::binary);
        // The lines have three, two and one field, parted by tabs, so the entries opened later
        // include some with empty texts.
        out << "Journal of Biology\tJ. Biol.\tnote\r\nThe Lancet\tLancet\r\nNature {Nature}\r\n";
    }
    const std::string list = dir.File("imported.bjl");
    const std::string bxdb = BXDB_PATH;
    // The list is written by a separate program, so its bytes owe nothing to the application under
    // test. A nonzero exit status ends the test here, before a missing file is opened.
    ASSERT_EQ(std::system((bxdb + " list import " + list + " " + text + " > /dev/null").c_str()), 0);
    // Taken after the import and before the window opens. Were it empty, two failed reads would
    // compare as equal at the end, hence the assert.
    const std::string before = ReadAll(list);
    ASSERT_FALSE(before.empty());
    CListFrame* frame = OpenList(list);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetGridWindow()->GetView()->model()->rowCount(), 3);
    // Moves the current row and the highlight, which belong to the window and must not cause a
    // write to the list.
    Click(*frame, 1);
    frame->close();
    // Lets the close finish before the file is read again, so that a write made on closing would
    // be seen.
    Settle();
    EXPECT_EQ(ReadAll(list), before);
    EXPECT_EQ(std::system((bxdb + " check " + list + " > /dev/null").c_str()), 0);
}

}  // namespace

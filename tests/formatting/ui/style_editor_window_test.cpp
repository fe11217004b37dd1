// The output style editor as a user meets it, in the whole program on the
// offscreen platform: opening a ".bos" shows the window with its toolbar
// and three tabs; the workform list (bold for the workforms with a
// template, every entry editing its own workform's section, a failed switch
// staying on the workform shown); saving (unchanged: the same bytes; after a
// punctuation edit only the in-text section differs); the In-Text
// Citations and Reference List pages' edge cases; the style commands, Font
// Properties and Show/Hide Invisibles. Screenshots of the three pages.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>

#include "formatting/output_style_options.h"
#include "formatting/template_field_table.h"
#include "formatting/ui/format_dialog.h"
#include "formatting/ui/insert_field_dialog.h"
#include "framework/style_change_notifier.h"
#include "framework/ui/font_dlg.h"
#include "framework/ui/qt_text.h"
#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "platform/core/string_resource.h"
#include "platform/ui/property_sheet.h"
#include "resources/commands.h"
#include "resources/menus.h"
#include <QTest>
#include "storage/db/workform.h"
#include "storage/ui/styled_text_exchange.h"
#include "tests/formatting/ui/style_editor_fixture.h"

namespace styletest {
namespace {

// Builds the stored form of one field code: four bytes, the angle brackets 3C and 3E around a 01
// byte and the code itself. Stored(0xFE) is 3C 01 FE 3E, which the editor shows as the Author
// field. The tests compare these bytes with what a save leaves in a section, since the shown names
// never appear there.
CString Stored(BYTE code) { return CString{'\x3C', '\x01', static_cast<char>(code), '\x3E'}; }

// Sections 0, 2 and the default one; an in-text template with punctuation.
const char* const kThreeSections =
    "bibrex-style 1\n"
    "section in-text\n"
    "template \"<Author>, <Date>\"\n"
    "punctuation left=\"(\" right=\")\" separator=\";\" ranges=1 range-separator=\"-\" sort=1\n"
    "section 0\n"
    "template \"<Author>. <Title>.\"\n"
    "section 2\n"
    "template \"<Title>\"\n"
    "section default\n"
    "template \"<Author> <Date>\"\n";

// Starts the whole program for each test and adds shortcuts that drive a style window through its
// list, tabs and commands. The member path holds the file that Open created last, so a test that
// opens two styles through Open would lose the first path.
class StyleEditorWindowTest : public StyleEditorTest {
protected:
    void SetUp() override {
        StyleEditorTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so this check keeps
        // StartProgram from running in a test that is already skipped.
        if (IsSkipped()) return;
        StartProgram();
    }
    // Writes the style text to a file and opens it in a window. EXPECT_NE is used because gtest's
    // ASSERT macros cannot return from a function with a result; a failed open therefore comes
    // back as null, and callers check the pointer before using it.
    COutputStyleFrame* Open(const char* text = kThreeSections, const char* name = "style.bos") {
        path = MakeStyle(name, text);
        COutputStyleFrame* frame = OpenWindow(path);
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    static COutputStyleDoc& Doc(COutputStyleFrame& f) { return *f.View().GetStyleDoc(); }
    // Finds the entry by workform number and not by title, because titles can repeat: one test
    // adds two workforms that are both called "Same".
    static QListWidgetItem* Entry(COutputStyleFrame& f, std::uint16_t number) {
        return f.View().WorkformPage().WorkformList().FindNumber(number);
    }
    // Switches to a workform through the list selection. The template of the workform being left
    // is saved within this call, so a refused save shows up right after it: the old number is
    // still current and its entry selected again.
    static void Choose(COutputStyleFrame& f, std::uint16_t number) {
        CWorkformListBox& list = f.View().WorkformPage().WorkformList();
        list.setCurrentItem(list.FindNumber(number));
        Settle();
    }
    // Replaces the whole content, so an empty text clears the control. The tests then trigger the
    // store themselves, by a workform switch, a tab change, the save command or a change of the
    // active window.
    static void Type(CPaigeEdit& edit, const CString& text) {
        edit.setFocus();
        edit.SelectAll();
        edit.ReplaceSel(text);
    }
    static CString Shown(CPaigeEdit& edit) { return edit.GetText(); }
    // Loads the section into a fresh object, so the result is what the document holds, whatever
    // text is still pending in a control.
    static CString SectionTemplate(COutputStyleDoc& doc, std::uint16_t number) {
        COutputStyleSection section;
        doc.LoadSection(number, section);
        return section.m_template.GetText();
    }
    // The recorded messages are texts, not ids, so the id is first turned into its resource
    // string. A recorded message has to equal that string as a whole.
    bool SawMessage(UINT id) const {
        const QString text = ToQString(LoadStringResource(id));
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }
    // Asks the view for the state a button would show for this command: 0 is unchecked, 1 checked
    // and 2 mixed, the value a half-bold selection gives.
    static int Check(COutputStyleFrame& f, UINT id) {
        CCmdUI state(id);
        f.View().OnUpdateCommand(&state);
        return state.m_nCheck;
    }

    CString path;
};

TEST_F(StyleEditorWindowTest, OpeningAStyleShowsItsTabsToolbarAndWorkforms) {
    COutputStyleFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->resize(900, 520);
    Settle();
    QTabWidget& tabs = frame->View().Sheet().GetTabControl();
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("Workforms"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("In-Text Citations"));
    EXPECT_EQ(tabs.tabText(2), QStringLiteral("Reference List"));
    EXPECT_EQ(tabs.currentIndex(), 0);

    // The toolbar: Insert Field as text, the two drop-downs of menu 34.
    CFrameToolBar* bar = frame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetButtons(), (std::vector<UINT>{33101, 33272, 33273}));
    auto* insert = qobject_cast<QToolButton*>(bar->ControlOf(33101));
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->text(), QStringLiteral("Insert Field"));
    for (const auto& [id, index] : {std::pair<UINT, int>{33272, 0}, {33273, 1}}) {
        auto* button = dynamic_cast<SECMenuButtonX*>(bar->ControlOf(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetMenuId(), 34u);
        EXPECT_EQ(button->GetSubMenuIndex(), index);
    }

    // Every workform and "<Default>", which is selected; bold exactly where
    // the style has a section.
    CWorkformListBox& list = frame->View().WorkformPage().WorkformList();
    EXPECT_EQ(list.count(), GetWorkformList().GetCount() + 1);
    ASSERT_NE(list.currentItem(), nullptr);
    // 0xFFFF is the number under which the default template is kept; the style text calls the same
    // section "default".
    EXPECT_EQ(CWorkformListBox::NumberOf(*list.currentItem()), 0xFFFF);
    EXPECT_EQ(list.currentItem()->text(), QStringLiteral("<Default>"));
    // Walking every row catches an entry that is bold without reason as well as one that should be
    // bold and is not. With this style only 0, 2 and 0xFFFF may be bold.
    for (int row = 0; row < list.count(); ++row) {
        const std::uint16_t number = CWorkformListBox::NumberOf(*list.item(row));
        EXPECT_EQ(list.IsBold(*list.item(row)), number == 0 || number == 2 || number == 0xFFFF) << number;
    }
    EXPECT_EQ(Shown(frame->View().WorkformPage().TemplateControl()), "<Author> <Date>");
    SaveShot(*frame, "style_editor_workforms.png");
    tabs.setCurrentIndex(1);
    Settle();
    EXPECT_EQ(Shown(frame->View().InTextPage().TemplateControl()), "<Author>, <Date>");
    SaveShot(*frame, "style_editor_intext.png");
    tabs.setCurrentIndex(2);
    Settle();
    SaveShot(*frame, "style_editor_reference_list.png");
    // Showing the three pages must not count as a change. A page that wrote its controls back on a
    // mere tab change would set this flag.
    EXPECT_FALSE(Doc(*frame).IsModified());
}

TEST_F(StyleEditorWindowTest, SavingUnchangedKeepsTheBytesAndAPunctuationEditOnlyTheInTextSection) {
    COutputStyleFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    const std::vector<BYTE> before = ReadBytes(path);
    QTabWidget& tabs = frame->View().Sheet().GetTabControl();
    // The order 1, 2, 0 shows and leaves each page once and ends on the first. Whatever conversion
    // takes place between stored and shown text must not reach the file that is saved next.
    for (int i : {1, 2, 0}) {
        tabs.setCurrentIndex(i);
        Settle();
    }
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_FILE_SAVE));
    EXPECT_EQ(ReadBytes(path), before);

    tabs.setCurrentIndex(1);
    Settle();
    auto* left = frame->View().InTextPage().GetDlgItemAs<CPaigeEdit>(COutputStyleView_Intext::kLeftDelimiterId);
    ASSERT_NE(left, nullptr);
    // Counts the style change notices. They go with a stored template, not with a changed
    // delimiter, so the save below writes the file and still leaves the count at 0.
    int notices = 0;
    const int token = style_change::AddListener([&](const CString&) { ++notices; });
    Type(*left, "[");
    Settle();
    EXPECT_TRUE(Doc(*frame).IsModified());
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_FILE_SAVE));
    // The listener refers to the local count, so its removal ends that use before the variable
    // goes out of scope.
    style_change::RemoveListener(token);
    EXPECT_EQ(notices, 0);  // the template was not rewritten

    // Only the in-text section's bytes differ: the same bytes before it and
    // after it, its new form in between.
    const std::vector<BYTE> after = ReadBytes(path);
    COutputStyleDoc& doc = Doc(*frame);
    // Writes the in-text section alone, to learn how long its new form is. The archive has its own
    // block so that its destructor runs before Detach takes the bytes, because an archive can hold
    // buffered output until then.
    CMemFile image;
    {
        CArchive ar(&image, CArchive::store);
        doc.m_inTextSection.Serialize(ar);
    }
    std::vector<BYTE> newInText = image.Detach();
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    // The common end is counted only up to the common start, so the two never overlap. If "aa"
    // became "aaa", the prefix would be 2 and the suffix limited to 0, leaving 3 - 2 - 0 = 1
    // changed byte; without the limit the shared bytes would count twice and the unsigned
    // subtraction below would wrap.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // This is an upper bound and not an equality: the parts of the section that did not change,
    // such as its template, fall into the common prefix or suffix, so the differing middle is at
    // most as long as the section.
    EXPECT_LE(after.size() - prefix - suffix, newInText.size());
    EXPECT_EQ(doc.m_inTextSection.m_leftDelimiter.GetText(), "[");

    // Reopened, the window shows the edit.
    frame->close();
    Settle();
    COutputStyleFrame* again = OpenWindow(path);
    ASSERT_NE(again, nullptr);
    again->View().Sheet().GetTabControl().setCurrentIndex(1);
    Settle();
    EXPECT_EQ(again->View().InTextPage().GetDlgItemAs<CPaigeEdit>(COutputStyleView_Intext::kLeftDelimiterId)->GetText(),
              "[");
}

TEST_F(StyleEditorWindowTest, SwitchingWorkformsStoresEachTemplateUnderItsOwnNumber) {
    // A one-letter title (which names workform 1 as a name) and two equal titles.
    for (const auto& [title, number] : {std::pair<const char*, int>{"B", 30}, {"Same", 31}, {"Same", 32}}) {
        CWorkformDefinition def;
        def.title = title;
        def.number = static_cast<std::int16_t>(number);
        def.fields.Add(1);
        def.fields.Add(4);
        def.names = GetWorkformList().GetDefault().GetFieldName(1).empty() ? CWorkformNames{} : CWorkformNames{};
        // Field numbers run from 1 while the array starts at 0, so the name of field n goes to
        // index n - 1.
        for (int n = 1; n <= kWorkformFieldCount; ++n) def.names[n - 1] = GetWorkformList().GetDefault().GetFieldName(n);
        GetWorkformList().AddFromDefinition(def);
    }
    // Opened after the workforms were added, so the list the window builds includes 30, 31 and 32.
    COutputStyleFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // A second window on the same document shows whether a store made in one window reaches the
    // page of the other.
    COutputStyleFrame* other = SecondWindow(*frame);
    ASSERT_NE(other, nullptr);
    COutputStyleDoc& doc = Doc(*frame);
    CPaigeEdit& edit = frame->View().WorkformPage().TemplateControl();
    int notices = 0;
    const int token = style_change::AddListener([&](const CString& p) {
        ++notices;
        // A notice names the style by its path, which listeners need to tell one open style from
        // another.
        EXPECT_EQ(p, doc.GetPathName());
    });

    // One row for each workform: the text as typed in its shown form, and the bytes the section
    // must hold after the workform is left.
    struct Case {
        std::uint16_t number;
        const char* typed;
        CString stored;
    };
    const Case cases[] = {
        {5, "<Title>", Stored(0xFC)},
        {30, "<Date>", Stored(0xFA)},
        {32, "<Author>", Stored(0xFE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Choose(*other, c.number);  // the other window shows the same workform
        Choose(*frame, c.number);
        EXPECT_EQ(frame->View().WorkformPage().GetCurrentWorkform(), c.number);
        Type(edit, c.typed);
        // The entry is bold before anything is stored: for the current workform the text in the
        // control is enough.
        EXPECT_TRUE(frame->View().WorkformPage().WorkformList().IsBold(*Entry(*frame, c.number)));
        // Reset right before the switch, so the count covers this one store. Leaving an edited
        // workform must send exactly one notice.
        notices = 0;
        Choose(*frame, 0xFFFF);
        EXPECT_EQ(notices, 1);
        ASSERT_TRUE(doc.HasSection(c.number));
        EXPECT_EQ(SectionTemplate(doc, c.number), c.stored);
        // The other window reloaded its page from the document.
        EXPECT_EQ(Shown(other->View().WorkformPage().TemplateControl()), c.typed);
    }
    EXPECT_FALSE(doc.HasSection(1));   // "B" is workform 30, not the letter's
    EXPECT_FALSE(doc.HasSection(31));  // the first "Same" is untouched

    // Emptying a template and switching removes its section.
    Choose(*frame, 5);
    Type(edit, "");
    notices = 0;
    Choose(*frame, 0xFFFF);
    EXPECT_FALSE(doc.HasSection(5));
    // Removing a section sends no notice, unlike storing one.
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(frame->View().WorkformPage().WorkformList().IsBold(*Entry(*frame, 5)));
    style_change::RemoveListener(token);
}

TEST_F(StyleEditorWindowTest, AnUnbalancedTemplateKeepsTheWorkformAndTheTab) {
    COutputStyleFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    COutputStyleView_Workform& page = frame->View().WorkformPage();
    Choose(*frame, 2);
    // The byte 0xAB opens a group and 0xBB closes it, the same characters the group commands
    // insert. This text opens a group and never closes it, so leaving workform 2 cannot store it.
    Type(page.TemplateControl(), "\xAB<Author>");
    messages.clear();
    Choose(*frame, 0);
    EXPECT_TRUE(SawMessage(5127));
    EXPECT_EQ(page.GetCurrentWorkform(), 2);
    // The list has to go back to workform 2 together with the page. If only the page stayed, the
    // next edit would appear to belong to workform 0.
    EXPECT_EQ(CWorkformListBox::NumberOf(*page.WorkformList().currentItem()), 2);
    long start = 0, end = 0;
    page.TemplateControl().GetSel(start, end);
    // A missing closing mark is noticed only at the end of the text, so the selection goes there:
    // position 9, one mark and the eight characters of the Author field.
    EXPECT_EQ(start, page.TemplateControl().GetTextLength());
    // The refused text never reached the document; section 2 still holds the title code from the
    // file.
    EXPECT_EQ(SectionTemplate(Doc(*frame), 2), Stored(0xFC));

    // A tab change fails the same way and keeps the tab.
    messages.clear();
    frame->View().Sheet().GetTabControl().setCurrentIndex(1);
    Settle();
    EXPECT_TRUE(SawMessage(5127));
    EXPECT_EQ(frame->View().Sheet().GetTabControl().currentIndex(), 0);
    EXPECT_EQ(Shown(page.TemplateControl()), "\xAB<Author>");
}

TEST_F(StyleEditorWindowTest, AFieldFormatOkOnAWorkformWithoutTemplateMakesASectionTheNextSaveRemoves) {
    int shown = 0;
    int answer = IDOK;
    // Answers the dialogs that the program opens while this scope lives. The function reads answer
    // by reference, so setting it to IDCANCEL further down changes the reply without a second
    // driver.
    CFormatDialogDriverScope driver([&](QDialog& dialog) {
        ++shown;
        if (answer == IDOK) dialog.accept();
        return answer;
    });
    COutputStyleFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    COutputStyleDoc& doc = Doc(*frame);
    Choose(*frame, 5);
    int notices = 0;
    const int token = style_change::AddListener([&](const CString&) { ++notices; });
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_STYLE_AUTHORS_01));
    style_change::RemoveListener(token);
    EXPECT_EQ(shown, 1);
    // OK stores a section that has options but an empty template. That already counts as a change
    // of the style: one notice goes out, the document is modified and the entry turns bold
    // although the control holds no text.
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(doc.HasSection(5));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(frame->View().WorkformPage().WorkformList().IsBold(*Entry(*frame, 5)));
    // Leaving workform 5 saves its page, and saving an empty control removes the section together
    // with the options just set.
    Choose(*frame, 0xFFFF);
    EXPECT_FALSE(doc.HasSection(5));

    // Cancel keeps nothing.
    answer = IDCANCEL;
    // The section is compared as a whole image, because a changed author option would not show in
    // the template text.
    const std::vector<BYTE> image = doc.GetSectionImage(0xFFFF);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_STYLE_AUTHORS_01));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(doc.GetSectionImage(0xFFFF), image);
}

TEST_F(StyleEditorWindowTest, InsertFieldOffersTheWorkformsFieldsAndEachCodeParsesBack) {
    CWorkformDefinition def;
    def.title = "Three Fields";
    def.number = 40;
    for (int f : {1, 4, 12}) def.fields.Add(f);
    for (int n = 1; n <= kWorkformFieldCount; ++n) def.names[n - 1] = GetWorkformList().GetDefault().GetFieldName(n);
    // A name longer than 35 characters keeps its whole code.
    def.names[3] = "A Title Whose Name Runs Well Past Thirty-Five Characters";
    GetWorkformList().AddFromDefinition(def);
    COutputStyleFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    Choose(*frame, 40);
    CPaigeEdit& edit = frame->View().WorkformPage().TemplateControl();
    QStringList lines;
    int row = 0;
    // Runs once for each command: it records the list, selects the current row and accepts. The
    // row is captured by reference and is the loop variable below, so command n takes line n. A
    // dialog of another type is cancelled, and an accept that did not go through is reported as a
    // cancel.
    CFormatDialogDriverScope driver([&](QDialog& dialog) {
        auto* wnd = dynamic_cast<CInsertFieldWnd*>(&dialog);
        if (wnd == nullptr) return IDCANCEL;
        lines.clear();
        for (int i = 0; i < wnd->List().count(); ++i) lines << wnd->List().item(i)->text();
        wnd->List().setCurrentRow(row);
        dialog.accept();
        return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    // The list has eight lines: five general fields, then the three fields of workform 40 with
    // their two-digit numbers.
    for (row = 0; row < 8; ++row) ASSERT_TRUE(frame->RouteCommand(cmd::ID_STYLE_INSERT_FIELD));
    EXPECT_EQ(lines, (QStringList{"Author", "Author-Title", "Title", "Date", "Record Number",
                                  "(01) " + ToQString(def.names[0]), "(04) " + ToQString(def.names[3]),
                                  "(12) " + ToQString(def.names[11])}));
    Choose(*frame, 0xFFFF);
    // The codes stand in list order, so each insertion lands behind the one before. The field with
    // the long name comes back as plain code 4, which shows that the name was not cut before it
    // was parsed.
    EXPECT_EQ(SectionTemplate(Doc(*frame), 40),
              Stored(0xFE) + Stored(0xFD) + Stored(0xFC) + Stored(0xFA) + Stored(0xFF) + Stored(1) + Stored(4) +
                  Stored(12));
    (void)edit;
}

TEST_F(StyleEditorWindowTest, InTextCitationsPageEdgeCases) {
    // Each row starts from a stored template, acts on the page and then leaves it. The row gives
    // the modified flag, the notices and the messages expected, and the template both as stored
    // bytes and as shown text.
    struct Case {
        const char* name;
        CString storedTemplate;
        std::function<void(COutputStyleView_Intext&)> act;  // on the page, then a tab change
        bool modified;
        int notices;
        std::vector<UINT> messagesSeen;
        CString storedAfter;
        CString shownAfter;  // after the page is shown again
    };
    // The two repair rows do nothing on the page. A stray 0xBB gets its 0xAB directly in front and
    // an open 0xAB gets its 0xBB at the end, but only in the control: the document keeps its bytes
    // and stays unmodified. Punctuation and sort order change the document without a notice, since
    // the template is not stored again. The last row finds the field whatever the letter case and
    // shows it again in its usual spelling.
    const Case cases[] = {
        {"punctuation only", Stored(0xFE),
         [](COutputStyleView_Intext& p) { Type(*p.GetDlgItemAs<CPaigeEdit>(COutputStyleView_Intext::kSeparatorId), ","); },
         true, 0, {}, Stored(0xFE), "<Author>"},
        {"sorted by only", Stored(0xFE),
         [](COutputStyleView_Intext& p) {
             auto* sort = p.GetDlgItemAs<QComboBox>(COutputStyleView_Intext::kSortOrderId);
             sort->setCurrentIndex(3);
             // In Qt a call of setCurrentIndex does not send activated, which reports a choice
             // made by the user. The signal is sent by hand so that the page takes this as such a
             // choice.
             emit sort->activated(3);
         },
         true, 0, {}, Stored(0xFE), "<Author>"},
        {"missing \xAB shown repaired", "A\xBB " + Stored(0xFA), [](COutputStyleView_Intext&) {}, false, 0, {5136},
         "A\xBB " + Stored(0xFA), "A\xAB\xBB <Date>"},
        {"missing \xBB shown repaired", "\xAB" + Stored(0xFE), [](COutputStyleView_Intext&) {}, false, 0, {5135},
         "\xAB" + Stored(0xFE), "\xAB<Author>\xBB"},
        {"saving an unclosed group fails", Stored(0xFE),
         [](COutputStyleView_Intext& p) { Type(p.TemplateControl(), "\xAB<Author>"); }, true, 0, {5127}, Stored(0xFE),
         "\xAB<Author>"},
        {"a lower-case code is stored", Stored(0xFE),
         [](COutputStyleView_Intext& p) { Type(p.TemplateControl(), "<date>"); }, true, 1, {}, Stored(0xFA), "<Date>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString text = "bibrex-style 1\nsection in-text\ntemplate \"";
        for (char ch : c.storedTemplate) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(ch));
            text += buf;
        }
        text += "\"\n";
        // A separate file name for each row, so that no row opens the style of an earlier one.
        const std::string name = "intext" + std::to_string(n++) + ".bos";
        // Stored codes in the text form are display codes; write the bytes directly.
        COutputStyleFrame* frame = Open("bibrex-style 1\n", name.c_str());
        ASSERT_NE(frame, nullptr);
        COutputStyleDoc& doc = Doc(*frame);
        doc.m_inTextSection.m_template.SetText(c.storedTemplate);
        // Cleared after the template was put in, so the flag checked below can only come from the
        // page.
        doc.SetModifiedFlag(FALSE);
        // Cleared before the page is shown, because the repair messages come while it loads the
        // template.
        messages.clear();
        int notices = 0;
        const int token = style_change::AddListener([&](const CString&) { ++notices; });
        QTabWidget& tabs = frame->View().Sheet().GetTabControl();
        tabs.setCurrentIndex(1);
        Settle();
        COutputStyleView_Intext& page = frame->View().InTextPage();
        c.act(page);
        // Leaving for the Reference List page is the step that saves the In-Text Citations page.
        tabs.setCurrentIndex(2);
        Settle();
        style_change::RemoveListener(token);
        EXPECT_EQ(doc.IsModified() != FALSE, c.modified);
        EXPECT_EQ(notices, c.notices);
        for (UINT id : c.messagesSeen) EXPECT_TRUE(SawMessage(id)) << id;
        EXPECT_EQ(doc.m_inTextSection.m_template.GetText(), c.storedAfter);
        // This is the row whose save is refused: the tab change is undone and the selection marks
        // the end of the text. In the other rows the page was left, so it is shown again and loads
        // its text from the document, which makes the last check a full round trip.
        if (c.messagesSeen == std::vector<UINT>{5127}) {
            EXPECT_EQ(tabs.currentIndex(), 1);
            long start = 0, end = 0;
            page.TemplateControl().GetSel(start, end);
            EXPECT_EQ(start, page.TemplateControl().GetTextLength());
        } else {
            tabs.setCurrentIndex(1);
            Settle();
        }
        EXPECT_EQ(Shown(page.TemplateControl()), c.shownAfter);
        // Leaves no pending change for the closing of the window to deal with.
        doc.SetModifiedFlag(FALSE);
        frame->close();
        Settle();
    }
}

TEST_F(StyleEditorWindowTest, SavingTheInTextTemplateReloadsAnotherWindow) {
    COutputStyleFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    COutputStyleFrame* other = SecondWindow(*frame);
    ASSERT_NE(other, nullptr);
    // Both windows show the page before the edit, so the other one already holds the old text. The
    // new text can then only get there through a reload caused by the store, not through the page
    // being shown.
    for (COutputStyleFrame* f : {frame, other}) {
        f->View().Sheet().GetTabControl().setCurrentIndex(1);
        Settle();
    }
    Type(frame->View().InTextPage().TemplateControl(), "<Title> <Date>");
    frame->View().Sheet().GetTabControl().setCurrentIndex(0);
    Settle();
    EXPECT_EQ(Shown(other->View().InTextPage().TemplateControl()), "<Title> <Date>");
}

TEST_F(StyleEditorWindowTest, ReferenceListPageEdgeCases) {
    using L = COutputStyleLayoutView;
    // A row sets up the stored settings, checks what the page shows, edits it and leaves. For a
    // refused edit the last function is left empty, meaning that the stored settings may not
    // change at all.
    struct Case {
        const char* name;
        std::function<void(CRefListSettings&)> stored;
        std::function<void(L&)> shownCheck;
        std::function<void(L&)> act;
        bool accepted;
        std::function<void(CRefListSettings&)> expected;  // applied to the stored layout
    };
    auto text = [](L& p, int id, const char* t) { p.GetDlgItemAs<QLineEdit>(id)->setText(QString::fromLatin1(t)); };
    // The first order entry is stored as 1, not 0, and a stored 0 is shown as entry 6, so stored
    // values are not list positions. Indents are stored at 1440 units to the inch: -8 in gives -8
    // * 1440 = -11520 and is accepted, while -9 in would be -12960 and is refused. A start number
    // must be above 0, and 32767, the largest signed 16-bit value, is still accepted.
    const Case cases[] = {
        {"order 0 shows Record Number and the first entry stores 1",
         [](CRefListSettings& s) { s.m_nOrder = 0; },
         [](L& p) { EXPECT_EQ(p.GetDlgItemAs<QComboBox>(L::kOrderId)->currentIndex(), 6); },
         [](L& p) { p.GetDlgItemAs<QComboBox>(L::kOrderId)->setCurrentIndex(0); }, true,
         [](CRefListSettings& s) { s.m_nOrder = 1; }},
        {"descending stores 0", [](CRefListSettings&) {}, [](L&) {},
         [](L& p) { p.GetDlgItemAs<QRadioButton>(L::kDescendingId)->setChecked(true); }, true,
         [](CRefListSettings& s) { s.m_bAscending = 0; }},
        {"start 0 refused", [](CRefListSettings&) {}, [](L&) {}, [&](L& p) { text(p, L::kStartId, "0"); }, false, {}},
        {"start 40000 refused", [](CRefListSettings&) {}, [](L&) {}, [&](L& p) { text(p, L::kStartId, "40000"); }, false, {}},
        {"start 32767 accepted", [](CRefListSettings&) {}, [](L&) {}, [&](L& p) { text(p, L::kStartId, "32767"); }, true,
         [](CRefListSettings& s) { s.m_nStart = 32767; }},
        {"hanging -8 in accepted", [](CRefListSettings&) {}, [](L&) {},
         [&](L& p) { text(p, L::kHangingIndentId, "-8 in"); }, true, [](CRefListSettings& s) { s.m_nHangingIndent = -11520; }},
        {"hanging -9 in refused", [](CRefListSettings&) {}, [](L&) {}, [&](L& p) { text(p, L::kHangingIndentId, "-9 in"); },
         false, {}},
        {"first line below 0 refused", [](CRefListSettings&) {}, [](L&) {},
         [&](L& p) { text(p, L::kFirstIndentId, "-0.1 in"); }, false, {}},
    };
    // Turns settings into bytes, so one comparison covers everything they serialize, including
    // values that a row did not mean to touch.
    auto archive = [](CRefListSettings& s) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            s.Serialize(ar);
        }
        return file.Detach();
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "layout" + std::to_string(n++) + ".bos";
        COutputStyleFrame* frame = Open("bibrex-style 1\n", name.c_str());
        ASSERT_NE(frame, nullptr);
        COutputStyleDoc& doc = Doc(*frame);
        c.stored(doc.m_refListSettings);
        // Copied after the row's setup and before the page is shown, so it cannot contain anything
        // the page writes.
        CRefListSettings expected = doc.m_refListSettings;
        QTabWidget& tabs = frame->View().Sheet().GetTabControl();
        tabs.setCurrentIndex(2);
        Settle();
        L& page = frame->View().LayoutPage();
        c.shownCheck(page);
        c.act(page);
        // Cleared after the edit, so the messages counted below come from leaving the page.
        messages.clear();
        tabs.setCurrentIndex(0);
        Settle();
        EXPECT_EQ(tabs.currentIndex(), c.accepted ? 0 : 2);
        EXPECT_EQ(messages.empty(), c.accepted);
        // An empty std::function tests as false, and calling it would throw. For a refused row the
        // expected settings stay the copy made before the page was shown.
        if (c.expected) c.expected(expected);
        EXPECT_EQ(archive(doc.m_refListSettings), archive(expected));
        // After a refusal the page still holds the bad text and would refuse to be left again. The
        // fields that the refused rows edit get acceptable values before the window is closed.
        if (!c.accepted) text(page, L::kStartId, "1"), text(page, L::kHangingIndentId, "0 in"),
            text(page, L::kFirstIndentId, "0 in");
        doc.SetModifiedFlag(FALSE);
        frame->close();
        Settle();
    }
}

TEST_F(StyleEditorWindowTest, StyleCommandsActOnTheCurrentControl) {
    COutputStyleFrame* frame = Open("bibrex-style 1\nsection default\ntemplate \"abcd\"\n");
    ASSERT_NE(frame, nullptr);
    COutputStyleView& view = frame->View();
    CPaigeEdit& edit = view.WorkformPage().TemplateControl();
    // No current control yet: the style buttons show unchecked.
    EXPECT_EQ(Check(*frame, cmd::ID_TEXT_BOLD), 0);
    edit.setFocus();
    // Focus makes the template the current control of the view, and the style commands act on that
    // control.
    Settle();
    ASSERT_EQ(view.GetCurrentControl(), &edit);

    // Bold on a half-bold selection: all bold, then none.
    edit.SetSel(0, 2);
    // The first argument is the new value, the second the mask of the bits it applies to.
    // Characters 0 and 1 become bold while 2 and 3 stay plain.
    edit.SetSelStyleBits(kEngineBold, kEngineBold);
    edit.SetSel(0, 4);
    EXPECT_EQ(Check(*frame, cmd::ID_TEXT_BOLD), 2);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_TEXT_BOLD));
    EXPECT_EQ(Check(*frame, cmd::ID_TEXT_BOLD), 1);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_TEXT_BOLD));
    EXPECT_EQ(Check(*frame, cmd::ID_TEXT_BOLD), 0);
    EXPECT_TRUE(Doc(*frame).IsModified());

    // Superscript on subscripted text: superscript only.
    edit.SetSelStyleBits(kEngineSubscript, kEnginePositionBits);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_TEXT_SUPERSCRIPT));
    unsigned bits = 0, same = 0;
    edit.GetSelStyle(bits, same);
    // Subscript and superscript share one mask. Comparing under it shows that the command also
    // took the subscript bit away, not just added its own.
    EXPECT_EQ(bits & kEnginePositionBits, kEngineSuperscript);

    // Mixed sizes: the size box is empty.
    edit.SetSel(0, 1);
    edit.SetSelPointSize(14);
    edit.SetSel(0, 4);
    CCmdUI size(cmd::ID_TEXT_FONT_SIZE);
    view.OnUpdateCommand(&size);
    EXPECT_EQ(size.m_strText, "");
    edit.SetSel(0, 1);
    // A fresh state object, so that the answer cannot be a leftover of the query before. Only
    // character 0 is selected now, and it has a single size.
    CCmdUI one(cmd::ID_TEXT_FONT_SIZE);
    view.OnUpdateCommand(&one);
    EXPECT_EQ(one.m_strText, "14");

    // The template commands insert into the template control.
    edit.SetSel(4, 4);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_STYLE_BEGIN_GROUP));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_STYLE_FIELD_SEPARATOR));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_STYLE_END_GROUP));
    EXPECT_EQ(edit.GetText(), "abcd\xAB|\xBB");
}

TEST_F(StyleEditorWindowTest, TheReferenceListPageHasNoTemplateCommands) {
    COutputStyleFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->View().Sheet().GetTabControl().setCurrentIndex(2);
    Settle();
    // Collects the targets that would be offered a command while this page is shown. No target may
    // even know these ids, among them 33101, the Insert Field button; the commands have to belong
    // to the template pages and not to the frame or the view.
    std::vector<CCmdTarget*> route;
    frame->AppendCommandRoute(route);
    for (UINT id : {33101u, 33102u, 33094u}) {
        bool handled = false;
        for (CCmdTarget* target : route) handled = handled || target->HasCommand(id);
        EXPECT_FALSE(handled) << id;
    }
}

TEST_F(StyleEditorWindowTest, ShowInvisiblesIsStoredAndOtherWindowsKeepTheirFlag) {
    // Set before either window opens, so both start with invisibles hidden whatever was stored
    // earlier.
    g_StyleViewInvisibles.Set(0);
    COutputStyleFrame* first = Open();
    ASSERT_NE(first, nullptr);
    const CString second = MakeStyle("second.bos", kThreeSections);
    COutputStyleFrame* other = OpenWindow(second);
    ASSERT_NE(other, nullptr);
    first->View().WorkformPage().TemplateControl().setFocus();
    Settle();
    ASSERT_TRUE(first->RouteCommand(cmd::ID_TEXT_SHOW_INVISIBLES));
    EXPECT_EQ(g_StyleViewInvisibles.Get(), 1);
    EXPECT_TRUE(first->View().WorkformPage().TemplateControl().InvisiblesShown());
    EXPECT_EQ(Check(*first, cmd::ID_TEXT_SHOW_INVISIBLES), 1);
    // The command changes the setting and its own window only. The other window keeps its flag,
    // and its button follows that flag and not the setting, which is already 1.
    EXPECT_FALSE(other->View().WorkformPage().TemplateControl().InvisiblesShown());
    EXPECT_EQ(Check(*other, cmd::ID_TEXT_SHOW_INVISIBLES), 0);
}

TEST_F(StyleEditorWindowTest, ANewDefaultFaceReRendersEveryStyleWindow) {
    g_StyleDefaultFontName.Set("Times New Roman");
    g_StyleDefaultFontSize.Set(10);
    COutputStyleFrame* first = Open();
    ASSERT_NE(first, nullptr);
    COutputStyleFrame* other = OpenWindow(MakeStyle("second.bos", kThreeSections));
    ASSERT_NE(other, nullptr);
    COutputStyleDoc& otherDoc = Doc(*other);
    const std::vector<BYTE> image = otherDoc.GetSectionImage(0xFFFF);
    CPaigeEdit& edit = first->View().WorkformPage().TemplateControl();
    edit.setFocus();
    Settle();
    // Makes the function that the view runs for Font Properties: it fills page 0 of the sheet and
    // applies it. The face name is empty and the size 0, so the default face is the one new name
    // given. The pointer is captured by value because the returned function is used after this
    // call has ended.
    auto setDefault = [](const char* face) {
        return [face](CPropertySheet& sheet) {
            auto* page = dynamic_cast<CFontDlg*>(sheet.GetPage(0));
            page->m_strDefaultFaceName = face;
            page->m_strFaceName.clear();
            page->m_nSize = 0;
            page->m_nBold = page->m_nItalic = page->m_nUnderline = 2;
            page->OnApply();
            return IDOK;
        };
    };
    first->View().TEST_fontSheet = setDefault("Arial");
    ASSERT_TRUE(first->RouteCommand(cmd::ID_STYLE_FONT));
    EXPECT_EQ(g_StyleDefaultFontName.Get(), "Arial");
    for (COutputStyleFrame* f : {first, other}) {
        CPaigeEdit& t = f->View().WorkformPage().TemplateControl();
        EXPECT_EQ(t.GetDefaultFace(), "Arial");
        // Every run is checked, not just the control's default, because text already on display
        // has to take the new face too.
        for (const StyledTextRunInfo& run : t.WalkStyleRuns()) EXPECT_EQ(run.face, "Arial");
    }
    // The default face belongs to the display: the other style looks different now, but its
    // section is the same byte for byte.
    EXPECT_EQ(otherDoc.GetSectionImage(0xFFFF), image);

    // An unbalanced template stops it: the message, the text kept, the setting as it was.
    Type(edit, "\xAB<Author>");
    messages.clear();
    first->View().TEST_fontSheet = setDefault("Courier New");
    ASSERT_TRUE(first->RouteCommand(cmd::ID_STYLE_FONT));
    EXPECT_TRUE(SawMessage(5127));
    EXPECT_EQ(g_StyleDefaultFontName.Get(), "Arial");
    EXPECT_EQ(edit.GetText(), "\xAB<Author>");
    // The template in the other window is balanced, and still it keeps Arial: one template that
    // cannot be saved stops the change for all windows.
    EXPECT_EQ(other->View().WorkformPage().TemplateControl().GetDefaultFace(), "Arial");
}

}  // namespace
}  // namespace styletest

namespace styletest {
namespace {

TEST_F(StyleEditorWindowTest, ContextMenuAndKeysReachTheEditorsCommands) {
    const std::vector<UINT> expected = {cmd::ID_EDIT_CUT,   cmd::ID_EDIT_COPY,         cmd::ID_EDIT_PASTE,
                                        cmd::ID_EDIT_CLEAR, cmd::ID_EDIT_SELECT_ALL,   cmd::ID_STYLE_FONT,
                                        cmd::ID_STYLE_INSERT_FIELD, cmd::ID_INSERT_SYMBOL, cmd::ID_FILE_PROPERTIES};
    std::vector<UINT> items;
    // Only command entries are collected, in menu order, so the comparison also fails when two
    // commands change places.
    for (const resources::MenuItem& item : resources::FindMenu(cmd::IDR_STYLE_CONTEXT))
        if (item.kind == resources::MenuItemKind::Command) items.push_back(item.id);
    EXPECT_EQ(items, expected);

    COutputStyleFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // Qt matches a shortcut against the active window, so both the main window and the editor
    // inside it have to be active before the key is sent.
    Frame().activateWindow();
    Frame().MdiArea().setActiveSubWindow(frame);
    Settle();
    QAction* insert = Frame().Router().FindAction(cmd::ID_STYLE_INSERT_FIELD);
    ASSERT_NE(insert, nullptr);
    EXPECT_TRUE(insert->shortcuts().contains(QKeySequence(Qt::Key_F5)));

    // F5 in the template opens Insert Field; its first line goes in.
    CFormatDialogDriverScope driver([](QDialog& dialog) {
        dialog.accept();
        return IDOK;
    });
    CPaigeEdit& edit = frame->View().WorkformPage().TemplateControl();
    edit.setFocus();
    // With the insertion point at the very start the new field goes in front of the default
    // template, which explains the two Author fields in the result.
    edit.SetSel(0, 0);
    Settle();
    QTest::keyClick(&edit, Qt::Key_F5);
    Settle();
    EXPECT_EQ(edit.GetText(), "<Author><Author> <Date>");
}

}  // namespace
}  // namespace styletest

namespace styletest {
namespace {

TEST_F(StyleEditorWindowTest, LeavingTheWindowSavesThePageShown) {
    COutputStyleFrame* first = Open();
    ASSERT_NE(first, nullptr);
    COutputStyleFrame* other = OpenWindow(MakeStyle("second.bos", kThreeSections));
    ASSERT_NE(other, nullptr);
    // The first window has to be the active one before the edit; otherwise activating the other
    // window below would not be a change that leaves it.
    Frame().MdiArea().setActiveSubWindow(first);
    Settle();
    first->View().Sheet().GetTabControl().setCurrentIndex(1);
    Settle();
    Type(first->View().InTextPage().TemplateControl(), "<Title>");
    // There is no tab change, workform switch or save command here: losing the active state alone
    // must store the text.
    Frame().MdiArea().setActiveSubWindow(other);
    Settle();
    EXPECT_EQ(Doc(*first).m_inTextSection.m_template.GetText(), Stored(0xFC));
}

}  // namespace
}  // namespace styletest

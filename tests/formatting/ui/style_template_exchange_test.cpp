// The template exchange of the style editor's Workforms and In-Text
// Citations pages without their windows: what a save stores, removes or
// refuses, what a load shows and which messages it gives, compared as the
// stored bytes of the sections.

#include <gtest/gtest.h>

#include <functional>

#include "formatting/output_style_doc.h"
#include "formatting/style_template_exchange.h"
#include "formatting/template_field_table.h"
#include "storage/db/workform.h"
#include "storage/value/styled_string.h"
#include "tests/formatting/style_test_app.h"

namespace {

// A template control: its text, its modified flag and the error selection.
class FakeControl : public IStyleTemplateControl {
public:
    bool GetModify() const override { return modified; }
    void SetModify(bool m) override { modified = m; }
    bool HoldsText() const override { return text.GetLength() > 0; }
    void GetTemplate(CStyledString& out) const override { out = text; }
    // Loading clears the flag, so text put in by a load does not pass for an edit. The saves rely
    // on this to leave an unedited template alone.
    void SetTemplate(const CStyledString& in) override {
        text = in;
        modified = false;
    }
    void SelectErrorPosition(int position) override { selected = position; }
    // What a user typing the whole text leaves.
    void Type(const CString& s) {
        text.SetText(s);
        modified = true;
    }

    CStyledString text;
    bool modified = false;
    // -1 means that no error position was selected, since real positions start at 0.
    int selected = -1;
};

// The stored bytes of a field code: Stored(4) is 3C 01 04 3E, which workform 5 shows as its field
// 04.
CString Stored(BYTE code) { return CString{'\x3C', '\x01', static_cast<char>(code), '\x3E'}; }

// Gives each test a new style and a workform 5 with the fields 1, 4 and 20. The codes 12 and 251
// used below are not among them, which makes them the codes this workform lacks.
class StyleTemplateExchangeTest : public fmttest::StyleTest {
public:
    void SetUp() override {
        StyleTest::SetUp();
        AddWorkform(5, {1, 4, 20});
        doc = NewStyle();
        ASSERT_NE(doc, nullptr);
    }
    const CWorkform& W5() const { return GetWorkformList().FindByID(5); }
    // Writes to the document without going through a control, so a test can start from a template
    // that no save would accept, such as one with an open group.
    void StoreTemplate(std::uint16_t number, const CString& stored) {
        COutputStyleSection section;
        section.m_template.SetText(stored);
        doc->StoreSection(number, section);
    }
    CString StoredTemplate(std::uint16_t number) {
        COutputStyleSection section;
        doc->LoadSection(number, section);
        return section.m_template.GetText();
    }
    // Lists the ids in the order in which the messages came. Tests compare the whole list, so an
    // extra message fails as well as a missing one.
    std::vector<UINT> MessageIds() const {
        std::vector<UINT> ids;
        for (const auto& m : ui.messages.Messages()) ids.push_back(m.helpId);
        return ids;
    }

    COutputStyleDoc* doc = nullptr;
};

// One row per action on workform 5: what the section holds afterwards.
TEST_F(StyleTemplateExchangeTest, WorkformSavesStoreRemoveOrKeepTheSection) {
    struct Case {
        const char* name;
        std::function<void(StyleTemplateExchangeTest&, FakeControl&)> arrange;
        TemplateSave result;
        bool hasSection;
        CString storedTemplate;  // when hasSection
    };
    // Two things decide the result: whether the control holds text and whether it was modified. An
    // empty control removes the section even when nobody edited it. Text left unedited is not
    // written back, so even the row with an open group keeps its bytes. Edited text has to parse;
    // if it does not, the stored section stays as it was.
    const Case cases[] = {
        {"typed template is stored in stored form",
         [](auto&, FakeControl& c) { c.Type("<01 Author, Analytic>. <04 Title, Analytic>"); }, TemplateSave::kStored, true,
         Stored(1) + ". " + Stored(4)},
        {"emptied by the user removes the section",
         [](auto& t, FakeControl& c) {
             t.StoreTemplate(5, Stored(4));
             LoadWorkformTemplate(*t.doc, 5, t.W5(), c);
             c.Type("");
         },
         TemplateSave::kRemoved, false, ""},
        {"section with an empty template from an option dialog goes on the next save",
         [](auto& t, FakeControl& c) {
             t.StoreTemplate(5, "");
             LoadWorkformTemplate(*t.doc, 5, t.W5(), c);
         },
         TemplateSave::kRemoved, false, ""},
        {"shown and left unedited keeps its bytes",
         [](auto& t, FakeControl& c) {
             t.StoreTemplate(5, "x" + Stored(20) + "\xAB" + Stored(4));
             LoadWorkformTemplate(*t.doc, 5, t.W5(), c);
         },
         TemplateSave::kUnchanged, true, "x" + Stored(20) + "\xAB" + Stored(4)},
        {"codes the workform lacks are kept when shown and left",
         [](auto& t, FakeControl& c) {
             t.StoreTemplate(5, Stored(12) + Stored(251));
             LoadWorkformTemplate(*t.doc, 5, t.W5(), c);
         },
         TemplateSave::kUnchanged, true, Stored(12) + Stored(251)},
        {"codes the workform lacks are stored back after an edit elsewhere",
         [](auto& t, FakeControl& c) {
             t.StoreTemplate(5, Stored(1) + ", " + Stored(12) + ".");
             LoadWorkformTemplate(*t.doc, 5, t.W5(), c);
             // Appends to a copy of the shown text and sets the flag by hand, an edit that leaves
             // everything before it alone. Code 12 sits in the control as its stored bytes and has
             // to survive the conversion back.
             CStyledString shown = c.text;
             shown.AppendText("!");
             c.text = shown;
             c.modified = true;
         },
         TemplateSave::kStored, true, Stored(1) + ", " + Stored(12) + ".!"},
        {"an unbalanced edit stores nothing",
         [](auto& t, FakeControl& c) {
             t.StoreTemplate(5, Stored(4));
             c.Type("\xAB<Author>");
         },
         TemplateSave::kFailed, true, Stored(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one document, so the section left by the row before is removed first.
        doc->RemoveSection(5);
        ui.messages.Clear();
        FakeControl control;
        c.arrange(*this, control);
        EXPECT_EQ(SaveWorkformTemplate(*doc, 5, W5(), control), c.result);
        ASSERT_EQ(doc->HasSection(5) != FALSE, c.hasSection);
        if (c.hasSection) {
            EXPECT_EQ(StoredTemplate(5), c.storedTemplate);
        }
    }
}

TEST_F(StyleTemplateExchangeTest, AnUnbalancedEditSelectsTheErrorAndStaysModified) {
    FakeControl control;
    control.Type("\xAB<Author>");
    EXPECT_EQ(SaveWorkformTemplate(*doc, 5, W5(), control), TemplateSave::kFailed);
    EXPECT_EQ(MessageIds(), std::vector<UINT>{5127});
    EXPECT_EQ(control.selected, control.text.GetLength());
    // The flag stays set, so the next save tries again and does not take the text for unchanged.
    EXPECT_TRUE(control.modified);
    EXPECT_FALSE(doc->HasSection(5));

    ui.messages.Clear();
    control.Type("<Author>\xBB");
    EXPECT_EQ(SaveInTextTemplate(*doc, control), TemplateSave::kFailed);
    EXPECT_EQ(MessageIds(), std::vector<UINT>{5183});
    // A closing mark without an opening one is reported where it stands: offset 8, right behind
    // the eight characters of the Author field. A missing closing mark is reported at the end of
    // the text instead.
    EXPECT_EQ(control.selected, 8);
}

// Stored templates that do not parse are shown repaired, with their message.
TEST_F(StyleTemplateExchangeTest, ShowingRepairsAndConvertsStoredTemplates) {
    struct Case {
        CString stored;
        bool inText;
        CString shown;
        std::vector<UINT> messages;
    };
    // Code 251 appears in both modes: with workform 5 it stays as stored bytes, while the in-text
    // table has a name for it. The first two rows are repaired and give a message; conversion
    // alone gives none.
    const Case cases[] = {
        {"A\xBB " + Stored(0xFA), true, "A\xAB\xBB <Date>", {5136}},
        {"\xAB" + Stored(0xFE), true, "\xAB<Author>\xBB", {5135}},
        {"(" + Stored(4) + ")", false, "(<04 Title, Analytic>)", {}},
        // A code the display table lacks stays in its stored bytes.
        {Stored(251) + Stored(12), false, Stored(251) + Stored(12), {}},
        {Stored(251), true, "<Citation Number>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ui.messages.Clear();
        CStyledString text;
        text.SetText(c.stored);
        ShowStoredTemplate(text, c.inText, c.inText ? GetWorkformList().GetDefault() : W5());
        EXPECT_EQ(text.GetText(), c.shown);
        EXPECT_EQ(MessageIds(), c.messages);
    }
}

TEST_F(StyleTemplateExchangeTest, TheInTextTemplateIsStoredOnlyWhenEdited) {
    doc->m_inTextSection.m_template.SetText("\xAB" + Stored(0xFE));
    FakeControl control;
    LoadInTextTemplate(*doc, control);
    EXPECT_EQ(control.text.GetText(), "\xAB<Author>\xBB");
    // The closing mark added by the repair exists in the control only. As loading cleared the
    // flag, this save keeps the stored bytes, open group included.
    EXPECT_EQ(SaveInTextTemplate(*doc, control), TemplateSave::kUnchanged);
    EXPECT_EQ(doc->m_inTextSection.m_template.GetText(), "\xAB" + Stored(0xFE));

    control.Type("<author>, <date>");
    EXPECT_EQ(SaveInTextTemplate(*doc, control), TemplateSave::kStored);
    EXPECT_EQ(doc->m_inTextSection.m_template.GetText(), Stored(0xFE) + ", " + Stored(0xFA));
    // A successful store clears the flag, so another save without an edit would find nothing to
    // do.
    EXPECT_FALSE(control.modified);
    LoadInTextTemplate(*doc, control);
    EXPECT_EQ(control.text.GetText(), "<Author>, <Date>");
}

TEST_F(StyleTemplateExchangeTest, TheHasTemplateTestFollowsTheControlForTheCurrentWorkform) {
    StoreTemplate(7, Stored(4));
    // The last three arguments are the workform asked about, the workform on the page and whether
    // the control holds text. Workform 7 is not on the page, so its stored section decides.
    // Workform 5 is on the page and has no section, so the answer follows the control.
    EXPECT_TRUE(HasWorkformTemplate(*doc, 7, 5, false));
    EXPECT_FALSE(HasWorkformTemplate(*doc, 5, 5, false));
    EXPECT_TRUE(HasWorkformTemplate(*doc, 5, 5, true));
    // The current workform's stored section counts while its control is empty.
    EXPECT_TRUE(HasWorkformTemplate(*doc, 7, 7, false));
}

}  // namespace

// The database document's bibliography settings: resolution of a missing or
// stale object (the recent styles, the file dialog, the style's layout
// copied, the rest kept), the read-only database that stores nothing, the
// stored values brought into range, a damaged object, and Set/Get round trips.

#include <gtest/gtest.h>

#include "bibliography/bibliography_settings.h"
#include "formatting/output_style_doc.h"
#include "framework/file_locations_recent.h"
#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/mem_file.h"
#include "records/stored_settings.h"
#include "storage/db/db_header_format.h"
#include "tests/formatting/style_test_app.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

class StoredSettingsTest : public RecordsTest {
protected:
    // Registers the class behind the output style template, which MakeStyle needs to create its
    // documents.
    void AddTemplateClasses(CAppTemplateClasses& classes) override {
        classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
    }
    void TearDown() override {
        // The list is shared by the tests, so entries left here would decide which style the next
        // one resolves to.
        GetRecentStyles().RemoveAll();
        RecordsTest::TearDown();
    }
    // Saves a style whose reference list is titled title, in order order,
    // with the in-text punctuation "[", "]".
    CString MakeStyle(const CString& name, const CString& title, int order = CRefListSettings::kTitleDate) {
        auto* style = dynamic_cast<COutputStyleDoc*>(
            app->OpenDocumentFileWithTemplate(nullptr, kOpenNoWindow, app->m_pOutputStyleTemplate));
        EXPECT_NE(style, nullptr);
        // EXPECT does not stop the helper, so it returns an empty path here instead of using a
        // null pointer.
        if (style == nullptr) return {};
        style->m_refListSettings.m_title = title;
        style->m_refListSettings.m_nOrder = order;
        style->m_refListSettings.m_nHangingIndent = 720;
        style->m_inTextSection.m_leftDelimiter = "[";
        style->m_inTextSection.m_rightDelimiter = "]";
        style->m_inTextSection.m_nSortOrder = CInTextSection::kAuthorDate;
        const CString path = File(name);
        EXPECT_TRUE(style->OnSaveDocument(path));
        // The document is closed after saving, so the settings under test have to get the style
        // from its file.
        style->OnCloseDocument();
        return path;
    }
    // The "Recent Styles" list, first entry first.
    void SetRecent(const CStringArray& entries) {
        CRecentFileList& list = GetRecentStyles();
        list.RemoveAll();
        // Each Add puts its entry at the front, so adding from last to first leaves the list in
        // the order given.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) list.Add(*it);
    }
    // Loads the object directly from the database, without the resolving and storing that the
    // document's Get functions do. FALSE means that nothing readable is stored under id.
    template <class T>
    bool IsStored(DBDocument* doc, DWORD id, T& into) {
        return doc->GetDatabase().LoadObject(into, id) != FALSE;
    }

    fmttest::AcceptProperties properties;
};

TEST_F(StoredSettingsTest, ANewDatabaseTakesTheLowerCaseAnsiStyleAndStoresIt) {
    const CString apa = MakeStyle("APA.bos", "References");
    const CString ansi = MakeStyle("ansi-std.bos", "Literature Cited");
    // The matching style is second on purpose: were the choice made by position, APA.bos would
    // win.
    SetRecent({apa, ansi});
    DBDocument* doc = Open("new.bdt");
    ASSERT_NE(doc, nullptr);

    CBibliographySettings settings;
    ASSERT_TRUE(doc->GetBibliographySettings(settings));
    EXPECT_EQ(settings.m_strStylePath, ansi);
    EXPECT_EQ(settings.m_refList.m_title.GetText(), "Literature Cited");
    // The indent of 720 set in MakeStyle shows that the layout was copied from the style and not
    // just its path.
    EXPECT_EQ(settings.m_refList.m_nHangingIndent, 720);
    // A style found in the list must not open the file dialog.
    EXPECT_TRUE(ui.prompts.Requests().empty());

    CBibliographySettings stored;
    ASSERT_TRUE(IsStored(doc, kBibliographySettingsId, stored));
    EXPECT_TRUE(stored == settings);
    // These values come from the defaults of the settings, as the style says nothing about them in
    // this test.
    EXPECT_EQ(stored.m_strFontName, "Times New Roman");
    EXPECT_EQ(stored.m_nFontSize, 10);
    EXPECT_EQ(stored.m_fields.m_bShowNotes, 1);
    EXPECT_EQ(stored.m_pageLayout.m_nLeftMargin, 1440);
    EXPECT_EQ(stored.m_pageLayout.m_bPageNumbers, 1);
    EXPECT_EQ(stored.m_pageLayout.m_nNumberPosition, CPageLayoutSettings::kFooter);
    EXPECT_EQ(stored.m_pageLayout.m_nNumberAlignment, CPageLayoutSettings::kCenter);
    EXPECT_EQ(stored.m_pageLayout.m_bTitlePage, 1);
    // The other objects are untouched.
    CBibliographySettings preview;
    // Each kind of settings has its own id, and resolving one must not create another.
    EXPECT_FALSE(IsStored(doc, kPreviewSettingsId, preview));
}

TEST_F(StoredSettingsTest, WithoutAnAnsiStyleTheFirstNonEmptyEntryElseTheDialog) {
    const CString apa = MakeStyle("APA.bos", "References");
    const CString mla = MakeStyle("MLA.bos", "Works Cited");
    DBDocument* doc = Open("first.bdt");
    ASSERT_NE(doc, nullptr);
    SetRecent({mla, apa});
    CBibliographySettings first;
    // Neither name contains "ansi", so the first entry is taken, here MLA.bos.
    ASSERT_TRUE(doc->GetPreviewSettings(first));
    EXPECT_EQ(first.m_strStylePath, mla);

    // Nothing in the list: the dialog answers; cancelled, FALSE and nothing stored.
    SetRecent({});
    // Answers are queued before the call that uses them, because the dialog is answered during
    // that call.
    ui.prompts.QueuePath(apa);
    CSubjectBibliographySettings subject;
    ASSERT_TRUE(doc->GetSubjectBibliographySettings(subject));
    EXPECT_EQ(subject.m_strStylePath, apa);
    EXPECT_EQ(subject.m_subject.m_textAfter.GetText(), "\r\r");
    ui.prompts.QueueCancel();
    CBibliographySettings none;
    EXPECT_FALSE(doc->GetBibliographySettings(none));
    // A cancelled dialog must leave no half-filled object that would be taken as valid next time.
    EXPECT_FALSE(IsStored(doc, kBibliographySettingsId, none));
    // Two requests in all, one answered and one cancelled. The first lookup found its style in the
    // list and asked nothing.
    EXPECT_EQ(ui.prompts.Requests().size(), 2u);
}

TEST_F(StoredSettingsTest, ADeletedStyleIsReplacedAndFontFieldsAndLayoutSurvive) {
    const CString old = MakeStyle("Old.bos", "Old Title");
    const CString fresh = MakeStyle("Fresh.bos", "Fresh Title", CRefListSettings::kDateAuthorTitle);
    DBDocument* doc = Open("stale.bdt");
    ASSERT_NE(doc, nullptr);
    CBibliographySettings mine;
    // The values below differ from the defaults, such as size 14 against 10, so a reset to
    // defaults could not pass for a kept value.
    mine.m_strStylePath = old;
    mine.m_strFontName = "Arial";
    mine.m_nFontSize = 14;
    mine.m_fields.m_bShowAbstract = 1;
    mine.m_pageLayout.m_nTopMargin = 720;
    mine.m_pageLayout.m_nNumberAlignment = CPageLayoutSettings::kRight;
    doc->SetBibliographySettings(mine);

    // While the style exists, the stored object is used as it is.
    CBibliographySettings same;
    ASSERT_TRUE(doc->GetBibliographySettings(same));
    EXPECT_TRUE(same == mine);

    // Removing the file makes the stored path stale, which is what triggers a new resolution at
    // the next Get.
    CFile::Remove(old);
    SetRecent({fresh});
    CBibliographySettings again;
    ASSERT_TRUE(doc->GetBibliographySettings(again));
    EXPECT_EQ(again.m_strStylePath, fresh);
    // Title and order now come from the new style, while the font, the fields and the page layout
    // checked below keep the stored values.
    EXPECT_EQ(again.m_refList.m_title.GetText(), "Fresh Title");
    EXPECT_EQ(again.m_refList.m_nOrder, CRefListSettings::kDateAuthorTitle);
    EXPECT_EQ(again.m_strFontName, "Arial");
    EXPECT_EQ(again.m_nFontSize, 14);
    EXPECT_EQ(again.m_fields.m_bShowAbstract, 1);
    EXPECT_EQ(again.m_pageLayout.m_nTopMargin, 720);
    EXPECT_EQ(again.m_pageLayout.m_nNumberAlignment, CPageLayoutSettings::kRight);
}

TEST_F(StoredSettingsTest, CopySpecialTakesTheInTextPunctuationAndKeepsItsSecondNumber) {
    const CString style = MakeStyle("ansi.bos", "Refs");
    SetRecent({style});
    DBDocument* doc = Open("copy.bdt");
    ASSERT_NE(doc, nullptr);
    CCitationSettings stored;
    // No file of this name is written, so the stored object is stale from the start and Get has to
    // resolve it.
    stored.m_strStylePath = File("gone.bos");
    stored.m_citation.m_nSecond = 7;
    doc->SetCopySpecialSettings(stored);

    CCitationSettings settings;
    ASSERT_TRUE(doc->GetCopySpecialSettings(settings));
    EXPECT_EQ(settings.m_citation.m_leftDelimiter.GetText(), "[");
    EXPECT_EQ(settings.m_citation.m_rightDelimiter.GetText(), "]");
    EXPECT_EQ(settings.m_citation.m_nSortOrder, CInTextSection::kAuthorDate);
    // The style supplies delimiters and sort order but not this number, so the stored 7 must
    // outlast the copy.
    EXPECT_EQ(settings.m_citation.m_nSecond, 7);
    EXPECT_EQ(settings.m_refList.m_nOrder, CRefListSettings::kTitleDate);
}

TEST_F(StoredSettingsTest, AReadOnlyDatabaseResolvesInMemoryAndStoresNothing) {
    const CString style = MakeStyle("ansi.bos", "Refs");
    SetRecent({style});
    {
        // The database has to exist before it can be opened read-only, so it is made and closed
        // first.
        DBDocument* made = Open("ro.bdt");
        ASSERT_NE(made, nullptr);
        Close(made);
    }
    DBDocument* doc = Open("ro.bdt", kOpenNoWindow | kOpenReadOnly);
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->CanStoreSettings());
    CBibliographySettings settings;
    ASSERT_TRUE(doc->GetBibliographySettings(settings));
    EXPECT_EQ(settings.m_strStylePath, style);
    EXPECT_EQ(settings.m_refList.m_title.GetText(), "Refs");
    settings.m_nFontSize = 20;
    // Setting is silently ignored here: nothing is stored and no message appears.
    doc->SetBibliographySettings(settings);
    CBibliographySettings probe;
    EXPECT_FALSE(IsStored(doc, kBibliographySettingsId, probe));
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(StoredSettingsTest, StoredValuesOutOfRangeAreCheckedAndADamagedObjectIsResolvedAfresh) {
    const CString style = MakeStyle("ansi.bos", "Refs");
    DBDocument* doc = Open("range.bdt");
    ASSERT_NE(doc, nullptr);
    CBibliographySettings wild;
    wild.m_strStylePath = style;
    wild.m_nFontSize = 1;
    wild.m_pageLayout.m_nLeftMargin = 0x7ffffff0;
    wild.m_refList.m_nStart = 40000;
    // Saved directly to the database, so that the unchecked values are what the next Get reads.
    doc->GetDatabase().SaveObject(wild, kBibliographySettingsId);
    CBibliographySettings read;
    ASSERT_TRUE(doc->GetBibliographySettings(read));
    // Each value goes to the nearest limit: 1 rises to 2, the huge margin falls to 11520 and 40000
    // to 32767.
    EXPECT_EQ(read.m_nFontSize, 2);
    EXPECT_EQ(read.m_pageLayout.m_nLeftMargin, 11520);
    EXPECT_EQ(read.m_refList.m_nStart, 32767);

    // A schema the program does not know: the database reads the object as
    // damaged, that is as none stored, so it is resolved and stored afresh.
    CMemFile image;
    {
        CArchive ar(&image, CArchive::store);
        ar << WORD(1) << WORD(0);
        // Closing flushes the archive into the memory file; the bytes are read only after that.
        ar.Close();
    }
    // Writes the given bytes as they are, so any content can be stored under a settings id.
    struct RawObject : CObject {
        std::vector<BYTE> bytes;
        void Serialize(CArchive& ar) override { ar.Write(bytes.data(), static_cast<UINT>(bytes.size())); }
    } raw;
    raw.bytes = image.GetBytes();
    doc->GetDatabase().SaveObject(raw, kBibliographySettingsId);
    // Needed only from here on: the earlier read had a valid style path and did not consult the
    // list.
    SetRecent({style});
    CBibliographySettings bad;
    ASSERT_TRUE(doc->GetBibliographySettings(bad));
    // The default size of 10, and not the earlier 2, shows that nothing of the old object was
    // carried over.
    EXPECT_EQ(bad.m_nFontSize, 10);
    EXPECT_EQ(bad.m_strStylePath, style);
    CBibliographySettings rewritten;
    ASSERT_TRUE(IsStored(doc, kBibliographySettingsId, rewritten));
    EXPECT_TRUE(rewritten == bad);
}

}  // namespace
}  // namespace rectest

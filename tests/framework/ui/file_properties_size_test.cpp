// The File Properties sheet is as large as what it shows: a long name and a
// long folder are shown whole, and the user does not resize it.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "framework/ui/file_document_dialogs.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/ui/dialog_fit.h"

namespace {

TEST(FilePropertiesSheet, IsSizedByTheNameAndFolderItShows) {
    struct Case {
        const char* name;
        const char* folder;
    };
    const Case cases[] = {
        {"main", "/d/"},
        {"A reference database with a rather long name of its own",
         "/home/someone/Documents/Bibliographies/Projects from the last ten years/Shared with colleagues/"},
        {"x", "/home/someone/AFolderNameWithoutAnySpacesThatGoesOnAndOnAndOn/AnotherOneJustAsLongAsTheFirst/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtFileDocumentPrompts prompts;
        // The hook receives the sheet before it exists on screen, so Create has to come first. The
        // short wait lets the event loop finish the layout before anything is measured.
        prompts.TEST_execProperties = [](CPropertySheet& sheet, CFilePropertiesGeneralPage& page) {
            sheet.Create();
            QTest::qWait(1);
            EXPECT_FALSE(page.GetControlText(CFilePropertiesGeneralPage::IDC_DIRECTORY).empty());
            bxtest::ExpectNothingClipped(sheet, "File Properties");
            bxtest::ExpectSizedByLayout(sheet, "File Properties");
            const QSize size = sheet.size();
            // Asking for twice the size must have no effect, which holds only while the sheet's
            // size is fixed. The wait gives a late layout pass the chance to show up before the
            // comparison.
            sheet.resize(size * 2);
            QTest::qWait(1);
            EXPECT_EQ(sheet.size(), size);
            // Closing with reject makes the hook return a rejected result, and that is why
            // EditFileProperties is expected to give false below.
            sheet.reject();
            return sheet.result();
        };
        CFilePropertiesData data{c.name, c.folder, "comments", false};
        EXPECT_FALSE(prompts.EditFileProperties(data));
    }
}

}  // namespace

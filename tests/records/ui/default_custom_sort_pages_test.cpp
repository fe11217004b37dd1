// The Default Database Settings sheet with the custom sort pages: they
// stand between Duplicate Detection and Stop Lists, load the stored "Custom
// Sort" definition, and OK writes what they hold (with the other three
// binary values and no integer when nothing changed).

#include "records/ui/default_custom_sort_pages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QRadioButton>

#include "base/option_settings.h"
#include "platform/ui/property_sheet.h"
#include "records/ui/custom_sort_pages.h"
#include "storage/ui/stop_list_page.h"
#include "tests/support/scripted_ui.h"

namespace {

// Runs the Default Database Settings sheet through RunDefaultDatabaseSettings, with a callback in
// the user's place that gets the sheet and its pages, works the controls and returns the dialog
// result. The fixture registers its own custom sort pages and installs a memory profile, so the
// tests can read back through GetCustomSortSetting what OK stored and count the writes. Option
// settings are reset before and after each test so that none carries over to the next.
class DefaultCustomSortPagesTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so pages exists and the profile is installed before
    // m_previous registers the pages and the body resets the settings.
    DefaultCustomSortPagesTest() : m_previous(ui::SetCustomSortPages(&pages)) { ResetOptionSettings(); }
    ~DefaultCustomSortPagesTest() override {
        // This body runs before the members are destroyed, so the registration no longer points at
        // pages when pages goes away.
        ui::SetCustomSortPages(m_previous);
        ResetOptionSettings();
    }

    bxtest::MemoryProfileStore profile;
    bxtest::ScopedProfile installProfile{profile};
    CDefaultCustomSortPages pages;

private:
    ICustomSortPages* m_previous;
};

TEST_F(DefaultCustomSortPagesTest, UnchangedOkRewritesTheStoredSortAndTheOtherBinaryValuesOnly) {
    DBSortSpec stored;
    stored.AddSortKey(255, true);
    stored.AddSortKey(253, false);
    stored.yearOnly = TRUE;
    GetCustomSortSetting().Write(stored);
    // The Write above already went to the profile; counting from zero here leaves only what the
    // sheet writes.
    profile.ResetCounts();
    RunDefaultDatabaseSettings(nullptr, [](CPropertySheet& sheet, CDefaultDatabaseSettingsPages& shown) {
        EXPECT_EQ(sheet.GetPageCount(), 5);
        EXPECT_EQ(sheet.GetPage(4), static_cast<CPropertyPage*>(&shown.stopLists));
        auto* keys = dynamic_cast<CCustomSortPage*>(sheet.GetPage(2));
        auto* options = dynamic_cast<CCustomSortOptionsPage*>(sheet.GetPage(3));
        EXPECT_NE(keys, nullptr);
        EXPECT_NE(options, nullptr);
        // The ASSERT macros need a function returning void, so the lambda checks for null itself
        // and cancels.
        if (keys == nullptr || options == nullptr) return int(IDCANCEL);
        sheet.SetActivePage(2);
        EXPECT_EQ(keys->KeyCombo(0).currentText(), QStringLiteral("Author"));
        EXPECT_EQ(keys->KeyCombo(1).currentText(), QStringLiteral("Date"));
        EXPECT_TRUE(keys->DescendingButton(1).isChecked());
        sheet.SetActivePage(3);
        sheet.accept();
        return sheet.result();
    });
    EXPECT_TRUE(GetCustomSortSetting().Get().IsSame(stored));
    for (const char* value : {"Duplicate Detection", "Custom Sort", "Author Stop List", "Generic Stop List"})
        EXPECT_EQ(profile.Writes("Database Settings", value), 1) << value;
    // Four values written once each already make four, so any further write, such as an integer,
    // would break this total.
    EXPECT_EQ(profile.TotalWrites(), 4);
}

TEST_F(DefaultCustomSortPagesTest, OkStoresANewDefinitionFromBothPages) {
    RunDefaultDatabaseSettings(nullptr, [](CPropertySheet& sheet, CDefaultDatabaseSettingsPages&) {
        auto* keys = dynamic_cast<CCustomSortPage*>(sheet.GetPage(2));
        auto* options = dynamic_cast<CCustomSortOptionsPage*>(sheet.GetPage(3));
        if (keys == nullptr || options == nullptr) return int(IDCANCEL);
        sheet.SetActivePage(2);
        keys->DescendingButton(0).setChecked(true);
        // "Title" as the second key is stored as code 254, which the check of keys[1] expects.
        keys->KeyCombo(1).setCurrentIndex(keys->KeyCombo(1).findText(QStringLiteral("Title")));
        sheet.SetActivePage(3);
        options->Radio(CCustomSortOptions::kAuthors, 1).setChecked(true);
        sheet.SetActivePage(2);
        const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
        QDir().mkpath(folder);
        EXPECT_TRUE(sheet.grab().save(folder + QStringLiteral("/default_database_settings.png")));
        sheet.accept();
        return sheet.result();
    });
    const DBSortSpec saved = GetCustomSortSetting().Get();
    ASSERT_EQ(saved.keyCount, 2);
    // The test never picks a first key, so 255 comes from what the sheet shows with nothing
    // stored; only its direction was changed.
    EXPECT_EQ(saved.keys[0].code, 255);
    EXPECT_FALSE(saved.keys[0].ascending);
    EXPECT_EQ(saved.keys[1].code, 254);
    EXPECT_TRUE(saved.firstAuthorOnly);
}

}  // namespace

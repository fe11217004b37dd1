// What Export Marked Records starts from: the stored type and custom
// format, and the format each type writes until the user changes it.
#include <gtest/gtest.h>

#include "interchange/export_marked_records.h"
#include "tests/support/scripted_ui.h"

namespace {

TEST(ExportMarkedRecordsChoice, TheStoredTypeNamesTheFormatWrittenAndAStrayValueReadsAsComma) {
    const CDelimitedFormat custom(';', '|', TRUE, '`', 0, FALSE, TRUE, TRUE);
    struct Case {
        std::optional<int> stored;
        int type;
        CDelimitedFormat effective;
    } cases[] = {
        {std::nullopt, kFormatTypeComma, kCommaDelimited},
        {kFormatTypeComma, kFormatTypeComma, kCommaDelimited},
        {kFormatTypeTab, kFormatTypeTab, kTabDelimited},
        {kFormatTypeCustom, kFormatTypeCustom, custom},
        {3, kFormatTypeComma, kCommaDelimited},
        {-1, kFormatTypeComma, kCommaDelimited},
    };
    for (const Case& c : cases) {
        // -100 marks the row without a stored type in the trace, because -1 is itself one of the
        // stored values.
        SCOPED_TRACE(c.stored.value_or(-100));
        bxtest::ScriptedUi ui;
        CDelimitedFormat stored = custom;
        // The custom format is saved for every row, so the comma and tab rows show that it still
        // loads into customFormat while the stored type alone decides effectiveFormat.
        SaveCustomExportFormat(stored);
        // The std::nullopt row writes nothing, so the loader meets a missing entry there and must
        // give the same comma result as for 3 and -1.
        if (c.stored) ui.profile.WriteInt("Database Settings", kExportTypeEntry, *c.stored);
        const ExportMarkedRecordsChoice choice = LoadExportMarkedRecordsChoice();
        EXPECT_EQ(choice.formatType, c.type);
        EXPECT_EQ(choice.customFormat, custom);
        EXPECT_EQ(choice.effectiveFormat, c.effective);
    }
}

}  // namespace

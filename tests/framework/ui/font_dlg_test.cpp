/*
 * Drives the font page without showing it: members are set, OnInitDialog copies them to the
 * controls, the controls are edited, and UpdateData(TRUE) copies them back. The order matters,
 * because the controls can be looked up and edited here only after OnInitDialog. A scripted
 * message box stands in for the real one where a size is refused, so the test can count the
 * complaints.
 */
#include "framework/ui/font_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "tests/support/scripted_ui.h"

namespace {

TEST(StyledTextFontPage, LoadsAndSavesItsMembers) {
    CFontDlg page;
    page.m_strFaceName = "Arial";
    page.m_nSize = 14;
    page.m_nBold = 1;
    page.m_nItalic = 2;
    page.m_nUnderline = 0;
    page.m_nPosition = 2;
    page.m_strDefaultFaceName = "Times New Roman";
    page.m_nDefaultSize = 10;
    ASSERT_TRUE(page.OnInitDialog());
    EXPECT_EQ(page.GetDlgItemAs<QComboBox>(CFontDlg::IDC_FACE)->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(page.GetDlgItemAs<QComboBox>(CFontDlg::IDC_SIZE)->currentText(), QStringLiteral("14"));
    // The value 2 is the third state, neither on nor off, and it must come back as 2 when the box
    // is left alone.
    EXPECT_EQ(page.GetDlgItemAs<QCheckBox>(CFontDlg::IDC_ITALIC)->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(page.GetDlgItemAs<QRadioButton>(CFontDlg::IDC_SUBSCRIPT)->isChecked());
    EXPECT_EQ(page.GetDlgItemAs<QComboBox>(CFontDlg::IDC_SIZE)->count(), 16) << "the usual sizes";

    page.GetDlgItemAs<QCheckBox>(CFontDlg::IDC_UNDERLINE)->setCheckState(Qt::Checked);
    page.GetDlgItemAs<QComboBox>(CFontDlg::IDC_DEFAULT_SIZE)->setEditText(QStringLiteral("12"));
    ASSERT_TRUE(page.UpdateData(TRUE));
    EXPECT_EQ(page.m_nUnderline, 1);
    EXPECT_EQ(page.m_nItalic, 2);
    EXPECT_EQ(page.m_nBold, 1);
    EXPECT_EQ(page.m_nPosition, 2);
    EXPECT_EQ(page.m_nDefaultSize, 12);
    EXPECT_EQ(page.m_strDefaultFaceName, "Times New Roman");
}

TEST(StyledTextFontPage, SizeMustLieIn1To255AndEmptyChangesNothing) {
    struct Case {
        const char* text;
        bool accepted;
        int size;
    };
    // A refused text leaves the member at the 9 set below, while an empty text is accepted and
    // stores 0. Blanks around the number are ignored, and the last case is too large for an int.
    const Case cases[] = {
        {"1", true, 1}, {"255", true, 255}, {" 12 ", true, 12}, {"", true, 0},
        {"0", false, 9}, {"256", false, 9}, {"-3", false, 9}, {"12pt", false, 9}, {"99999999999", false, 9},
    };
    for (const Case& c : cases) {
        bxtest::ScriptedMessageBox messages;
        // Must be installed before UpdateData, which reports a refused size with one message.
        bxtest::ScopedMessageBox install(messages);
        CFontDlg page;
        page.m_nSize = 9;
        page.OnInitDialog();
        page.GetDlgItemAs<QComboBox>(CFontDlg::IDC_SIZE)->setEditText(QString::fromLatin1(c.text));
        EXPECT_EQ(page.UpdateData(TRUE) != FALSE, c.accepted) << c.text;
        EXPECT_EQ(page.m_nSize, c.size) << c.text;
        EXPECT_EQ(messages.Messages().size(), c.accepted ? 0u : 1u) << c.text;
    }
}

TEST(StyledTextFontPage, ApplyCallsTheOwnerWithItsData) {
    CFontDlg* seen = nullptr;
    std::uintptr_t seenData = 0;
    // The callback gets the page itself and the number given as the second constructor argument,
    // here 42.
    CFontDlg page([&](CFontDlg& p, std::uintptr_t data) {
        seen = &p;
        seenData = data;
    }, 42);
    page.OnInitDialog();
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(seen, &page);
    EXPECT_EQ(seenData, 42u);
}

}  // namespace

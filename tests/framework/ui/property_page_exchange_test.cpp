// Property pages exchanging their controls through the framework's DDX/DDV
// routines: a failed check keeps the sheet on the page, with the message
// shown once and the focus on the control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "framework/exchange.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/scripted_ui.h"

namespace {

// These ids tie each widget registered with AddControl to the exchange routine that names it.
constexpr int kIndent = 2139;
constexpr int kText = 2140;
constexpr int kItems = 2141;

// A page with one control for each kind of exchange tested: a measurement, escaped text and a
// list. The members hold the stored values, the widgets what the user sees.
class LayoutPage : public CPropertyPage {
public:
    LayoutPage() : CPropertyPage(3068, "Page Layout") {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(indent = new QLineEdit(this)),
                           static_cast<QWidget*>(text = new QLineEdit(this)),
                           static_cast<QWidget*>(items = new QListWidget(this))})
            layout->addWidget(w);
        AddControl(kIndent, *indent);
        AddControl(kText, *text);
        AddControl(kItems, *items);
    }
    // The same calls serve both directions, from members to controls and back. The range check
    // comes straight after the exchange of m_indent, so it tests the value just read and a failure
    // is tied to that control.
    void DoDataExchange(CDataExchange& dx) override {
        DDX_Twips(dx, kIndent, m_indent);
        // With 1,440 twips to the inch, 11,520 is the 8.000 in named in the message; the initial
        // 720 is shown as 0.500 in.
        DDV_MinMaxTwips(dx, m_indent, 0, 11520);
        DDX_EscapedText(dx, kText, m_text);
        DDX_LBStringArray(dx, kItems, m_items);
    }

    int m_indent = 720;
    CString m_text = "a\tb";
    CStringArray m_items{"one", "two"};
    QLineEdit* indent;
    QLineEdit* text;
    QListWidget* items;
};

class OtherPage : public CPropertyPage {
public:
    OtherPage() : CPropertyPage(3069, "Reference List") {}
};

TEST(PropertyPageExchange, AFailedCheckKeepsTheSheetOnThePage) {
    bxtest::ScriptedMessageBox box;
    bxtest::ScopedMessageBox install(box);
    LayoutPage page;
    OtherPage other;
    CPropertySheet sheet(CString("Bibliography"));
    sheet.AddPage(&page);
    sheet.AddPage(&other);
    ASSERT_TRUE(sheet.Create());
    sheet.activateWindow();
    // The focus check further down needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));

    // Loaded through the routines.
    EXPECT_EQ(page.indent->text(), "0.500 in");
    EXPECT_EQ(page.text->text(), "a^tb");
    ASSERT_EQ(page.items->count(), 2);

    // 12 in is 17,280 twips, over the limit of 11,520, so leaving the page must fail.
    page.indent->setText("12 in");
    QTabBar& tabs = *sheet.GetTabControl().tabBar();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    EXPECT_EQ(sheet.GetActivePage(), &page);
    // The tab widget could have changed pages by itself on the click, so it is checked along with
    // the sheet's own idea of the active page.
    EXPECT_EQ(sheet.GetTabControl().currentWidget(), &page);
    EXPECT_EQ(QApplication::focusWidget(), page.indent);
    EXPECT_EQ(box.Single().text, "The value should be between 0.000 and 8.000 in.");

    box.Clear();
    // 2.54 cm is exactly one inch, so 1,440 twips are stored whatever unit was typed.
    page.indent->setText("2.54 cm");
    // The escape ^l stands for a line break and is stored as a newline, just as ^t stands for a
    // tab.
    page.text->setText("x^ly");
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    EXPECT_EQ(sheet.GetActivePage(), &other);
    EXPECT_TRUE(box.Messages().empty());

    // OK is pressed with the other page in front; the values of the first page have to be stored
    // all the same.
    sheet.OkButton().click();
    EXPECT_EQ(sheet.result(), IDOK);
    EXPECT_EQ(page.m_indent, 1440);
    EXPECT_EQ(page.m_text, "x\ny");
    EXPECT_EQ(page.m_items, (CStringArray{"one", "two"}));
}

}  // namespace

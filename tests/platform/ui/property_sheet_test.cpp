/*
 * Drives a CPropertySheet of three pages with simulated clicks and keys, and compares what the
 * pages were told and what reached their owner with exact expected lists. Each TestPage appends to
 * one shared log and writes its value into one shared map from OnOK, so order and outcome can be
 * checked after a tab change, OK, Apply or Cancel. Tests usually call Run to create and activate
 * the sheet, act on it, and clear the log just before the step they examine. The last tests build
 * sheets of their own, for modal results, page lifetime and the caption.
 */
#include "platform/ui/property_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/ui_services.h"

namespace {

constexpr int kEdit = 2148;
constexpr int kList = 2299;

// What the pages were told, in order: "Name:init", "Count:kill", ...
using CallLog = std::vector<std::string>;

// Where an owner keeps what the pages store when they are applied.
using OwnerSettings = std::map<std::string, std::string>;

// A page with one line edit and one list, exchanged through the page's
// controls. Saving refuses (as a failed check does: focus on the control,
// then the user exception) when the edit's text is not acceptable.
class TestPage : public CPropertyPage {
public:
    TestPage(const CString& caption, CallLog& log, OwnerSettings& owner)
        : CPropertyPage(3000, caption), m_log(log), m_owner(owner) {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        list = new QListWidget(this);
        layout->addWidget(edit);
        layout->addWidget(list);
        // DoDataExchange finds the controls by these ids, so both must be registered before the
        // page exchanges data.
        AddControl(kEdit, *edit);
        AddControl(kList, *list);
        // textEdited is emitted for typing but not for setText, so filling the edit from code does
        // not mark the page as modified.
        QObject::connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    }

    // Serves both directions: with m_bSaveAndValidate set, the controls are read into value and
    // items, otherwise the members are written to the controls.
    void DoDataExchange(CDataExchange& dx) override {
        dx.PrepareCtrl(kEdit);
        if (dx.m_bSaveAndValidate) {
            const CString text = dx.m_pControls->GetControlText(kEdit);
            if (!accept(text)) {
                m_log.push_back(GetCaption() + ":refused");
                dx.m_pControls->FocusControl(kEdit);
                // Thrown before either member is assigned, so a refused save leaves both as they
                // were: an emptied "Name" edit still has the value "Ames" behind it.
                throw CUserException();
            }
            value = text;
            items = dx.m_pControls->GetListItems(kList);
        } else {
            dx.m_pControls->SetControlText(kEdit, value);
            dx.m_pControls->SetListItems(kList, items);
        }
    }
    BOOL OnInitDialog() override {
        m_log.push_back(GetCaption() + ":init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        m_log.push_back(GetCaption() + ":set");
        if (!showable) return FALSE;
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        // Logged ahead of the base call, which does the saving, so a refusal reads as "Name:kill"
        // followed by "Name:refused".
        m_log.push_back(GetCaption() + ":kill");
        return CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override {
        m_log.push_back(GetCaption() + ":apply");
        // Returns before the base class is reached; the sheet sees FALSE and OnOK is not called
        // for this page.
        if (!applicable) return FALSE;
        return CPropertyPage::OnApply();
    }
    void OnOK() override {
        m_log.push_back(GetCaption() + ":ok");
        // Stores the member and not the edit's text, so the owner gets what the last accepted save
        // left in value.
        m_owner[GetCaption()] = value;
    }
    void OnCancel() override { m_log.push_back(GetCaption() + ":cancel"); }

    CString value;
    CStringArray items;
    std::function<bool(const CString&)> accept = [](const CString&) { return true; };
    bool showable = true;
    bool applicable = true;
    QLineEdit* edit;
    QListWidget* list;

private:
    // Held by reference: the log and the settings must outlive the page.
    CallLog& m_log;
    OwnerSettings& m_owner;
};

bool IsNumber(const CString& text) {
    int n = 0;
    // from_chars stops at the first character that does not fit, so the end has to be compared
    // too: "12x" parses as 12 but stops at the x and is rejected. A number too large for int is
    // caught by ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Three pages as an owner sets them up: "Name" (must not be empty),
// "Count" (must be a number) and "Notes" (anything).
class Sheet : public ::testing::Test {
public:
    void SetUp() override {
        name.value = "Ames";
        name.items = {"a", "b"};
        name.accept = [](const CString& t) { return !t.empty(); };
        count.value = "12";
        count.accept = IsNumber;
        notes.value = "first";
        sheet = std::make_unique<CPropertySheet>(CString("Options"));
        // The order of these calls fixes the tab indexes used below: 0 is "Name", 1 is "Count", 2
        // is "Notes". The pages remain members of the fixture.
        sheet->AddPage(&name);
        sheet->AddPage(&count);
        sheet->AddPage(&notes);
    }
    // Destroys the sheet while the pages still exist. Calling it again is harmless, since
    // resetting an empty pointer does nothing; CancelStoresNone relies on that.
    void TearDown() override { sheet.reset(); }

    void Run() {
        ASSERT_TRUE(sheet->Create());
        sheet->activateWindow();
        // Focus checks and typed keys need an active window, so the tests wait for it here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    }
    QTabBar& Tabs() { return *sheet->GetTabControl().tabBar(); }
    // Public, like the other helpers, because the route lambdas call it through a Sheet&, which
    // protected access would not allow from a test class derived from Sheet.
    void ClickTab(int index) { QTest::mouseClick(&Tabs(), Qt::LeftButton, {}, Tabs().tabRect(index).center()); }
    void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        // The typed text replaces the selection. For an empty text keyClicks sends nothing, so
        // Type presses Delete to clear the selected text; that is still a user edit and marks the
        // page modified.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
    }

    // Declaration order matters: the pages refer to log and owner, which must be built before
    // them, and sheet comes last so that it is destroyed first.
    CallLog log;
    OwnerSettings owner;
    TestPage name{"Name", log, owner};
    TestPage count{"Count", log, owner};
    TestPage notes{"Notes", log, owner};
    std::unique_ptr<CPropertySheet> sheet;
};

TEST_F(Sheet, LoadsAPageWhenItIsFirstShownAndAgainEachTimeItIsShown) {
    // Chosen before the sheet is created, so "Count" is the first page shown and "Name" is passed
    // over.
    sheet->SetActivePage(1);
    Run();
    EXPECT_EQ(sheet->GetActivePage(), &count);
    EXPECT_EQ(count.edit->text(), "12");
    EXPECT_FALSE(name.IsInitialized());
    EXPECT_EQ(name.edit->text(), "");  // never shown: never loaded
    EXPECT_EQ(log, (CallLog{"Count:init", "Count:set"}));

    ClickTab(0);
    EXPECT_EQ(sheet->GetActivePage(), &name);
    EXPECT_EQ(name.edit->text(), "Ames");
    EXPECT_EQ(name.list->count(), 2);

    // Shown again, a page shows its members, which it stored when left.
    count.value = "99";
    log.clear();
    // Leaving "Count" had saved "12", and the member was then changed to "99" behind the page's
    // back. Showing the page again loads the member but does not repeat its init.
    ClickTab(1);
    EXPECT_EQ(count.edit->text(), "99");
    EXPECT_EQ(log, (CallLog{"Name:kill", "Count:set"}));
}

TEST_F(Sheet, APageThatRefusesToBeLeftKeepsTheSheetOnIt) {
    const struct {
        const char* route;
        std::function<void(Sheet&)> leave;
    } routes[] = {
        {"a click on another tab", [](Sheet& s) { s.ClickTab(2); }},
        {"the tab widget moved (keyboard)", [](Sheet& s) { s.sheet->GetTabControl().setCurrentIndex(2); }},
        {"SetActivePage", [](Sheet& s) { EXPECT_FALSE(s.sheet->SetActivePage(2)); }},
        {"OK", [](Sheet& s) { s.sheet->OkButton().click(); }},
    };
    Run();
    Type(name.edit, "");
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        log.clear();
        r.leave(*this);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->GetActivePage(), &name);
        // setCurrentIndex moves the tab widget without asking the page first, so after a refusal
        // the sheet has to move it back to 0. That is why the tab widget is checked apart from the
        // active page.
        EXPECT_EQ(sheet->GetTabControl().currentIndex(), 0);
        EXPECT_EQ(sheet->GetTabControl().currentWidget(), &name);
        EXPECT_FALSE(notes.IsInitialized());
        EXPECT_EQ(QApplication::focusWidget(), name.edit);
        // Exactly one kill and one refusal: moving the tab back must not ask the page a second
        // time, and the OK route must stop before any apply.
        EXPECT_EQ(log, (CallLog{"Name:kill", "Name:refused"}));
        EXPECT_EQ(name.value, "Ames");
    }
    EXPECT_TRUE(owner.empty());

    // Once the value is acceptable, the page lets the sheet go on.
    Type(name.edit, "Baker");
    ClickTab(2);
    EXPECT_EQ(sheet->GetActivePage(), &notes);
    EXPECT_EQ(name.value, "Baker");
}

TEST_F(Sheet, APageThatRefusesToBeShownLeavesTheSheetWhereItWas) {
    Run();
    // "Name" has already agreed to be left by the time "Count" refuses, so the sheet must return
    // to it.
    count.showable = false;
    ClickTab(1);
    EXPECT_EQ(sheet->GetActivePage(), &name);
    EXPECT_EQ(sheet->GetTabControl().currentIndex(), 0);
}

TEST_F(Sheet, OkStoresEveryVisitedPageInPageOrderAndOnlyThose) {
    Run();
    Type(name.edit, "Baker");
    ClickTab(1);
    Type(count.edit, "7");
    log.clear();
    sheet->OkButton().click();

    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), IDOK);
    // OK first saves the active page through its kill, then goes through the visited pages in tab
    // order with apply and ok for each. "Name" needs no kill here, as the tab click already saved
    // "Baker".
    EXPECT_EQ(log, (CallLog{"Count:kill", "Name:apply", "Name:ok", "Count:apply", "Count:ok"}));
    EXPECT_EQ(name.value, "Baker");
    EXPECT_EQ(name.items, (CStringArray{"a", "b"}));
    EXPECT_EQ(count.value, "7");
    EXPECT_EQ(owner, (OwnerSettings{{"Name", "Baker"}, {"Count", "7"}}));
    // Never shown: neither loaded nor stored.
    EXPECT_EQ(notes.value, "first");
}

TEST_F(Sheet, CancelStoresNone) {
    const struct {
        const char* route;
        std::function<void(Sheet&)> cancel;
    } routes[] = {
        {"Cancel", [](Sheet& s) { s.sheet->CancelButton().click(); }},
        {"Escape", [](Sheet& s) { QTest::keyClick(s.count.edit, Qt::Key_Escape); }},
        {"close box", [](Sheet& s) { s.sheet->close(); }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        // The framework has already run SetUp once, so each round drops that sheet and builds a
        // new one, with the page values put back to "Ames" and "12".
        TearDown();
        SetUp();
        log.clear();
        owner.clear();
        Run();
        Type(name.edit, "Baker");
        ClickTab(1);
        // "not stored" is not a number, so a save would log "Count:refused" and keep the sheet
        // open; neither happens on Cancel.
        Type(count.edit, "not stored");  // the active page is not even checked
        log.clear();
        r.cancel(*this);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->result(), IDCANCEL);
        EXPECT_EQ(log, (CallLog{"Name:cancel", "Count:cancel"}));
        EXPECT_TRUE(owner.empty());
        EXPECT_EQ(count.value, "12");
        TearDown();
    }
}

TEST_F(Sheet, ApplyFollowsTheModifiedPagesAndKeepsTheSheetOpen) {
    Run();
    EXPECT_TRUE(sheet->ApplyButton().isVisible());
    EXPECT_FALSE(sheet->ApplyButton().isEnabled());
    Type(name.edit, "Baker");
    EXPECT_TRUE(name.IsModified());
    EXPECT_TRUE(sheet->ApplyButton().isEnabled());

    sheet->ApplyButton().click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(owner, (OwnerSettings{{"Name", "Baker"}}));
    EXPECT_FALSE(name.IsModified());
    EXPECT_FALSE(sheet->ApplyButton().isEnabled());

    // A refused value is not applied.
    Type(name.edit, "");
    sheet->ApplyButton().click();
    EXPECT_EQ(owner, (OwnerSettings{{"Name", "Baker"}}));
    // The page is still modified after the refusal, so Apply stays available, and the owner keeps
    // "Baker" from the first Apply.
    EXPECT_TRUE(sheet->ApplyButton().isEnabled());
}

TEST_F(Sheet, ApplyButtonCanBeLeftOut) {
    sheet->ShowApplyButton(false);
    Run();
    EXPECT_FALSE(sheet->ApplyButton().isVisible());
}

TEST_F(Sheet, APageThatRefusesToApplyKeepsTheSheetOpenOnIt) {
    Run();
    // Visiting "Notes" once makes it take part in OK; a page never shown would be skipped and
    // could not refuse.
    ClickTab(2);
    notes.applicable = false;
    ClickTab(0);
    log.clear();
    sheet->OkButton().click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->GetActivePage(), &notes);
    EXPECT_EQ(sheet->GetTabControl().currentWidget(), &notes);
    // "Name" has already stored its value when "Notes" refuses. The sheet then shows "Notes"
    // without a second kill of "Name", which was saved at the start.
    EXPECT_EQ(log, (CallLog{"Name:kill", "Name:apply", "Name:ok", "Notes:apply", "Notes:set"}));
}

TEST_F(Sheet, DoModalAnswersIdOkOrIdCancel) {
    const struct {
        const char* route;
        std::function<void(CPropertySheet&)> press;
        int result;
    } cases[] = {
        {"OK", [](CPropertySheet& s) { s.OkButton().click(); }, IDOK},
        {"Enter", [](CPropertySheet& s) { QTest::keyClick(&s, Qt::Key_Return); }, IDOK},
        {"Cancel", [](CPropertySheet& s) { s.CancelButton().click(); }, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        CPropertySheet modal(CString("Modal"));
        CallLog calls;
        OwnerSettings settings;
        // Declared after the sheet and so destroyed before it, which the sheet has to cope with.
        TestPage page("Only", calls, settings);
        page.value = "x";
        modal.AddPage(&page);
        // DoModal blocks, so the press is queued beforehand and runs inside the dialog's own event
        // loop.
        QTimer::singleShot(0, &modal, [&] { c.press(modal); });
        // If the press closes nothing, this ends the dialog with -1, which matches neither
        // expected result, and the test fails instead of waiting forever.
        QTimer::singleShot(5000, &modal, [&] { modal.done(-1); });  // never hang
        EXPECT_EQ(modal.DoModal(), c.result);
        EXPECT_EQ(settings.size(), c.result == IDOK ? 1u : 0u);
    }
}

TEST(PropertySheetPages, StayTheirOwnersAndMayGoFirst) {
    CallLog log;
    OwnerSettings owner;
    TestPage kept("Kept", log, owner);
    {
        CPropertySheet sheet(CString("Sheet"));
        auto gone = std::make_unique<TestPage>("Gone", log, owner);
        sheet.AddPage(&kept);
        sheet.AddPage(gone.get());
        ASSERT_TRUE(sheet.Create());
        sheet.SetActivePage(1);
        EXPECT_EQ(sheet.GetActivePage(), gone.get());
        gone.reset();  // the active page is destroyed while the sheet runs
        // The sheet must drop the destroyed page by itself and fall back to the remaining one.
        EXPECT_EQ(sheet.GetPageCount(), 1);
        EXPECT_EQ(sheet.GetActivePage(), &kept);
        EXPECT_EQ(kept.GetParentSheet(), &sheet);
    }
    // The sheet is gone; the page it showed is still its owner's.
    EXPECT_EQ(kept.GetParentSheet(), nullptr);
    // A page left as a child widget would have been deleted along with the sheet, since Qt parents
    // delete their children.
    EXPECT_EQ(kept.parentWidget(), nullptr);
    kept.value = "after";
    // FALSE copies the members to the controls, which has to work without a sheet as well.
    EXPECT_TRUE(kept.UpdateData(FALSE));
    EXPECT_EQ(kept.edit->text(), "after");
}

TEST(PropertySheetCaption, ComesFromTheStringTable) {
    CPropertySheet sheet(5228u);
    EXPECT_EQ(sheet.windowTitle(), "Configure Duplicates");
}

}  // namespace

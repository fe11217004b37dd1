/*
 * Checks how a toolbar turns a button map and a list of command ids into push buttons, edits,
 * combo boxes and menu buttons, and how these follow the command router. The fixture routes
 * commands to a single target, so a click or an UpdateAll ends in that target's message map. The
 * tests set the map first, then load the ids, and ask ControlOf for the result, which is null for
 * an id without a control. Further tests cover the text form of toolbar records and the images of
 * the main toolbars.
 */
#include "framework/ui/frame_toolbar.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

#include "platform/ui/command_routing.h"
#include "resources/commands.h"
#include "resources/menus.h"
#include "resources/toolbars.h"
#include "tests/support/scripted_ui.h"

namespace {

using resources::ButtonMapEntry;

// A target that counts commands and sets the text of command 900.
class Target : public CCmdTarget {
    DECLARE_MESSAGE_MAP()
public:
    void OnPush() { ++pushes; }
    // Also mapped to 901, so an edit and a combo box can be seen following the same text and
    // enabled state.
    void OnUpdateText(CCmdUI* ui) {
        ui->SetText(text);
        ui->Enable(enabled ? TRUE : FALSE);
    }
    int pushes = 0;
    CString text = "Arial";
    bool enabled = true;
};
// 902 has no entry on purpose: one test needs a control that nobody updates.
BEGIN_MESSAGE_MAP(Target, CCmdTarget)
    ON_COMMAND(800, &Target::OnPush)
    ON_UPDATE_COMMAND_UI(900, &Target::OnUpdateText)
    ON_UPDATE_COMMAND_UI(901, &Target::OnUpdateText)
END_MESSAGE_MAP()

class ToolBarTest : public ::testing::Test {
protected:
    // The route refers to the target by pointer; it is declared before the router and so outlives
    // it.
    ToolBarTest() {
        router.SetRoute([this](std::vector<CCmdTarget*>& route) { route.push_back(&target); });
    }
    Target target;
    CCommandRouter router;
    QMainWindow window;
};

// Style shared by most map entries below. Two entries add a bit that changes the control:
// 0x00800000 on 900 and 0x2 on 903.
constexpr unsigned kChildTab = 0x50010000;

TEST_F(ToolBarTest, TheLastMapEntryForACommandDecidesItsButton) {
    static constexpr ButtonMapEntry map[] = {
        {resources::kButtonMapEdit, 800, 0, 800, kChildTab, resources::MakeButtonSize(80, 20), 0, 0},
        {resources::kButtonMapPush, 800, 0, 800, kChildTab, resources::MakeButtonSize(80, 20), 22, 57344},
        {resources::kButtonMapEnd, 0, 0, 0, 0, 0, 0, 0},
        {resources::kButtonMapCombo, 800, 0, 800, 0, 0, 0, 0},  // past the end: not part of the map
    };
    CFrameToolBar bar(5000, "Test", router, &window);
    bar.SetButtonMap(map);
    // The 0 is not a command, but it keeps its place in GetButtons and accounts for one of the
    // three actions.
    const unsigned ids[] = {800, 0, 57600};
    ASSERT_TRUE(bar.LoadToolBar(ids));
    EXPECT_EQ(bar.GetButtons(), (std::vector<UINT>{800, 0, 57600}));
    auto* push = qobject_cast<QPushButton*>(bar.ControlOf(800));
    // Command 800 is mapped twice, first as an edit and then as a push button, so this cast
    // succeeds only if the later entry won.
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->text(), QStringLiteral("Bibrex"));  // caption: string 57344
    // The mapped width of 80 is a lower bound, as the caption may need more.
    EXPECT_GE(push->minimumWidth(), 80);
    push->click();
    EXPECT_EQ(target.pushes, 1);
    EXPECT_EQ(bar.ControlOf(57600), nullptr);  // an image button
    EXPECT_EQ(bar.actions().size(), 3);
    // Loading an empty list reports failure but still clears the buttons loaded before.
    EXPECT_FALSE(bar.LoadToolBar({}));
    EXPECT_TRUE(bar.actions().isEmpty());
}

TEST_F(ToolBarTest, EditAndComboControlsFollowTheirStyles) {
    static constexpr ButtonMapEntry map[] = {
        {resources::kButtonMapEdit, 900, 0, 900, kChildTab | 0x00800000, resources::MakeButtonSize(100, 20), 0, 0},
        {resources::kButtonMapEdit, 902, 0, 902, kChildTab, resources::MakeButtonSize(100, 20), 0, 0},
        {resources::kButtonMapCombo, 901, 0, 901, 0, resources::MakeButtonSize(90, 40), 300, 200},
        {resources::kButtonMapCombo, 903, 0, 903, kChildTab | 0x2, resources::MakeButtonSize(90, 40), 300, 200},
        {resources::kButtonMapEnd, 0, 0, 0, 0, 0, 0, 0},
    };
    CFrameToolBar bar(5001, "Test", router, &window);
    bar.SetButtonMap(map);
    const unsigned ids[] = {900, 902, 901, 903};
    bar.LoadToolBar(ids);
    auto* bordered = qobject_cast<QLineEdit*>(bar.ControlOf(900));
    auto* flat = qobject_cast<QLineEdit*>(bar.ControlOf(902));
    ASSERT_TRUE(bordered && flat);
    // The only difference between the two edits' styles is the bit 0x00800000, so it decides
    // whether there is a frame.
    EXPECT_TRUE(bordered->hasFrame());
    EXPECT_FALSE(flat->hasFrame());
    auto* list = qobject_cast<QComboBox*>(bar.ControlOf(901));
    auto* dropDown = qobject_cast<QComboBox*>(bar.ControlOf(903));
    ASSERT_TRUE(list && dropDown);
    EXPECT_FALSE(list->isEditable());  // style 0 becomes a drop-down list
    EXPECT_TRUE(dropDown->isEditable());
    EXPECT_EQ(list->width(), 90);

    // The controls show what their update handlers say.
    list->addItems({QStringLiteral("Arial"), QStringLiteral("Courier")});
    // The items must be in the list before this call: a combo box that is not editable can show
    // only a text it contains.
    router.UpdateAll();
    EXPECT_EQ(bordered->text(), QStringLiteral("Arial"));
    EXPECT_EQ(list->currentText(), QStringLiteral("Arial"));
    target.text = "Courier";
    target.enabled = false;
    // The target's new text and state reach the controls at an update, not when its members
    // change.
    router.UpdateAll();
    EXPECT_EQ(list->currentText(), QStringLiteral("Courier"));
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(bordered->isEnabled());
    EXPECT_FALSE(flat->isEnabled());  // nobody handles 902
}

// The last field of a menu entry holds the menu number in its low 16 bits and the submenu's index,
// counted from 0, above them. 1 | (2u << 16) is 131,073: menu 1, index 2. The third entry asks for
// index 40, which menu 1 does not have.
TEST_F(ToolBarTest, MenuButtonsDropTheirSubmenuAndNeedAnExistingMenu) {
    // Menu 1's third submenu is "&View"; menu 77 does not exist.
    static constexpr ButtonMapEntry map[] = {
        {resources::kButtonMapMenu, 950, 0, 950, kChildTab, resources::MakeButtonSize(60, 20), 22, 1 | (2u << 16)},
        {resources::kButtonMapMenu, 951, 0, 951, kChildTab, resources::MakeButtonSize(60, 20), 22, 77},
        {resources::kButtonMapMenu, 952, 0, 952, kChildTab, resources::MakeButtonSize(60, 20), 22, 1 | (40u << 16)},
        {resources::kButtonMapEnd, 0, 0, 0, 0, 0, 0, 0},
    };
    CFrameToolBar bar(5002, "Test", router, &window);
    bar.SetButtonMap(map);
    const unsigned ids[] = {950, 951, 952};
    bar.LoadToolBar(ids);
    auto* button = dynamic_cast<SECMenuButtonX*>(bar.ControlOf(950));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("&View"));
    EXPECT_EQ(button->arrowType(), Qt::DownArrow);
    QMenu* menu = button->DropMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->testAttribute(Qt::WA_NoMouseReplay));  // the closing click does not reopen it
    // "&Toolbars" (a submenu of its own, with its four commands) and "&Status Bar".
    ASSERT_EQ(menu->actions().size(), 2);
    ASSERT_NE(menu->actions()[0]->menu(), nullptr);
    EXPECT_EQ(menu->actions()[0]->menu()->actions().size(), 4);
    EXPECT_EQ(CCommandRouter::CommandId(menu->actions()[1]), 59393u);
    // A missing menu and a missing submenu are treated alike: no control is created.
    EXPECT_EQ(bar.ControlOf(951), nullptr);
    EXPECT_EQ(bar.ControlOf(952), nullptr);
    EXPECT_EQ(SubMenuCaption(1, 40), "");
}

TEST(ToolBarRecords, RecordsRoundTripAndDamagedOnesAreSkipped) {
    const std::vector<ToolBarRecord> records = {
        {59392, "File", {57600, 0, 57601}, false},
        {61000, "My|Bar;", {}, true},
    };
    const CString text = CToolBarManager::FormatRecords(records);
    // Semicolons separate records, bars separate fields and commas separate button ids. A title
    // cannot contain the first two, so "My|Bar;" is written as "MyBar" and does not come back
    // unchanged. An empty button list leaves an empty field.
    EXPECT_EQ(text, "59392|File|57600,0,57601|0;61000|MyBar||1");
    const auto back = CToolBarManager::ParseRecords(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].buttons, records[0].buttons);
    EXPECT_EQ(back[1].title, "MyBar");
    EXPECT_TRUE(back[1].userDefined);

    // In order: an id that is no number, a button that is no number, a flag other than 0 or 1, too
    // few fields, the id 0, too many fields and an empty text.
    const char* damaged[] = {"x|File|1|0", "5|File|1,a|0", "5|File|1|2", "5|File", "0|Zero||0", "5|A|1|0|extra", ""};
    for (const char* d : damaged) EXPECT_TRUE(CToolBarManager::ParseRecords(d).empty()) << d;
    // A damaged record costs only itself; those before and after it are kept.
    EXPECT_EQ(CToolBarManager::ParseRecords("7|A|1|0;junk;8|B|2|1").size(), 2u);
}

TEST(ButtonImages, TheMainToolbarsHaveImages) {
    for (const resources::ToolBarDef& def : resources::MainFrameToolBars()) {
        for (unsigned id : def.buttons) {
            // 0 is not a command, and the two font commands are exempt from needing an image.
            if (id == 0 || id == cmd::ID_TEXT_FONT || id == cmd::ID_TEXT_FONT_SIZE) continue;
            EXPECT_FALSE(ButtonImage(id).isNull()) << id;
        }
    }
    // An unknown id gives a null image, so the check in the loop is able to fail.
    EXPECT_TRUE(ButtonImage(12345).isNull());
}

}  // namespace

/*
 * Builds the two custom sort pages and moves their values between the controls and the m_keys and
 * m_options members. The constructors create the widgets and register them under their dialog ids.
 * DoDataExchange then works in both directions, chosen by m_bSaveAndValidate, so the members are
 * current only after a saving exchange. The keys page also has to fill its combos before the first
 * load, which OnInitDialog takes care of.
 */
#include "records/ui/custom_sort_pages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/ui/qt_text.h"
#include "platform/ui/radio_group.h"

namespace {

// Radio buttons with the same parent exclude one another by default, so without a group of its own
// each pair on the keys page would share a single selection with the other keys. The explicit ids
// 0 and 1 make the button's position the value that is exchanged; Qt would otherwise assign
// negative ids. The owner deletes the group.
QButtonGroup* MakeRadioPair(QWidget* owner, QRadioButton* first, QRadioButton* second) {
    auto* group = new QButtonGroup(owner);
    group->addButton(first, 0);
    group->addButton(second, 1);
    return group;
}

}  // namespace

// ---- Custom Sort Order ------------------------------------------------------------------------

CCustomSortPage::CCustomSortPage() : CPropertyPage(IDD, "Custom Sort Order") {
    auto* grid = new QGridLayout;
    for (int i = 0; i < customsort::kKeyCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        m_combo[k] = new QComboBox(this);
        m_combo[k]->setMaxVisibleItems(20);
        m_combo[k]->setMinimumContentsLength(24);
        m_ascending[k] = new QRadioButton(QStringLiteral("&Ascending"), this);
        m_descending[k] = new QRadioButton(QStringLiteral("&Descending"), this);
        m_direction[k] = MakeRadioPair(this, m_ascending[k], m_descending[k]);
        // The ids follow from the row: key 2 has its combo at 2106 + 2 = 2108 and its radios at
        // 2161 + 4 = 2165 and 2166.
        AddControl(IDC_SORT_BY + i, *m_combo[k]);
        AddControl(IDC_FIRST_DIRECTION + 2 * i, *m_ascending[k]);
        AddControl(IDC_FIRST_DIRECTION + 2 * i + 1, *m_descending[k]);

        auto* label = new QLabel(i == 0 ? QStringLiteral("&Sort by") : QStringLiteral("&Then by"), this);
        label->setBuddy(m_combo[k]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_combo[k], i, 1);
        grid->addWidget(m_ascending[k], i, 2);
        grid->addWidget(m_descending[k], i, 3);
    }
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
}

BOOL CCustomSortPage::OnInitDialog() {
    // The items first: the base then loads the selections.
    const CStringArray first = customsort::ComboItems(customsort::kFirstCombo);
    const CStringArray later = customsort::ComboItems(customsort::kLaterCombo);
    for (int i = 0; i < customsort::kKeyCount; ++i) {
        QComboBox& combo = KeyCombo(i);
        // Clearing first keeps the items from being appended twice if the page is initialised
        // again.
        combo.clear();
        for (const CString& item : i == 0 ? first : later) combo.addItem(ToQString(item));
    }
    return CPropertyPage::OnInitDialog();
}

void CCustomSortPage::DoDataExchange(CDataExchange& dx) {
    for (int i = 0; i < customsort::kKeyCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // This has to be the same offset that OnInitDialog passed to ComboItems for this combo,
        // because CodeOfItem and ItemOfCode translate between an item's position and a key code
        // relative to it. A different offset would store another key than the one shown.
        const int offset = i == 0 ? customsort::kFirstCombo : customsort::kLaterCombo;
        if (dx.m_bSaveAndValidate) {
            // A combo without a selection hands -1 to CodeOfItem.
            m_keys.m_nCode[k] = customsort::CodeOfItem(m_combo[k]->currentIndex(), offset);
            m_keys.m_nDirection[k] = RadioIndex(*m_direction[k]);
        } else {
            m_combo[k]->setCurrentIndex(customsort::ItemOfCode(m_keys.m_nCode[k], offset));
            SetRadioIndex(*m_direction[k], m_keys.m_nDirection[k]);
        }
    }
}

// ---- Custom Sort Options ----------------------------------------------------------------------

CCustomSortOptionsPage::CCustomSortOptionsPage() : CPropertyPage(IDD, "Custom Sort Options") {
    struct Group {
        // Index into m_radio, m_group and m_options.m_nRadio; the row's place in the table only
        // decides where the box appears.
        int option;
        const char* title;
        // The first button stands for choice 0 and the second for choice 1, so swapping the two
        // texts would change the meaning of stored options.
        const char* first;
        int firstId;
        const char* second;
        int secondId;
    };
    // On screen in the dialog's order; exchanged in the order of the options.
    const Group groups[] = {
        {CCustomSortOptions::kEmptyFields, "Sort empty fields", "&Before all other fields", IDC_EMPTY_BEFORE,
         "&After all other fields", IDC_EMPTY_AFTER},
        {CCustomSortOptions::kAuthors, "Sort author fields using", "A&ll authors in field", IDC_ALL_AUTHORS,
         "&First author only", IDC_FIRST_AUTHOR},
        {CCustomSortOptions::kNames, "Sort authors by", "F&ull name", IDC_FULL_NAME, "La&st name only", IDC_LAST_NAME},
        {CCustomSortOptions::kDates, "Sort dates by", "&Exact date", IDC_EXACT_DATE, "&Year only", IDC_YEAR_ONLY},
    };
    auto* layout = new QVBoxLayout(this);
    for (const Group& g : groups) {
        auto* box = new QGroupBox(QString::fromLatin1(g.title), this);
        auto* first = new QRadioButton(QString::fromLatin1(g.first), box);
        auto* second = new QRadioButton(QString::fromLatin1(g.second), box);
        auto* row = new QHBoxLayout(box);
        row->addWidget(first);
        row->addWidget(second);
        row->addStretch(1);
        // Storing by option and not by loop position lets the boxes be reordered on screen without
        // affecting the exchange.
        const auto o = static_cast<std::size_t>(g.option);
        m_radio[o] = {first, second};
        m_group[o] = MakeRadioPair(this, first, second);
        AddControl(g.firstId, *first);
        AddControl(g.secondId, *second);
        layout->addWidget(box);
    }
    layout->addStretch(1);
}

// Each option needs its row in the constructor's table: m_group starts out with null pointers, and
// the loop dereferences the entry of every option up to kCount.
void CCustomSortOptionsPage::DoDataExchange(CDataExchange& dx) {
    for (int o = 0; o < CCustomSortOptions::kCount; ++o) {
        const auto k = static_cast<std::size_t>(o);
        if (dx.m_bSaveAndValidate)
            m_options.m_nRadio[k] = RadioIndex(*m_group[k]);
        else
            SetRadioIndex(*m_group[k], m_options.m_nRadio[k]);
    }
}

/*
 * Lets the user tick the fields that count when records are compared for duplicates, and converts
 * those ticks to and from the codes of a DBDupeCriteria. The public BOOL members hold the state in
 * between: SetCriteria and GetCriteria work on them alone, and DoDataExchange moves them to and
 * from the widgets. So criteria must be set before the widgets are loaded and read after they are
 * saved. List row, m_bChecked index and entry number are the same number throughout.
 */
#include "storage/ui/duplicates_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "base/string_utils.h"
#include "platform/core/utf8.h"
#include "storage/db/workform.h"

namespace {
QString ToQ(const CString& text) { return QString::fromUtf8(ToUtf8(text).c_str()); }
constexpr UINT kPseudoFieldNames = 5227;
}  // namespace

// Entries 0 to 2 count down from 255; later ones are shifted past those three, so entry 3 gives
// code 1 and entry 47 gives code 45.
int CDuplicatesPage::CodeOfEntry(int entry) {
    if (entry == 0)
        return 255;
    if (entry == 1)
        return 254;
    if (entry == 2)
        return 253;
    return entry - 2;
}

// Inverse of CodeOfEntry: code 254 gives 255 - 254 = 1, and code 45 gives 47. Codes such as 0 or
// 46 have no row and give -1, which must be tested before it is used as an index.
int CDuplicatesPage::EntryOfCode(int code) {
    if (code >= 253 && code <= 255)
        return 255 - code;
    if (code >= 1 && code <= 45)
        return code + 2;
    return -1;
}

CDuplicatesPage::CDuplicatesPage() : CPropertyPage(IDD, "Duplicate Detection") {
    m_fields = new QListWidget(this);
    CStringArray names;
    LoadStringArray(names, kPseudoFieldNames);
    // Exactly three names must come first, or the workform's lines would not start at entry 3,
    // where CodeOfEntry expects field 1.
    names.resize(3);
    CStringArray lines = GetWorkformList().GetDefault().GetFieldListLines();
    names.insert(names.end(), lines.begin(), lines.end());
    // Pads with empty names or cuts the surplus, so the list has one row per m_bChecked element
    // however many lines the workform returns.
    names.resize(kEntryCount);
    for (const CString& name : names) {
        auto* item = new QListWidgetItem(ToQ(name), m_fields);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Qt shows no check box on an item until a check state has been set.
        item->setCheckState(Qt::Unchecked);
    }
    m_lastName = new QCheckBox(QStringLiteral("For &authors, include just the last name"), this);
    m_year = new QCheckBox(QStringLiteral("F&or dates, include just the year"), this);
    m_warn = new QCheckBox(QStringLiteral("&Warn about duplicates when saving new records"), this);
    m_discard = new QCheckBox(QStringLiteral("&Discard duplicates when importing"), this);
    AddControl(IDC_FIELDS, *m_fields);
    AddControl(IDC_LAST_NAME, *m_lastName);
    AddControl(IDC_YEAR, *m_year);
    AddControl(IDC_WARN, *m_warn);
    AddControl(IDC_DISCARD, *m_discard);
    auto* label = new QLabel(QStringLiteral("&Fields to compare:"), this);
    label->setBuddy(m_fields);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_fields, 1);
    layout->addWidget(m_lastName);
    layout->addWidget(m_year);
    layout->addWidget(m_warn);
    layout->addWidget(m_discard);
}

DBDupeCriteria CDuplicatesPage::GetCriteria() const {
    DBDupeCriteria criteria;
    for (int i = 0; i < kEntryCount; ++i)
        if (m_bChecked[static_cast<std::size_t>(i)])
            criteria.AddCode(CodeOfEntry(i));
    criteria.SetAuthorsLastNameOnly(m_bLastNameOnly);
    criteria.SetDatesYearOnly(m_bYearOnly);
    return criteria;
}

void CDuplicatesPage::SetCriteria(const DBDupeCriteria& criteria) {
    // The loop below only sets flags, so ticks from earlier criteria have to be cleared first.
    m_bChecked.fill(FALSE);
    for (int i = 0; i < criteria.GetCount(); ++i) {
        int entry = EntryOfCode(criteria.GetCode(i));
        if (entry >= 0)
            m_bChecked[static_cast<std::size_t>(entry)] = TRUE;
    }
    m_bLastNameOnly = criteria.GetAuthorsLastNameOnly();
    m_bYearOnly = criteria.GetDatesYearOnly();
}

void CDuplicatesPage::DoDataExchange(CDataExchange& dx) {
    const int n = std::min(kEntryCount, m_fields->count());
    if (dx.m_bSaveAndValidate) {
        for (int i = 0; i < n; ++i)
            m_bChecked[static_cast<std::size_t>(i)] = m_fields->item(i)->checkState() == Qt::Checked ? TRUE : FALSE;
        m_bLastNameOnly = m_lastName->isChecked() ? TRUE : FALSE;
        m_bYearOnly = m_year->isChecked() ? TRUE : FALSE;
        m_bWarn = m_warn->isChecked() ? TRUE : FALSE;
        m_bDiscard = m_discard->isChecked() ? TRUE : FALSE;
        return;
    }
    for (int i = 0; i < n; ++i)
        m_fields->item(i)->setCheckState(m_bChecked[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    m_lastName->setChecked(m_bLastNameOnly != FALSE);
    m_year->setChecked(m_bYearOnly != FALSE);
    m_warn->setChecked(m_bWarn != FALSE);
    m_discard->setChecked(m_bDiscard != FALSE);
}

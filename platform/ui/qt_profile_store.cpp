/*
 * Stores typed profile values in a QSettings INI file. Value reads and writes build their key with
 * KeyOf, which joins the section's group and the escaped entry name; GetEntries undoes the
 * escaping when it lists names. Strings and names pass through FromProgramText and ToProgramText
 * on their way to and from QSettings. Changes end in Flush, whose result they return, so true
 * means that the file was synchronised and QSettings reports no error.
 */
#include "platform/ui/qt_profile_store.h"

#include <QDir>
#include <QSettings>
#include <QStringList>
#include <charconv>

#include "platform/core/utf8.h"

namespace {

QString FromProgramText(const CString& text) { return QString::fromStdString(ToUtf8(text)); }

CString ToProgramText(const QString& text) { return FromUtf8(text.toStdString()); }

// Escaping '%' as well keeps the mapping reversible: "a/b" becomes "a%2Fb", and an entry really
// named "a%2Fb" becomes "a%252Fb".
QString EscapeEntry(const CString& entry) {
    QString escaped;
    for (QChar ch : FromProgramText(entry)) {
        if (ch == u'%')
            escaped += QStringLiteral("%25");
        else if (ch == u'/')
            escaped += QStringLiteral("%2F");
        else if (ch == u'\\')
            escaped += QStringLiteral("%5C");
        else
            escaped += ch;
    }
    return escaped;
}

// Works in one pass from the left, so "a%252Fb" gives "a%2Fb" and not "a/b". A '%' that does not
// start one of the three codes stays as it is.
QString UnescapeEntry(const QString& key) {
    QString out;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key[i] == u'%' && i + 2 < key.size()) {
            const QStringView code = QStringView(key).mid(i + 1, 2);
            if (code == u"25" || code == u"2F" || code == u"5C") {
                out += code == u"25" ? u'%' : code == u"2F" ? u'/' : u'\\';
                i += 2;
                continue;
            }
        }
        out += key[i];
    }
    return out;
}

// QSettings gives a byte array back with its own type, which sets binary values apart from text.
bool IsBinary(const QVariant& v) { return v.typeId() == QMetaType::QByteArray; }

}  // namespace

QString QtProfileStore::DefaultFileName() {
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) home = QDir::homePath() + QStringLiteral("/.config");
    return home + u'/' + QLatin1String(kOrganization) + u'/' + QLatin1String(kApplication) + QStringLiteral(".ini");
}

QtProfileStore::QtProfileStore() : QtProfileStore(DefaultFileName()) {}

// Opened by file name, QSettings uses this file alone, with no fallback to system-wide or
// organisation settings.
QtProfileStore::QtProfileStore(const QString& iniFileName)
    : m_settings(std::make_unique<QSettings>(iniFileName, QSettings::IniFormat)) {}

QtProfileStore::~QtProfileStore() = default;

QString QtProfileStore::FileName() const { return m_settings->fileName(); }

QString QtProfileStore::GroupOf(const CString& section) {
    QString group = QLatin1String(kRootGroup);
    if (!section.empty()) {
        QString nested = FromProgramText(section);
        // Sections are not escaped, so a '/' in a name starts a nested group just as a backslash
        // does.
        nested.replace(u'\\', u'/');
        group += u'/' + nested;
    }
    return group;
}

QString QtProfileStore::KeyOf(const CString& section, const CString& entry) {
    return GroupOf(section) + u'/' + EscapeEntry(entry);
}

bool QtProfileStore::Flush() {
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

std::optional<int> QtProfileStore::GetInt(const CString& section, const CString& entry) {
    const QVariant v = m_settings->value(KeyOf(section, entry));
    if (!v.isValid() || IsBinary(v) || v.typeId() == QMetaType::QStringList) return std::nullopt;
    // A value set in this process may still be an int variant; one parsed from the file is text.
    if (v.typeId() == QMetaType::Int) return v.toInt();
    const std::string text = v.toString().trimmed().toStdString();
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole trimmed text must be a decimal int: " 42 " gives 42, while "42x", "" and
    // "3000000000" (too large for a 32-bit int) count as absent.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<CString> QtProfileStore::GetString(const CString& section, const CString& entry) {
    const QVariant v = m_settings->value(KeyOf(section, entry));
    if (!v.isValid() || IsBinary(v)) return std::nullopt;
    // A hand-edited file may hold a list (unquoted commas): keep its text.
    if (v.typeId() == QMetaType::QStringList) return ToProgramText(v.toStringList().join(u", "));
    return ToProgramText(v.toString());
}

std::optional<std::vector<BYTE>> QtProfileStore::GetBinary(const CString& section, const CString& entry) {
    const QVariant v = m_settings->value(KeyOf(section, entry));
    if (!IsBinary(v)) return std::nullopt;
    const QByteArray bytes = v.toByteArray();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

bool QtProfileStore::WriteInt(const CString& section, const CString& entry, int value) {
    m_settings->setValue(KeyOf(section, entry), value);
    return Flush();
}

bool QtProfileStore::WriteString(const CString& section, const CString& entry, const CString& value) {
    m_settings->setValue(KeyOf(section, entry), FromProgramText(value));
    return Flush();
}

bool QtProfileStore::WriteBinary(const CString& section, const CString& entry, const std::vector<BYTE>& value) {
    const QByteArray bytes(reinterpret_cast<const char*>(value.data()), static_cast<qsizetype>(value.size()));
    m_settings->setValue(KeyOf(section, entry), bytes);
    return Flush();
}

bool QtProfileStore::DeleteValue(const CString& section, const CString& entry) {
    const QString key = KeyOf(section, entry);
    // Deleting an absent value returns false and writes nothing.
    if (!m_settings->contains(key)) return false;
    m_settings->remove(key);
    return Flush();
}

// Removes the section together with its nested sections; section "" clears the whole root group.
bool QtProfileStore::DeleteTree(const CString& section) {
    m_settings->remove(GroupOf(section));
    return Flush();
}

CStringArray QtProfileStore::GetEntries(const CString& section) {
    m_settings->beginGroup(GroupOf(section));
    const QStringList keys = m_settings->childKeys();
    // KeyOf builds full paths from the root, so a group left open would be put before every later
    // key.
    m_settings->endGroup();
    CStringArray names;
    names.reserve(static_cast<std::size_t>(keys.size()));
    for (const QString& key : keys) names.push_back(ToProgramText(UnescapeEntry(key)));
    return names;
}

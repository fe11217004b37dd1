#pragma once
// The profile on QSettings: one INI file per user,
//   $XDG_CONFIG_HOME/Halvern Data Labs/Bibrex 4.ini
// ($HOME/.config when XDG_CONFIG_HOME is unset or not absolute), the file
// that QSettings(IniFormat, UserScope, "Halvern Data Labs", "Bibrex 4")
// uses. Every section lies under the group "Application Settings": section
// "Settings" is "Application Settings/Settings", a nested section
// "Bars\\Bar0" is "Application Settings/Bars/Bar0", section "" is the group
// itself.
//
// Values: integers as decimal text, strings as UTF-8 (converted from and to
// the program's Windows-1252), binary values as QByteArray (written by
// QSettings as @ByteArray(...)). A value read as another kind than it holds
// is absent, except that an integer reads as its decimal text. Value names
// are stored with '%', '/' and '\\' escaped as %25, %2F and %5C, because
// QSettings would take the slashes for groups.
//
// Every write is flushed to the file at once (the registry this replaces
// kept no unsaved state either), so another process sees it immediately.

#include <QString>
#include <memory>

#include "platform/core/ui_services.h"

class QSettings;

class QtProfileStore : public IProfileStore {
public:
    static constexpr const char* kOrganization = "Halvern Data Labs";
    static constexpr const char* kApplication = "Bibrex 4";
    static constexpr const char* kRootGroup = "Application Settings";

    // The user's profile file (DefaultFileName, evaluated now).
    QtProfileStore();
    // A profile in another INI file.
    explicit QtProfileStore(const QString& iniFileName);
    ~QtProfileStore() override;

    // $XDG_CONFIG_HOME (or $HOME/.config) + "/Halvern Data Labs/Bibrex 4.ini".
    static QString DefaultFileName();
    QString FileName() const;

    std::optional<int> GetInt(const CString& section, const CString& entry) override;
    std::optional<CString> GetString(const CString& section, const CString& entry) override;
    std::optional<std::vector<BYTE>> GetBinary(const CString& section, const CString& entry) override;
    bool WriteInt(const CString& section, const CString& entry, int value) override;
    bool WriteString(const CString& section, const CString& entry, const CString& value) override;
    bool WriteBinary(const CString& section, const CString& entry, const std::vector<BYTE>& value) override;
    bool DeleteValue(const CString& section, const CString& entry) override;
    bool DeleteTree(const CString& section) override;
    CStringArray GetEntries(const CString& section) override;

    // The QSettings key of a value, and the group of a section.
    static QString KeyOf(const CString& section, const CString& entry);
    static QString GroupOf(const CString& section);

private:
    bool Flush();

    std::unique_ptr<QSettings> m_settings;
};

#pragma once
// Setting objects: one profile value each, named by section and value name,
// with the default returned while the profile holds no value.
//
// Every option of the program is a global setting object (see
// option_settings.h); code never reads or writes such a value through the
// profile store directly. All setting objects read through ui::Profile().
//
// Integer and string settings read the profile once, cache the value and
// write it back only when a new value differs from the cached one. Whether
// the cache holds a value is a flag of its own, so every value -- -1 and the
// empty text included -- can be cached and written:
//
//     not read --Get()--> cached (profile value, or the default)
//     not read --Set(v)-> cached (v written: the stored value is unknown)
//     cached   --Set(v)-> cached (v written only when it differs)
//     any      --Reset()-> not read
//
// Set compares with the cache, not with the profile: after another copy of
// the program changed the stored value, setting the cached value again
// writes nothing.
//
// Binary settings keep an archived object (the list of strings here; the
// sort definition and the duplicate criteria kinds join them with the
// database). They keep no cache: Get loads the stored image every time, and
// a value that cannot be loaded completely gives the default.
//
// Setting objects have constexpr constructors, so the global ones are
// constant-initialised and usable from any other static initialiser.

#include <string_view>
#include <vector>

#include "platform/core/types.h"

class CIntSetting {
public:
    constexpr CIntSetting(std::string_view section, std::string_view key, int defaultValue)
        : m_section(section), m_key(key), m_default(defaultValue) {}

    // The cached value; the first call reads the profile (the default when
    // it holds no value).
    int Get();
    // Caches value and writes it unless it equals the value already cached.
    void Set(int value);
    // Forgets the cached value: the next Get reads the profile again (after
    // the application key was deleted, or in tests).
    void Reset() { m_bCached = false; }

    std::string_view GetSection() const { return m_section; }
    std::string_view GetKey() const { return m_key; }
    int GetDefault() const { return m_default; }

private:
    std::string_view m_section;  // "" is the application key itself
    std::string_view m_key;
    int m_default;
    int m_cached = 0;
    bool m_bCached = false;
};

class CStringSetting {
public:
    constexpr CStringSetting(std::string_view section, std::string_view key,
                             std::string_view defaultValue)
        : m_section(section), m_key(key), m_default(defaultValue) {}

    const CString& Get();
    // Exact, case-sensitive comparison with the cached text.
    void Set(const CString& value);
    void Reset() {
        m_bCached = false;
        m_cached.clear();
    }

    std::string_view GetSection() const { return m_section; }
    std::string_view GetKey() const { return m_key; }
    std::string_view GetDefault() const { return m_default; }

private:
    std::string_view m_section;
    std::string_view m_key;
    std::string_view m_default;
    CString m_cached;
    bool m_bCached = false;
};

// A list of strings stored as a binary value: the archive form of a string
// array (see string_list_image.h).
class CStringListSetting {
public:
    // defaultText: the default list as lines separated by "\n"; no default
    // text gives an empty list.
    constexpr CStringListSetting(std::string_view section, std::string_view key)
        : m_section(section), m_key(key) {}
    constexpr CStringListSetting(std::string_view section, std::string_view key,
                                 std::string_view defaultText)
        : m_section(section), m_key(key), m_default(defaultText), m_bHasDefault(true) {}

    // The stored list; the default when no value is stored or the stored
    // image cannot be loaded completely (a damaged image never gives a
    // half-read list).
    CStringArray Get() const;
    // The default list.
    CStringArray GetDefault() const;
    // Writes the image of list (every time: binary settings keep no cache).
    void Write(const CStringArray& list) const;

    std::string_view GetSection() const { return m_section; }
    std::string_view GetKey() const { return m_key; }
    bool HasDefaultText() const { return m_bHasDefault; }
    std::string_view GetDefaultText() const { return m_default; }

private:
    std::string_view m_section;
    std::string_view m_key;
    std::string_view m_default;
    bool m_bHasDefault = false;
};

// The sort definition ("Custom Sort") and duplicate criteria ("Duplicate
// Detection") kinds, CSortSetting and CDupeSetting, are built on the
// database's archive forms of DBSortIndex and DBDupeCriteria and live with
// them in storage/. They follow CStringListSetting: load the image into a
// temporary, and take it only when the whole image loaded.

/*
 * Keeps one slot for each user-interface service and hands callers the installed implementation,
 * or a built-in silent one while the slot is null. The accessors in namespace ui read the slot on
 * every call, so a replacement takes effect at the next call, while a reference kept from before
 * still points at the old object. Both AfxMessageBox overloads go through the same accessor. The
 * in-memory profile keeps one flat list of values, in which nested sections exist only as prefixes
 * of the section name.
 */
#include "platform/core/ui_services.h"

#include <algorithm>
#include <map>

#include "platform/core/string_resource.h"

// ---- InMemoryProfileStore ---------------------------------------------------

namespace {

// True when section lies at or below tree ("" holds every section).
bool InTree(const CString& section, const CString& tree) {
    if (tree.empty() || section == tree) return true;
    // The backslash test keeps siblings apart: with tree "Bars", "Bars\\Bar0" matches but "Bars2"
    // does not, although both begin with the same four letters. The size test comes first so that
    // the index is in range.
    return section.size() > tree.size() && section.compare(0, tree.size(), tree) == 0 &&
           section[tree.size()] == '\\';
}

}  // namespace

InMemoryProfileStore::Value* InMemoryProfileStore::Find(const CString& section, const CString& entry) {
    for (Value& v : m_values)
        if (v.section == section && v.entry == entry) return &v;
    return nullptr;
}

// Appends a value only when Find has none, so a section and entry pair occurs at most once and a
// rewritten value keeps its place in GetEntries. The reference points into m_values and is good
// only until the next append or erase.
InMemoryProfileStore::Value& InMemoryProfileStore::Slot(const CString& section, const CString& entry) {
    if (Value* v = Find(section, entry)) return *v;
    m_values.push_back(Value{section, entry, Kind::Int, 0, {}, {}});
    return m_values.back();
}

std::optional<int> InMemoryProfileStore::GetInt(const CString& section, const CString& entry) {
    const Value* v = Find(section, entry);
    // A value stored under another kind reads as absent; nothing is converted, so a number saved
    // with WriteString is not found by GetInt.
    if (!v || v->kind != Kind::Int) return std::nullopt;
    return v->number;
}

std::optional<CString> InMemoryProfileStore::GetString(const CString& section, const CString& entry) {
    const Value* v = Find(section, entry);
    if (!v || v->kind != Kind::String) return std::nullopt;
    return v->text;
}

std::optional<std::vector<BYTE>> InMemoryProfileStore::GetBinary(const CString& section, const CString& entry) {
    const Value* v = Find(section, entry);
    if (!v || v->kind != Kind::Binary) return std::nullopt;
    return v->bytes;
}

bool InMemoryProfileStore::WriteInt(const CString& section, const CString& entry, int value) {
    Value& v = Slot(section, entry);
    v.kind = Kind::Int;
    v.number = value;
    v.text.clear();
    v.bytes.clear();
    return true;
}

bool InMemoryProfileStore::WriteString(const CString& section, const CString& entry, const CString& value) {
    Value& v = Slot(section, entry);
    // The write may change the kind of an existing value. number can keep its old content here,
    // which stays invisible because GetInt tests kind first.
    v.kind = Kind::String;
    v.text = value;
    v.bytes.clear();
    return true;
}

bool InMemoryProfileStore::WriteBinary(const CString& section, const CString& entry,
                                       const std::vector<BYTE>& value) {
    Value& v = Slot(section, entry);
    v.kind = Kind::Binary;
    v.bytes = value;
    v.text.clear();
    return true;
}

bool InMemoryProfileStore::DeleteValue(const CString& section, const CString& entry) {
    auto it = std::find_if(m_values.begin(), m_values.end(),
                           [&](const Value& v) { return v.section == section && v.entry == entry; });
    if (it == m_values.end()) return false;
    m_values.erase(it);
    return true;
}

// Succeeds even when no value matched, unlike DeleteValue, which returns false for a value that is
// not there.
bool InMemoryProfileStore::DeleteTree(const CString& section) {
    std::erase_if(m_values, [&](const Value& v) { return InTree(v.section, section); });
    return true;
}

CStringArray InMemoryProfileStore::GetEntries(const CString& section) {
    CStringArray names;
    for (const Value& v : m_values)
        if (v.section == section) names.push_back(v.entry);
    return names;
}

// ---- Silent defaults ----------------------------------------------------------

namespace {

class SilentMessageBox final : public IMessageBox {
public:
    int Show(const CString&, UINT style, UINT) override { return ui::DefaultAnswer(style); }
};

class CancelledFilePrompt final : public IFilePrompt {
public:
    // The request is left as it came, filterIndex included; the empty list is what callers read as
    // cancelled.
    CStringArray Prompt(FilePromptRequest&) override { return {}; }
};

class SilentProgress final : public IProgress {
public:
    void Begin(const CString&, long) override {}
    void SetText(const CString&) override {}
    void SetTotal(long) override {}
    bool Step(long) override { return true; }
    void End() override {}
};

class SilentProgressFactory final : public IProgressFactory {
public:
    std::unique_ptr<IProgress> Create() override { return std::make_unique<SilentProgress>(); }
};

// Holds the formats of the last Close; opening twice fails as the system
// clipboard does for a second opener.
class MemoryClipboard final : public IClipboard {
public:
    bool Open(const void*) override {
        if (m_open) return false;
        m_open = true;
        return true;
    }
    bool Empty() override {
        if (!m_open) return false;
        m_formats.clear();
        return true;
    }
    bool SetData(const CString& format, const std::vector<BYTE>& data) override {
        if (!m_open) return false;
        // Replaces the data of this one format and is readable at once, before Close. Formats set
        // during an earlier opening stay until Empty is called.
        m_formats[format] = data;
        return true;
    }
    bool Close() override {
        if (!m_open) return false;
        m_open = false;
        return true;
    }
    CString LastErrorText() override { return {}; }
    // Neither reading method looks at m_open, so both work while the clipboard is closed.
    bool HasFormat(const CString& format) override { return m_formats.count(format) != 0; }
    std::optional<std::vector<BYTE>> GetData(const CString& format) override {
        const auto found = m_formats.find(format);
        if (found == m_formats.end()) return std::nullopt;
        return found->second;
    }

private:
    bool m_open = false;
    std::map<CString, std::vector<BYTE>> m_formats;
};

struct Installed {
    IMessageBox* messageBox = nullptr;
    IProfileStore* profile = nullptr;
    IFilePrompt* filePrompt = nullptr;
    IProgressFactory* progress = nullptr;
    IClipboard* clipboard = nullptr;
};

// The slots live in a function-local static, built at first use, so an installer that runs during
// static initialization already finds them set to null.
Installed& Current() {
    static Installed installed;
    return installed;
}

template <class T>
T* Swap(T*& slot, T* impl) {
    T* previous = slot;
    slot = impl;
    return previous;
}

}  // namespace

namespace ui {

int DefaultAnswer(UINT style) {
    // The mask drops the icon and default-button bits: MB_YESNO | MB_ICONQUESTION is 0x24, is
    // judged as 0x04 and gives IDNO. A default button named in the style therefore has no
    // influence on the answer.
    switch (style & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    default:  // MB_OKCANCEL, MB_YESNOCANCEL, MB_RETRYCANCEL
        return IDCANCEL;
    }
}

IMessageBox& MessageBox() {
    static SilentMessageBox silent;
    return Current().messageBox ? *Current().messageBox : silent;
}

IProfileStore& Profile() {
    // This store outlives any installed one: values written to it before an installation are there
    // again once nullptr is installed.
    static InMemoryProfileStore memory;
    return Current().profile ? *Current().profile : memory;
}

IFilePrompt& FilePrompt() {
    static CancelledFilePrompt cancelled;
    return Current().filePrompt ? *Current().filePrompt : cancelled;
}

IProgressFactory& Progress() {
    static SilentProgressFactory silent;
    return Current().progress ? *Current().progress : silent;
}

IClipboard& Clipboard() {
    static MemoryClipboard memory;
    return Current().clipboard ? *Current().clipboard : memory;
}

IMessageBox* SetMessageBox(IMessageBox* impl) { return Swap(Current().messageBox, impl); }
IProfileStore* SetProfile(IProfileStore* impl) { return Swap(Current().profile, impl); }
IFilePrompt* SetFilePrompt(IFilePrompt* impl) { return Swap(Current().filePrompt, impl); }
IProgressFactory* SetProgress(IProgressFactory* impl) { return Swap(Current().progress, impl); }
IClipboard* SetClipboard(IClipboard* impl) { return Swap(Current().clipboard, impl); }

}  // namespace ui

int AfxMessageBox(const CString& text, UINT style, UINT helpId) {
    return ui::MessageBox().Show(text, style, helpId);
}

int AfxMessageBox(UINT id, UINT style, UINT helpId) {
    // UINT(-1) means that the caller gave no help context. An explicit 0 is passed on as 0, so the
    // two must not be merged.
    if (helpId == UINT(-1)) helpId = id;
    return ui::MessageBox().Show(LoadStringResource(id), style, helpId);
}

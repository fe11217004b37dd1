#pragma once
// What the core asks of the user interface. The window layer (platform/ui)
// installs implementations on Qt; tests install scripted ones
// (tests/support/scripted_ui.h) that record every request and answer from a
// list. Core code reaches them only through the accessors at the bottom.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/types.h"

// Message-box styles and results, numbered as the framework numbers them
// (stored nowhere, but callers compare results against these).
enum : UINT {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_TYPEMASK = 0x0F,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Shows text with the given style; returns the button pressed (IDOK ...).
    // helpId is the help context (0 for none).
    virtual int Show(const CString& text, UINT style, UINT helpId) = 0;
};

// The profile (the registry of the original platform): values by section and
// value name, below the application's own key.
class IProfileStore {
public:
    virtual ~IProfileStore() = default;
    virtual std::optional<int> GetInt(const CString& section, const CString& entry) = 0;
    virtual std::optional<CString> GetString(const CString& section, const CString& entry) = 0;
    virtual std::optional<std::vector<BYTE>> GetBinary(const CString& section, const CString& entry) = 0;
    virtual bool WriteInt(const CString& section, const CString& entry, int value) = 0;
    virtual bool WriteString(const CString& section, const CString& entry, const CString& value) = 0;
    virtual bool WriteBinary(const CString& section, const CString& entry, const std::vector<BYTE>& value) = 0;
    // Removes one value.
    virtual bool DeleteValue(const CString& section, const CString& entry) = 0;
    // Removes a section and everything below it; an empty section removes the
    // whole application key.
    virtual bool DeleteTree(const CString& section) = 0;
    // Value names of a section, in the store's order.
    virtual CStringArray GetEntries(const CString& section) = 0;
};

// The common file dialogs.
struct FilePromptRequest {
    bool open = true;              // true: Open, false: Save As
    CString title;                 // caption ("" for the default)
    CString initialDir;            // folder shown first
    CString fileName;              // name proposed
    CString defaultExt;            // added when the user types none, without the dot
    // Filter in the framework's form: "Databases (*.bdt)|*.bdt|All Files (*.*)|*.*||"
    CString filter;
    int filterIndex = 1;           // 1-based
    bool allowMultiple = false;
    bool mustExist = true;
    bool promptOverwrite = true;
    // A folder, not a file: the one path answered is the folder chosen
    // (title, initialDir and the answer alone count).
    bool chooseFolder = false;
};

class IFilePrompt {
public:
    virtual ~IFilePrompt() = default;
    // Returns the chosen paths (empty when cancelled); filterIndex is updated.
    virtual CStringArray Prompt(FilePromptRequest& request) = 0;
};

// A long operation's progress. Step returns false once the user has pressed
// Cancel; the operation then stops and rolls back.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void Begin(const CString& caption, long total) = 0;
    virtual void SetText(const CString& text) = 0;
    virtual void SetTotal(long total) = 0;
    // Moves to position pos of total; false after Cancel.
    virtual bool Step(long pos) = 0;
    virtual void End() = 0;
};

class IProgressFactory {
public:
    virtual ~IProgressFactory() = default;
    virtual std::unique_ptr<IProgress> Create() = 0;
};

// The clipboard, opened and closed around a set of formats as the system
// clipboard is. A format is named ("Rich Text Format",
// "Bibrex4.RecordListData"); the window layer maps each name to a MIME type.
// Every operation returns false on failure, after which LastErrorText gives
// the system's own description of what went wrong.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Opens the clipboard for the owner window (an opaque handle, may be null).
    virtual bool Open(const void* owner) = 0;
    // Empties the clipboard; the caller owns it until Close.
    virtual bool Empty() = 0;
    // Puts data under format; it is published at the latest on Close.
    virtual bool SetData(const CString& format, const std::vector<BYTE>& data) = 0;
    virtual bool Close() = 0;
    // The system's text for the last failure ("" when there is none).
    virtual CString LastErrorText() = 0;
    // Reading needs no Open: whether the clipboard holds format, and its
    // bytes (nothing when it does not hold it).
    virtual bool HasFormat(const CString& format) = 0;
    virtual std::optional<std::vector<BYTE>> GetData(const CString& format) = 0;
};

// A profile kept in memory: the silent default, and the base of the store
// that tests count reads and writes on. Sections may be nested with '\\'
// ("Bars\\Bar0" lies below "Bars"); names are compared exactly.
class InMemoryProfileStore : public IProfileStore {
public:
    std::optional<int> GetInt(const CString& section, const CString& entry) override;
    std::optional<CString> GetString(const CString& section, const CString& entry) override;
    std::optional<std::vector<BYTE>> GetBinary(const CString& section, const CString& entry) override;
    bool WriteInt(const CString& section, const CString& entry, int value) override;
    bool WriteString(const CString& section, const CString& entry, const CString& value) override;
    bool WriteBinary(const CString& section, const CString& entry, const std::vector<BYTE>& value) override;
    bool DeleteValue(const CString& section, const CString& entry) override;
    bool DeleteTree(const CString& section) override;
    // In the order the values were first written.
    CStringArray GetEntries(const CString& section) override;

private:
    enum class Kind { Int, String, Binary };
    struct Value {
        CString section;
        CString entry;
        Kind kind;
        int number;
        CString text;
        std::vector<BYTE> bytes;
    };
    Value* Find(const CString& section, const CString& entry);
    Value& Slot(const CString& section, const CString& entry);

    std::vector<Value> m_values;
};

// The installed implementations. Each starts as a silent default that shows
// nothing, so core code and core tests run with no window: message boxes
// answer the button that abandons least (IDOK for MB_OK, IDCANCEL when there
// is a Cancel button, IDNO for MB_YESNO, IDABORT for MB_ABORTRETRYIGNORE);
// the profile is an empty InMemoryProfileStore; prompts are cancelled;
// progress never cancels; the clipboard is kept in memory and never fails.
namespace ui {
IMessageBox& MessageBox();
IProfileStore& Profile();
IFilePrompt& FilePrompt();
IProgressFactory& Progress();
IClipboard& Clipboard();

// Install an implementation; the caller keeps it alive until it installs
// another one (or nullptr to return to the default). Each returns the
// implementation installed before (nullptr for the default), so a scoped
// installer can put it back.
IMessageBox* SetMessageBox(IMessageBox* impl);
IProfileStore* SetProfile(IProfileStore* impl);
IFilePrompt* SetFilePrompt(IFilePrompt* impl);
IProgressFactory* SetProgress(IProgressFactory* impl);
IClipboard* SetClipboard(IClipboard* impl);

// The answer of the silent default message box for a style.
int DefaultAnswer(UINT style);
}  // namespace ui

// Shows a message through the installed message box.
int AfxMessageBox(const CString& text, UINT style = MB_OK, UINT helpId = 0);
// Shows the text of string-table id (a missing id shows an empty box). The
// help context defaults to the id itself.
int AfxMessageBox(UINT id, UINT style = MB_OK, UINT helpId = UINT(-1));

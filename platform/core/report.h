#pragma once
// The program's one error path.
//
//  1. A failure the user must see is reported where it is found:
//     ShowMessageAndAbort shows a string-table message and throws
//     CUserException, which unwinds the whole operation and is never reported
//     again.
//  2. File, archive, memory and automation failures are exceptions with
//     numeric causes (exceptions.h); they travel up to the command that
//     started the operation.
//  3. A command handler that must go on catches every exception and passes it
//     to ReportException (or runs the handler through CallGuarded, which does
//     both). Exceptions are thrown by value and caught by const reference, so
//     there is nothing to delete after reporting.
//  4. A file that fails to open, be created or be converted is reported with
//     ReportSaveLoadException: the cause picks a standard file message.
//  5. Clipboard failures are reported by CClipboardGuard with the system's
//     text, followed by CUserException.
//  6. No exception crosses the window layer's event loop: its dispatch
//     reports what escapes a handler (silently for CUserException).
//
// Every message goes through AfxMessageBox, i.e. the installed IMessageBox.

#include <exception>
#include <utility>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/string_resource.h"
#include "platform/core/types.h"
#include "platform/core/ui_services.h"

// The framework's standard messages (texts in resources/string_table.inc).
enum : UINT {
    AFX_IDP_NO_ERROR_AVAILABLE = 61472,   // an exception without a text
    AFX_IDP_INVALID_FILENAME = 61696,
    AFX_IDP_FAILED_TO_OPEN_DOC = 61697,
    AFX_IDP_FAILED_TO_SAVE_DOC = 61698,
    AFX_IDP_ASK_TO_SAVE = 61699,
    AFX_IDP_FAILED_TO_CREATE_DOC = 61700,
    AFX_IDP_FAILED_INVALID_FORMAT = 61728,
    AFX_IDP_FAILED_INVALID_PATH = 61729,
    AFX_IDP_FAILED_DISK_FULL = 61730,
    AFX_IDP_FAILED_ACCESS_READ = 61731,
    AFX_IDP_FAILED_ACCESS_WRITE = 61732,
    AFX_IDP_FAILED_IO_ERROR_READ = 61733,
    AFX_IDP_FAILED_IO_ERROR_WRITE = 61734,
    AFX_IDP_FAILED_IS_FOLDER = 61735,     // the path names a folder, not a file
    // Descriptions of file exceptions by cause: AFX_IDP_FILE_CAUSE + cause,
    // "%1" the file; used when a file exception has no text of its own.
    AFX_IDP_FILE_CAUSE = 61824,
};

// Shows string id with "%1" = insert1 and "%2" = insert2 (an absent insert
// leaves its marker empty) in a box with an OK button, no icon and no help
// context, then throws CUserException.
[[noreturn]] void ShowMessageAndAbort(UINT id, const CString& insert1 = {}, const CString& insert2 = {});

// Reports a failure to open, create, save or convert the file at path (the
// path as the file system spells it; it is converted for display here).
// e may be null (then defaultId is shown with the path). Causes pick the
// standard messages:
//   CUserException: nothing is shown;
//   CArchiveException: endOfFile, badIndex, badClass, badSchema -> 61728;
//   CFileException: its own text when it has one (shown unchanged), else
//     fileNotFound/badPath -> 61729, accessDenied -> 61731 (loading) or 61732
//     (saving), diskFull -> 61730; a file exception without a file name is
//     given path;
//   anything else: defaultId.
// The chosen id is formatted with the path as "%1" and shown with the
// exclamation icon, help context defaultId.
void ReportSaveLoadException(const CString& path, const CException* e, bool saving, UINT defaultId);

// Reports an exception that ended a command: nothing for CUserException or
// for an automation exception without a description; otherwise the
// exception's own text (a file exception without one is described by its
// cause and file name; anything else without one shows the "no error
// message is available" text) in a box with an OK button.
void ReportException(const CException& e);

// The text ReportException shows for e ("" when it shows nothing).
CString GetReportText(const CException& e);

// Reports the exception being handled; call it only inside a catch block.
// CException goes to ReportException; std::bad_alloc is reported as
// CMemoryException; another std::exception shows its what() text; anything
// else shows the "no error message is available" text. Never throws.
void ReportCurrentException() noexcept;

// Runs a command handler: an exception that leaves it is reported with
// ReportCurrentException and the result is false. The command dispatch of
// the window layer runs every handler through this.
template <class F>
bool CallGuarded(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

// Holds the clipboard open for one clipboard command, through the installed
// IClipboard. Open, Empty, SetData and Close either succeed or show the
// system's error text (asterisk icon, style 0x40) and throw CUserException;
// a failure leaves the open flag as it was, so the destructor still closes a
// clipboard that Open opened.
class CClipboardGuard {
public:
    CClipboardGuard() = default;
    ~CClipboardGuard();
    CClipboardGuard(const CClipboardGuard&) = delete;
    CClipboardGuard& operator=(const CClipboardGuard&) = delete;

    void Open(const void* owner = nullptr);
    void Empty();
    void SetData(const CString& format, const std::vector<BYTE>& data);
    void Close();

    bool IsOpen() const { return m_bOpen; }

private:
    [[noreturn]] void Fail();

    bool m_bOpen = false;
};

#include "platform/core/report.h"

#include <cerrno>
#include <new>

#include "platform/core/utf8.h"

namespace {

// The longest text of its own that the reporting path takes from a file
// exception.
constexpr std::size_t kMaxOwnText = 255;

CString NoErrorText() { return LoadStringResource(AFX_IDP_NO_ERROR_AVAILABLE); }

// A path as the user reads it: paths are file-system bytes (UTF-8 here),
// messages are Windows-1252.
CString DisplayPath(const CString& path) { return FromUtf8(path); }

// A file exception raised because the path names a folder (the open of a
// folder is refused as access denied, which would blame permissions).
bool IsFolderError(const CFileException& e) {
    return e.m_cause == CFileException::accessDenied && e.m_lOsError == EISDIR;
}

}  // namespace

void ShowMessageAndAbort(UINT id, const CString& insert1, const CString& insert2) {
    AfxMessageBox(FormatMessageId(id, insert1, insert2), MB_OK, 0);
    throw CUserException();
}

void ReportSaveLoadException(const CString& path, const CException* e, bool saving, UINT defaultId) {
    UINT id = defaultId;
    const UINT helpId = defaultId;
    CString text;

    if (e != nullptr) {
        if (dynamic_cast<const CUserException*>(e)) return;
        if (const auto* archive = dynamic_cast<const CArchiveException*>(e)) {
            switch (archive->m_cause) {
            case CArchiveException::endOfFile:
            case CArchiveException::badIndex:
            case CArchiveException::badClass:
            case CArchiveException::badSchema:
                id = AFX_IDP_FAILED_INVALID_FORMAT;
                break;
            default:
                break;
            }
        } else if (const auto* file = dynamic_cast<const CFileException*>(e)) {
            // The exception is the caller's (caught by const reference): the
            // path it lacks is supplied to the copy that is reported.
            CFileException named(*file);
            if (named.m_strFileName.empty()) named.m_strFileName = path;
            if (named.GetErrorMessage(text)) {
                if (text.size() > kMaxOwnText) text.resize(kMaxOwnText);
            } else {
                text.clear();
                switch (named.m_cause) {
                case CFileException::fileNotFound:
                case CFileException::badPath:
                    id = AFX_IDP_FAILED_INVALID_PATH;
                    break;
                case CFileException::accessDenied:
                    id = IsFolderError(named) ? AFX_IDP_FAILED_IS_FOLDER
                         : saving             ? AFX_IDP_FAILED_ACCESS_WRITE
                                              : AFX_IDP_FAILED_ACCESS_READ;
                    break;
                case CFileException::diskFull:
                    id = AFX_IDP_FAILED_DISK_FULL;
                    break;
                default:
                    break;
                }
            }
        }
    }

    if (text.empty()) text = FormatMessageId(id, DisplayPath(path));
    AfxMessageBox(text, MB_ICONEXCLAMATION, helpId);
}

CString GetReportText(const CException& e) {
    if (dynamic_cast<const CUserException*>(&e)) return {};
    if (const auto* dispatch = dynamic_cast<const COleDispatchException*>(&e))
        return dispatch->m_strDescription;

    CString text;
    if (e.GetErrorMessage(text) && !text.empty()) return text;

    if (const auto* file = dynamic_cast<const CFileException*>(&e)) {
        if (!file->m_strFileName.empty() && IsFolderError(*file))
            return FormatMessageId(AFX_IDP_FAILED_IS_FOLDER, DisplayPath(file->m_strFileName));
        CString description;
        if (!file->m_strFileName.empty() && file->m_cause > CFileException::none &&
            AfxLoadString(AFX_IDP_FILE_CAUSE + static_cast<UINT>(file->m_cause), description))
            return AfxFormatStrings(description, {DisplayPath(file->m_strFileName)});
    }
    return NoErrorText();
}

void ReportException(const CException& e) {
    const CString text = GetReportText(e);
    if (text.empty()) return;
    AfxMessageBox(text, MB_OK, 0);
}

void ReportCurrentException() noexcept {
    try {
        try {
            throw;
        } catch (const CException& e) {
            ReportException(e);
        } catch (const std::bad_alloc&) {
            ReportException(CMemoryException());
        } catch (const std::exception& e) {
            const CString what = FromUtf8(e.what());
            AfxMessageBox(what.empty() ? NoErrorText() : what, MB_OK, 0);
        } catch (...) {
            AfxMessageBox(NoErrorText(), MB_OK, 0);
        }
    } catch (...) {
        // Reporting itself failed (no memory for the text, a message box
        // that throws): the failure stays unreported rather than escaping.
    }
}

// ---- CClipboardGuard ------------------------------------------------------------

CClipboardGuard::~CClipboardGuard() {
    if (m_bOpen) ui::Clipboard().Close();
}

void CClipboardGuard::Fail() {
    CString text = ui::Clipboard().LastErrorText();
    if (text.empty()) text = NoErrorText();
    AfxMessageBox(text, MB_ICONASTERISK, 0);
    throw CUserException();
}

void CClipboardGuard::Open(const void* owner) {
    if (!ui::Clipboard().Open(owner)) Fail();
    m_bOpen = true;
}

void CClipboardGuard::Empty() {
    if (!ui::Clipboard().Empty()) Fail();
}

void CClipboardGuard::SetData(const CString& format, const std::vector<BYTE>& data) {
    if (!ui::Clipboard().SetData(format, data)) Fail();
}

void CClipboardGuard::Close() {
    if (!ui::Clipboard().Close()) Fail();
    m_bOpen = false;
}

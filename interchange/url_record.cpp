/*
 * Fills a new record from a web page by way of a temporary file the record owns. LoadURL resets
 * the record, downloads the text through the installed source and writes it to the file at
 * m_tempPath. A non-empty m_tempPath means there is a file to remove, and failures after that
 * point, DeleteContents and the destructor all go through RemoveTempFile.
 */
#include "interchange/url_record.h"

#include <cstdio>
#include <memory>

#include "base/file_utils.h"
#include "interchange/web_page_source.h"
#include "platform/core/app_core.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"

IMPLEMENT_DYNCREATE(CURLRecord, DBRecord)

CURLRecord::~CURLRecord() { RemoveTempFile(); }

void CURLRecord::RemoveTempFile() {
    if (m_tempPath.empty()) return;
    std::remove(m_tempPath.c_str());  // a failure is ignored
    m_tempPath.clear();
}

// Skips five characters unchecked because DownloadWebPage accepts only types that begin with
// text/: text/html leaves html and matches, text/plain does not.
BOOL CURLRecord::IsHTMLPage() const { return m_contentType.size() > 5 && m_contentType.substr(5) == "html"; }

BOOL CURLRecord::LoadURL(const CString& url) {
    CWaitCursor wait;
    if (!InitNew()) return FALSE;
    // Must come before m_tempPath gets a new name, or the old file would be left behind.
    RemoveTempFile();
    m_url = url;
    m_contentType.clear();
    try {
        m_tempPath = MakeTempFileName();
    } catch (const CException& e) {
        ReportException(e);
        return FALSE;
    }
    std::unique_ptr<CWebPageSource> source = CreateWebPageSource();
    if (!source) {
        RemoveTempFile();
        AfxMessageBox("Web pages cannot be downloaded: no network access is installed.");
        return FALSE;
    }
    CString text;
    CString error;
    std::unique_ptr<IProgress> progress = ui::Progress().Create();
    if (progress) progress->Begin(kProgressCaption, 0);
    const bool downloaded = DownloadWebPage(*source, url, progress.get(), text, error);
    if (progress) progress->End();
    if (!downloaded) {
        RemoveTempFile();
        if (!error.empty()) AfxMessageBox(error);
        return FALSE;
    }
    std::FILE* file = std::fopen(m_tempPath.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closes even after a short write; the result counts because buffered data may fail to reach
    // the disk only now.
    const bool closed = file != nullptr && std::fclose(file) == 0;
    if (!written || !closed) {
        RemoveTempFile();
        AfxMessageBox("The page could not be written to its temporary file.");
        return FALSE;
    }
    // Set last, so a failed load leaves the type empty.
    m_contentType = source->GetContentType();
    return TRUE;
}

void CURLRecord::DeleteContents() {
    m_url.clear();
    m_contentType.clear();
    RemoveTempFile();
    DBRecord::DeleteContents();
}

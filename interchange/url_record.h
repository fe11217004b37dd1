#pragma once
// CURLRecord: a new database record made from a web page. LoadURL makes
// the record new, downloads the page through the installed web-page source
// (web_page_source.h) into a temporary file of this user (0600) and keeps
// the address and the page's media type; the page pane of its window reads
// that file. The file goes with the record's contents (DeleteContents, and
// the destructor for a record deleted without them), and with every failed
// or cancelled download: no record and no file are left behind.

#include "records/db_record_template.h"
#include "storage/db/db_record.h"

class CURLRecord : public DBRecord, public IURLRecord {
    DECLARE_DYNCREATE(CURLRecord)

public:
    CURLRecord() = default;
    ~CURLRecord() override;

    // InitNew, then the download under the wait cursor and the progress
    // dialog (its Cancel stops it, silently). Every other failure is shown:
    // the temporary file that cannot be made, the source's message, 5159
    // for a page that is not text. TRUE when the page is in the file.
    BOOL LoadURL(const CString& url) override;
    void DeleteContents() override;

    const CString& GetURL() const { return m_url; }
    // Lower case, without parameters ("text/html").
    const CString& GetContentType() const { return m_contentType; }
    // The page file; empty when there is none.
    const CString& GetTempPath() const { return m_tempPath; }
    // TRUE when the page pane parses the file as HTML: the media type's
    // subtype is "html" (the type is kept lower case).
    BOOL IsHTMLPage() const;

    // The caption of the download's progress dialog.
    static constexpr const char* kProgressCaption = "Downloading Web Page...";

private:
    void RemoveTempFile();

    CString m_url;
    CString m_contentType;
    CString m_tempPath;
};

/*
 * Gets at a file's header in two stages: the leading bytes are read raw and parsed, then the kind
 * and version found there construct the paged file that opens the same path. A caller that needs
 * just the header fields can stop after the raw read. Failures that return false or null have
 * already written their message to err.
 */
#include "tools/bxdb/file_access.h"

#include "platform/core/file.h"

namespace bxdb {

bool ReadHeaderArea(const std::string& path, std::vector<BYTE>& area, std::ostream& err) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        CString text;
        error.GetErrorMessage(text);
        err << "bxdb: cannot open " << path << (text.empty() ? "" : ": ") << text << "\n";
        return false;
    }
    area.resize(pagedfile::kHeaderAreaSize);
    UINT got = 0;
    // A read may return less than asked, so loop until the area is full or a read gives 0. A
    // 300-byte file leaves 300 bytes, which is no error here.
    while (got < area.size()) {
        const UINT n = file.Read(area.data() + got, static_cast<UINT>(area.size()) - got);
        if (n == 0)
            break;
        got += n;
    }
    area.resize(got);
    return true;
}

std::unique_ptr<BTPagedFile> OpenPaged(const std::string& path, BTHeaderRecord& record, std::vector<BYTE>& area,
                                       std::ostream& err) {
    if (!ReadHeaderArea(path, area, err))
        return nullptr;
    if (!ParseHeaderRecord(area, record)) {
        err << "bxdb: " << path << ": the file is shorter than a header record\n";
        return nullptr;
    }
    auto file = std::make_unique<BTPagedFile>(record.m_kind, record.m_version);
    file->SetPathName(path);
    // Open can fail by returning false or by throwing; both end as null.
    try {
        CFileException error;
        if (!file->Open(CFile::modeRead | CFile::shareDenyWrite, &error)) {
            err << "bxdb: cannot open " << path << "\n";
            return nullptr;
        }
    } catch (const CException& e) {
        CString text;
        e.GetErrorMessage(text);
        err << "bxdb: " << path << " is not a paged file" << (text.empty() ? "" : ": ") << text << "\n";
        return nullptr;
    }
    return file;
}

}  // namespace bxdb

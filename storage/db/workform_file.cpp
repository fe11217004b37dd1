/*
 * Converts one workform between its in-memory data and its archive stream, and wraps that in
 * loading and saving by path. The writer and reader must visit the same items in the same order,
 * since nothing in the stream names them. Loading turns failures into false, while saving lets
 * exceptions reach the caller.
 */
#include "storage/db/workform_file.h"

#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "storage/file/paged_file_format.h"

CWorkformDefinition CWorkformFileData::ToDefinition(const CString& path) const {
    CWorkformDefinition d;
    d.title = title;
    d.number = number;
    d.fields = fields;
    d.names = names;
    d.path = path;
    return d;
}

CWorkformFileData CWorkformFileData::MakeNew(const CString& title, std::int16_t number) {
    CWorkformFileData d;
    d.title = title;
    d.number = number;
    for (int n = 1; n <= kWorkformFieldCount; ++n) d.fields.Add(n);
    d.names = StandardFieldNames();
    return d;
}

void WriteWorkformFile(CArchive& ar, const CWorkformFileData& data) {
    ar << pagedfile::kMagic1 << pagedfile::kMagic2;
    ar << kWorkformFileTag << kWorkformFileTag;
    ar << static_cast<std::int16_t>(kWorkformFileKind) << kWorkformFileVersion;
    ar << data.title << data.comments;
    ar << data.number;
    // Copies only fields 1 to 45, so stray bits in the caller's set never reach the file. With
    // every field used, the six bytes are FE FF FF FF FF 3F.
    CFieldSet fields;
    for (int n = 1; n <= kWorkformFieldCount; ++n)
        if (data.fields.Contains(n))
            fields.Add(n);
    ar.Write(fields.GetBytes().data(), CFieldSet::kBytes);
    for (const CString& name : data.names) ar << name;
}

void ReadWorkformFile(CArchive& ar, CWorkformFileData& data) {
    std::int32_t magic1 = 0, magic2 = 0;
    ar >> magic1 >> magic2;
    if (magic1 != pagedfile::kMagic1 || magic2 != pagedfile::kMagic2)
        CArchiveException::Throw(CArchiveException::badSchema, ar.GetFileName());
    std::int16_t tag1 = 0, tag2 = 0;
    ar >> tag1 >> tag2;
    if (tag1 != kWorkformFileTag || tag2 != kWorkformFileTag)
        CArchiveException::Throw(CArchiveException::badSchema, ar.GetFileName());
    // Read unsigned: 0x8004 taken as int16 would be -32764 and never equal the constant.
    WORD kind = 0, version = 0;
    ar >> kind >> version;
    if (kind != kWorkformFileKind || version > kWorkformFileVersion)
        CArchiveException::Throw(CArchiveException::endOfFile, ar.GetFileName());

    // Everything is read into a local first, so an exception partway, such as in the 30th name,
    // leaves the caller's data as it was.
    CWorkformFileData in;
    ar >> in.title >> in.comments;
    ar >> in.number;
    std::array<std::uint8_t, CFieldSet::kBytes> bytes{};
    ar.ReadExact(bytes.data(), CFieldSet::kBytes);
    CFieldSet stored = CFieldSet::FromBytes(bytes);
    for (int n = 1; n <= kWorkformFieldCount; ++n)
        if (stored.Contains(n))
            in.fields.Add(n);
    for (CString& name : in.names) ar >> name;
    data = std::move(in);
}

bool LoadWorkformFile(const CString& path, CWorkformFileData& data) {
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
            return false;
        // Declared inside the try block after the file, so the archive is destroyed before the
        // file it reads from.
        CArchive ar(&file, CArchive::load);
        ReadWorkformFile(ar, data);
        ar.Close();
        return true;
    } catch (const CException&) {
        return false;
    }
}

void SaveWorkformFile(const CString& path, const CWorkformFileData& data) {
    CFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    CArchive ar(&file, CArchive::store);
    WriteWorkformFile(ar, data);
    // The archive is closed first because it may still hold buffered bytes that have to go through
    // the open file.
    ar.Close();
    file.Close();
}

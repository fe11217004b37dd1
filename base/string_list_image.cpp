#include "base/string_list_image.h"

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"

std::vector<BYTE> MakeStringListImage(const CStringArray& list) {
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        ar.WriteCount(static_cast<DWORD>(list.size()));
        for (const CString& s : list)
            ar << s;
        ar.Close();
    }
    return file.Detach();
}

std::optional<CStringArray> ParseStringListImage(const std::vector<BYTE>& image) {
    // Loaded into a list of its own, taken only when every string was read.
    try {
        CMemFile file(image);
        CArchive ar(&file, CArchive::load, 4096);
        // Each string takes at least its length byte.
        const DWORD count = ar.ReadCount(1);
        CStringArray list;
        list.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            CString s;
            ar >> s;
            list.push_back(std::move(s));
        }
        ar.Close();
        return list;
    } catch (const CArchiveException&) {
        return std::nullopt;
    } catch (const CFileException&) {
        return std::nullopt;
    }
}

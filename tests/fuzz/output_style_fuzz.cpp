// Output style files come from anywhere: any bytes must load as a style or
// fail with an exception (never a fault), every section image it keeps must
// load through LoadSection (whole or not), and a style that loaded must save
// and load again with the same section images, in-text section and layout.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "formatting/output_style_doc.h"
#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Loads bytes into doc; false when the load threw.
bool Load(COutputStyleDoc& doc, std::vector<BYTE> bytes) {
    CMemFile file(std::move(bytes));
    try {
        CArchive ar(&file, CArchive::load, 4096);
        ar.m_pDocument = &doc;
        doc.Serialize(ar);
        ar.Close();
        return true;
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::vector<BYTE> Save(COutputStyleDoc& doc) {
    CMemFile file;
    CArchive ar(&file, CArchive::store, 4096);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    ar.Close();
    return file.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    COutputStyleDoc doc;
    doc.m_bAutoDelete = false;
    if (!Load(doc, std::vector<BYTE>(data, data + size))) return 0;
    for (std::uint16_t number : doc.GetSectionNumbers()) {
        COutputStyleSection section;
        doc.LoadSection(number, section);
    }
    const std::vector<BYTE> saved = Save(doc);
    COutputStyleDoc again;
    again.m_bAutoDelete = false;
    Check(Load(again, saved));
    Check(again.GetSectionNumbers() == doc.GetSectionNumbers());
    for (std::uint16_t number : doc.GetSectionNumbers())
        Check(again.GetSectionImage(number) == doc.GetSectionImage(number));
    Check(again.m_refListSettings == doc.m_refListSettings);
    Check(again.m_strJournalListPath == doc.m_strJournalListPath);
    Check(Save(again) == saved);
    return 0;
}

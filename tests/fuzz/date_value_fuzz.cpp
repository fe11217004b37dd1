// Date texts come from imported records: any bytes must parse without a
// fault, and the value read must keep the invariants the sort keys and the
// date index rely on.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/value/date_value.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckPart(const CDatePart& p) {
    Check(p.month <= kAutumn);
    Check(p.day <= 31);
    Check(p.suffix <= 26);
    Check(p.era <= kEraBC);
    Check(p.year >= 0);
    Check(p.year <= kMaxReadYear + 1 || p.year >= kYearUnpublished);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool expand : {true, false}) {
        CDateValue v(expand);
        v.Parse(text);
        CheckPart(v.Start());
        CheckPart(v.End());
        // A range that survives never ends before it starts (once it has a
        // year to start from).
        if (v.IsRange() && v.Start().year != 0) Check(CompareDateParts(v.End(), v.Start()) >= 0);
        // Every value is equal to itself in the sort order, and a single date
        // with a year (one a search can use) matches itself. (A range need
        // not: the searched value's zero components are skipped, so a range
        // whose start has a day and whose end has none but a later year
        // letter fails its own day test.)
        Check(CDateValue::Compare(v, v) == 0);
        Check(v.EqualsDate(v.Start()));
        Check(!v.IsBefore(v.Start()) && !v.IsAfter(v.Start()));
        Check(v.IsEndAfterOrEqual(v));
        if (v.HasYear() && !v.IsRange()) Check(v.Matches(v));

        // Split the input in two and compare the halves both ways.
        const std::string_view a = text.substr(0, size / 2), b = text.substr(size / 2);
        const CDateValue va(a), vb(b);
        Check(CDateValue::Compare(va, vb) == -CDateValue::Compare(vb, va));
        (void)va.Matches(vb);
        (void)va.IsEndAfter(vb);
    }
    return 0;
}

/*
 * Makes synthetic bibliographic records from a seeded random stream. Each fill empties a record,
 * draws its workform, authors, title, date and other fields in a fixed order, and then lets the
 * pools overwrite authors and title. The stream, the pick sequence and the two pools carry over
 * from one record to the next, so a record depends on the seed and on the fills before it. Adding,
 * dropping or moving a draw changes what follows for the same seed.
 */
#include "storage/db/db_record_generator.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/string_utils.h"
#include "storage/db/db_record.h"

namespace {

constexpr std::array<std::string_view, 40> kSyllables = {
    "an", "ber", "cal", "dor", "el",  "fin", "gar", "hol", "is",  "jun", "kar", "lem", "mor", "nel",
    "or", "pen", "qui", "ros", "sal", "tor", "ul",  "ven", "wil", "xan", "yor", "zet", "ma",  "ri",
    "to", "sen", "lo",  "ka",  "ne",  "vi",  "da",  "mi",  "ga",  "re",  "so",  "tu"};

constexpr std::array<std::string_view, 24> kJournals = {
    "Journal of Applied Physics", "Nature", "Science", "The Lancet", "Cell", "Physical Review Letters",
    "Journal of the American Chemical Society", "Annals of Mathematics", "Neuron", "Ecology",
    "Journal of Biological Chemistry", "American Journal of Sociology", "Psychological Review",
    "Journal of Economic Theory", "Linguistic Inquiry", "The Historical Journal", "Geology",
    "Journal of Fluid Mechanics", "Bioinformatics", "Archives of Internal Medicine",
    "Journal of Organic Chemistry", "Review of Modern Physics", "Philosophical Review",
    "Journal of Neuroscience"};

constexpr std::array<std::string_view, 16> kKeywords = {
    "genetics", "climate", "protein folding", "neural networks", "markets", "syntax", "archaeology",
    "plasma", "evolution", "cognition", "catalysis", "topology", "epidemiology", "ethics", "turbulence",
    "soil"};

constexpr std::array<std::string_view, 12> kPlaces = {"London", "New York", "Berlin", "Paris", "Tokyo",
                                                      "Boston", "Chicago", "Oxford", "Amsterdam", "Zurich",
                                                      "Toronto", "Sydney"};

// Standard workforms the generator spreads records over: journal article
// most often, then books, chapters, reports and theses.
constexpr std::array<int, 10> kWorkforms = {0, 0, 0, 0, 1, 2, 3, 6, 10, 11};

}  // namespace

DBRecordGenerator::DBRecordGenerator(std::uint64_t seed, const DBGeneratorPools& pools)
    : m_rng(seed), m_pools(pools), m_pick(seed) {}

CString DBRecordGenerator::Word(bool capital) {
    CString w;
    int n = 1 + Below(3);
    for (int i = 0; i < n; ++i) w += kSyllables[static_cast<std::size_t>(Below(static_cast<int>(kSyllables.size())))];
    // The shift from a to A relies on syllables that begin with a lower-case ASCII letter.
    if (capital && !w.empty())
        w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

CString DBRecordGenerator::Name() {
    // The first name and the initial are drawn in statements of their own: C++ leaves the order of
    // the operands of + open, and the draws have to come in the same order everywhere.
    CString first = Word(true);
    CString initial(1, static_cast<char>('A' + Below(26)));
    return Word(true) + ", " + first + " " + initial + ".";
}

void DBRecordGenerator::Fill(DBRecord& record) {
    for (int f = 1; f <= kRecordFieldCount; ++f) record.FieldAt(f).Empty();
    record.SetWorkformID(kWorkforms[static_cast<std::size_t>(Below(static_cast<int>(kWorkforms.size())))]);
    // Workforms 1 and 2 use fields 7, 9 and 18 for authors, title and place; the others use 1, 4
    // and 10 for authors, title and journal.
    bool book = record.GetWorkformID() == 1 || record.GetWorkformID() == 2;

    CString authors;
    for (int i = 0, n = 1 + Below(8); i < n; ++i) {
        if (i > 0)
            authors += "//";
        authors += Name();
    }
    record.SetField(book ? 7 : 1, CStyledString(authors));

    // A title of 3-20 words; one word in about a third of titles is italic.
    int words = 3 + Below(18);
    // The position is drawn only when the first draw comes out 0; -1 matches no word and leaves
    // the title plain.
    int styled = Below(3) == 0 ? Below(words) : -1;
    CStyledString title;
    for (int i = 0; i < words; ++i) {
        CString w = i > 0 ? CString(" ") : CString();
        w += Word(i == 0);
        if (i == styled) {
            title.AppendRun(w.data(), static_cast<int>(w.size()), CStyleRun(kStyleItalic, 0, "", 0));
        } else {
            title.AppendRun(w.data(), static_cast<int>(w.size()), CStyleRun());
        }
    }
    record.SetField(book ? 9 : 4, title);
    if (!book)
        record.SetField(10, CStyledString(CString(kJournals[static_cast<std::size_t>(Below(static_cast<int>(kJournals.size())))])));
    else
        record.SetField(18, CStyledString(CString(kPlaces[static_cast<std::size_t>(Below(static_cast<int>(kPlaces.size())))])));

    // Of 20 kinds one is In Press, two are ranges, four carry a month and thirteen are a bare
    // year. A range ends one to three years after its start: year 1999 with a further draw of 0
    // gives 1999-2000.
    int kind = Below(20);
    int year = 1900 + Below(127);
    CString date = IntToString(year);
    if (kind == 0)
        date = "In Press";
    else if (kind <= 2)
        date += "-" + IntToString(year + 1 + Below(3));
    else if (kind <= 6)
        date += " " + CString(std::array<const char*, 4>{"Jan", "Mar", "Jun", "Oct"}[static_cast<std::size_t>(Below(4))]);
    record.SetField(20, CStyledString(date));
    record.SetField(22, CStyledString(IntToString(1 + Below(120))));
    if (!book)
        record.SetField(24, CStyledString(IntToString(1 + Below(12))));
    int page = 1 + Below(2000);
    record.SetField(25, CStyledString(IntToString(page) + "-" + IntToString(page + 1 + Below(40))));

    CString keywords;
    for (int i = 0, n = Below(5); i < n; ++i) {
        if (i > 0)
            keywords += "/";
        keywords += CString(kKeywords[static_cast<std::size_t>(Below(static_cast<int>(kKeywords.size())))]);
    }
    if (!keywords.empty())
        record.SetField(45, CStyledString(keywords));
    if (Below(6) == 0)
        record.SetField(42, CStyledString("Reprint in file " + IntToString(Below(500))));
    if (Below(10) == 0) {
        CString abstract;
        int target = 1000 + Below(3000);
        while (static_cast<int>(abstract.size()) < target) {
            abstract += Word(abstract.empty() || abstract.back() == ' ');
            abstract += Below(12) == 0 ? ". " : " ";
        }
        CStyledString text(abstract);
        // Bold the first word, as abstracts often lead with a label.
        std::size_t space = abstract.find(' ');
        if (space != CString::npos && space > 0) {
            CStyleRunArray runs;
            // The two run lengths add up to the whole text: a first word of 6 characters in an
            // abstract of 1200 gives 6 and 1194.
            runs.Add(CStyleRun(kStyleBold, 0, "", static_cast<int>(space)));
            runs.Add(CStyleRun(0, 0, "", static_cast<int>(abstract.size() - space)));
            text = CStyledString(abstract, runs);
        }
        record.SetField(43, text);
    }
    // Without abstracts the record is made as before and its abstract
    // dropped, so the other fields stay those of the same seed.
    if (!m_pools.abstracts)
        record.SetField(43, CStyledString());
    ApplyPools(record);
}

std::size_t DBRecordGenerator::Pick(std::size_t n) {
    // The unsigned product wraps modulo 2^64, the modulus of this linear congruential step. The
    // low bits of such a sequence have short periods, so the shift keeps the upper 31. n must not
    // be 0; the callers pass 3 or the size of a filled pool.
    m_pick = m_pick * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>((m_pick >> 33) % n);
}

void DBRecordGenerator::ApplyPools(DBRecord& record) {
    // Fill writes at least one author to field 1 unless the record has the book layout, so an
    // empty field 1 identifies that layout here.
    const bool book = record.GetField(1).GetText().empty();
    if (m_pools.authors > 0) {
        const int field = book ? 7 : 1;
        const CString authors = record.GetField(field).GetText();
        for (std::size_t at = 0; m_names.size() < m_pools.authors && at < authors.size();) {
            // The last name has no separator after it: find gives npos, and min turns that into
            // the length. For A//B the names span 0 to 1 and 3 to 4; then at is 6, past the end,
            // and the loop stops.
            const std::size_t end = std::min(authors.find("//", at), authors.size());
            m_names.push_back(authors.substr(at, end - at));
            at = end + 2;
        }
        if (m_names.size() >= m_pools.authors) {
            CString pooled;
            for (std::size_t k = 0, n = 1 + Pick(3); k < n; ++k) {
                if (k > 0)
                    pooled += "//";
                pooled += m_names[Pick(m_names.size())];
            }
            record.SetField(field, CStyledString(pooled));
        }
    }
    if (m_pools.titles > 0) {
        const int field = book ? 9 : 4;
        if (m_titles.size() < m_pools.titles) {
            CString title = record.GetField(field).GetText();
            std::size_t words = 0;
            // The end of the text counts as the end of a word. With titleWords 2, "Kar lem mor"
            // has spaces at 3 and 7 and is cut to "Kar lem"; a shorter title stays whole.
            for (std::size_t at = 0; at <= title.size(); ++at) {
                if ((at == title.size() || title[at] == ' ') && m_pools.titleWords > 0 &&
                    ++words == m_pools.titleWords) {
                    title.resize(at);
                    break;
                }
            }
            m_titles.push_back(title);
            record.SetField(field, CStyledString(m_titles.back()));
        } else {
            record.SetField(field, CStyledString(m_titles[Pick(m_titles.size())]));
        }
    }
}

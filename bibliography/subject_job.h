#pragma once
// The subject bibliography job: the selected terms of a term index
// (subject_index.h) in term order, each as a heading and, as the subject
// settings ask, the count of its records, their record numbers and their
// formatted references, through the same formatter and reference-list
// iterator as the plain bibliography (bibliography_job.h).
//
//   CSubjectBibliographyJob job(&writer);
//   if (job.Open(document, index, selection, settings)) {
//       job.Begin();
//       while (job.Next()) { ... }      // one step of the term walk per call
//       job.End();
//   }
//
// The selection holds term ordinals (0 = the first term of the index in key
// order). A term in the non-repeating form (T the term, C "   (count)",
// L the record numbers joined by ", ", B textBefore, A the closing text):
//
//   counts off, list off     B T A
//   counts on                B T C A
//   numbers on the same line B T [C] "   " L A
//   numbers on the next line B T [C] "\r" L A
//   with the reference list  the above, then the references of the term's
//                            records in the reference list's order and
//                            paragraph format; numbered from the start
//                            number for each term when recycling, else
//                            continuing (a record under two terms prints
//                            twice)
//
// A is textAfter, followed by one "\r" for a terms-only list whose textAfter
// does not end with one. With the reference list and repeating terms no
// heading is written of its own: the formatter writes it before every
// reference, with the count "(1)" and that record's number.
//
// The walk writes nothing and never begins the writer's document when the
// index has no term. A record of a term that cannot be opened is passed over
// and the term's other records still print; the records passed over are
// reported once, with their number, when the walk ends. The Next that finds no term left ends
// the writer's document and returns FALSE.

#include <memory>
#include <set>
#include <vector>

#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_settings.h"
#include "storage/tree/btree.h"
#include "storage/value/record_set.h"

class CSubjectTermIndex;

// The ordinals of selection that name a term of an index of termCount terms.
int CountSelectedTerms(const DBRecordSet& selection, LONG termCount);

// The progress caption of a walk run on its own.
inline constexpr UINT kCaptionGeneratingSubject = 5192;

// Copies the settings into the formatter as SetFormatterSettings does. The
// subject section reaches the formatter through the heading fields the term
// walk sets for each term.
void SetSubjectFormatterSettings(CRecordFormatter& formatter, const CSubjectBibliographySettings& settings);

// The records of one term, one per step, in an order given by the term
// walk; a record that cannot be opened is passed over and its id noted.
class CTermRecordWalk {
public:
    virtual ~CTermRecordWalk() = default;
    void Start(std::vector<int> ids);
    BOOL IsEnded() const { return m_next >= m_ids.size(); }
    // Opens the next record and processes it; FALSE when it could not be
    // opened (its id is added to failed).
    BOOL Step(IBibliographyDocument& document, std::set<LONG>& failed);

protected:
    virtual void Process(DBRecord& record) = 0;

private:
    std::vector<int> m_ids;
    std::size_t m_next = 0;
};

// The record numbers of one term: "   " before the first when they stay on
// the heading's line, ", " between, each number in the number style.
class CRecordNumberListWriter : public CTermRecordWalk {
public:
    explicit CRecordNumberListWriter(const CSubjectSettings& settings);
    void SetFormatter(CRecordFormatter* formatter) { m_pFormatter = formatter; }
    void Begin() { m_bFirst = TRUE; }

protected:
    void Process(DBRecord& record) override;

private:
    CRecordFormatter* m_pFormatter = nullptr;
    CStyleRun m_numberStyle;
    BOOL m_bFirst = TRUE;
    BOOL m_bOnSameLine;
};

// The walk over the selected terms.
class CSubjectTermBuilder {
public:
    enum State { kNotStarted = -1, kStarted = 1, kNextTerm = 2, kRecordNumbers = 3, kReferences = 4 };

    // The references of each term come in the order of sortIndex (reversed
    // when refAscending is FALSE); the record numbers always ascending.
    // title writes the reference list's title once, before the first term.
    // The record number writer is made unless the settings ask for the
    // reference list with repeating terms.
    CSubjectTermBuilder(COutputWriter* writer, IBibliographyDocument* document, DBSortIndex* sortIndex,
                        BOOL refAscending, std::unique_ptr<CReferenceListIterator> title, CSubjectTermIndex* index,
                        const DBRecordSet& selection, const CSubjectSettings& settings);
    ~CSubjectTermBuilder();
    CSubjectTermBuilder(const CSubjectTermBuilder&) = delete;
    CSubjectTermBuilder& operator=(const CSubjectTermBuilder&) = delete;

    void SetFormatter(CRecordFormatter* formatter);
    // One step of the walk; FALSE (the writer's document ended when it was
    // begun) when no term is left.
    BOOL Step();
    // Steps to the end; with showProgress under a progress window (caption
    // 5192) over the index's terms, whose Cancel stops the walk. TRUE when
    // the walk ran to its end.
    BOOL RunWithProgress(BOOL showProgress);

    State GetState() const { return m_state; }
    // Terms passed since the first.
    int GetPosition() const { return m_nPosition; }
    // Selected terms whose heading was begun, references formatted (records
    // that could not be opened left out).
    int GetTermsWritten() const { return m_nTermsWritten; }
    int GetReferencesWritten() const { return m_nReferencesDone; }

private:
    class CReferenceWalk;

    void Begin();
    void End();
    void StartTerm();
    void WriteClosingText();
    CStyledString TermText() const;
    // The place of every record in the sort slot's order, taken once.
    void RankRecords();
    // The current term's records in the slot's order.
    std::vector<int> OrderedTermRecords() const;

    COutputWriter* m_pWriter;
    IBibliographyDocument* m_pDocument;
    DBSortIndex* m_pSortIndex;
    BOOL m_bRefAscending;
    std::unique_ptr<CReferenceListIterator> m_pTitle;
    std::unique_ptr<CReferenceWalk> m_pReferences;
    std::unique_ptr<CRecordNumberListWriter> m_pRecordNumbers;
    CSubjectTermIndex* m_pIndex;
    DBRecordSet m_selection;
    CSubjectSettings m_settings;
    CRecordFormatter* m_pFormatter = nullptr;
    BOOL m_bAscending;
    int m_nPosition = 0;
    LONG m_nTermCount = 0;
    std::unique_ptr<BTreeCursor> m_pCursor;
    DBRecordSet m_termRecords;
    State m_state = kNotStarted;
    int m_nTermsWritten = 0;
    int m_nReferencesDone = 0;
    std::vector<int> m_rank;  // by record id; -1 for a record not in the slot
    std::set<LONG> m_failed;  // records passed over, reported at the end
};

class CSubjectBibliographyJob : public CBibliographySource {
public:
    explicit CSubjectBibliographyJob(COutputWriter* writer);
    ~CSubjectBibliographyJob() override;
    CSubjectBibliographyJob(const CSubjectBibliographyJob&) = delete;
    CSubjectBibliographyJob& operator=(const CSubjectBibliographyJob&) = delete;

    // Called once, before Begin. FALSE when the style does not open or the
    // reference list's sort cannot be built. The index is not owned: it
    // must outlive the job (several jobs may use it in turn).
    BOOL Open(IBibliographyDocument& document, CSubjectTermIndex& index, const DBRecordSet& selection,
              const CSubjectBibliographySettings& settings, ITextMeasurer* measurer = nullptr);

    BOOL Begin() override { return TRUE; }
    BOOL Next() override;
    void End() override {}

    CRecordFormatter* GetFormatter() const { return m_pFormatter.get(); }
    CSubjectTermBuilder* GetBuilder() const { return m_pBuilder.get(); }
    int GetSelectedCount() const { return m_nSelected; }

private:
    COutputWriter* m_pWriter;
    std::unique_ptr<CRecordFormatter> m_pFormatter;
    std::unique_ptr<CSubjectTermBuilder> m_pBuilder;
    int m_nSelected = 0;
};

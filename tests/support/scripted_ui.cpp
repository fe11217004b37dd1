/*
 * Stands in for user-interface services in tests: calls are recorded, and replies come from what
 * the test set up beforehand. Message boxes and file prompts consume a queue from the front,
 * progress dialogs write to logs the factory shares with them, and the profile counts calls before
 * passing them to its in-memory base. The clipboard keeps a pending and a published copy of its
 * data, so writes become visible only through a successful Close. Scripts have to be in place
 * before the code under test makes its call.
 */
#include "tests/support/scripted_ui.h"

#include <gtest/gtest.h>

namespace bxtest {

// ---- ScriptedMessageBox ------------------------------------------------------------

int ScriptedMessageBox::Show(const CString& text, UINT style, UINT helpId) {
    // Recorded before an answer is chosen, so a message answered by the default shows up in
    // Messages() as well.
    m_messages.push_back({text, style, helpId});
    if (m_answers.empty()) return ui::DefaultAnswer(style);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void ScriptedMessageBox::QueueAnswers(std::initializer_list<int> answers) {
    // Appends, so answers left over from an earlier call are used first.
    m_answers.insert(m_answers.end(), answers.begin(), answers.end());
}

CStringArray ScriptedMessageBox::Texts() const {
    CStringArray texts;
    for (const RecordedMessage& m : m_messages) texts.push_back(m.text);
    return texts;
}

const RecordedMessage& ScriptedMessageBox::Single() const {
    // Static because the function returns a reference, which has to stay valid when there is no
    // message to refer to.
    static const RecordedMessage none{};
    if (m_messages.size() != 1) {
        // ADD_FAILURE marks the test failed but does not stop it, so a usable reference must still
        // be returned: the first message, or the blank one.
        ADD_FAILURE() << "expected exactly one message, got " << m_messages.size();
        return m_messages.empty() ? none : m_messages.front();
    }
    return m_messages.front();
}

// ---- MemoryProfileStore ------------------------------------------------------------

void MemoryProfileStore::CountRead(const CString& section, const CString& entry) {
    // operator[] starts a missing counter at zero, so the first read of a value leaves it at 1.
    ++m_reads[{section, entry}];
    ++m_totalReads;
}

void MemoryProfileStore::CountWrite(const CString& section, const CString& entry) {
    ++m_writes[{section, entry}];
    ++m_totalWrites;
}

std::optional<int> MemoryProfileStore::GetInt(const CString& section, const CString& entry) {
    // Counted before the lookup, so a read that finds nothing counts too.
    CountRead(section, entry);
    return InMemoryProfileStore::GetInt(section, entry);
}

std::optional<CString> MemoryProfileStore::GetString(const CString& section, const CString& entry) {
    CountRead(section, entry);
    return InMemoryProfileStore::GetString(section, entry);
}

std::optional<std::vector<BYTE>> MemoryProfileStore::GetBinary(const CString& section, const CString& entry) {
    CountRead(section, entry);
    return InMemoryProfileStore::GetBinary(section, entry);
}

bool MemoryProfileStore::WriteInt(const CString& section, const CString& entry, int value) {
    // Counts the attempt, whatever the base class returns.
    CountWrite(section, entry);
    return InMemoryProfileStore::WriteInt(section, entry, value);
}

bool MemoryProfileStore::WriteString(const CString& section, const CString& entry, const CString& value) {
    CountWrite(section, entry);
    return InMemoryProfileStore::WriteString(section, entry, value);
}

bool MemoryProfileStore::WriteBinary(const CString& section, const CString& entry,
                                     const std::vector<BYTE>& value) {
    CountWrite(section, entry);
    return InMemoryProfileStore::WriteBinary(section, entry, value);
}

bool MemoryProfileStore::DeleteValue(const CString& section, const CString& entry) {
    CountWrite(section, entry);
    return InMemoryProfileStore::DeleteValue(section, entry);
}

bool MemoryProfileStore::DeleteTree(const CString& section) {
    // A tree has no single entry to charge, so only the total grows; TotalWrites() can therefore
    // exceed the sum of the Writes() values.
    ++m_totalWrites;
    return InMemoryProfileStore::DeleteTree(section);
}

int MemoryProfileStore::Reads(const CString& section, const CString& entry) const {
    auto it = m_reads.find({section, entry});
    return it == m_reads.end() ? 0 : it->second;
}

int MemoryProfileStore::Writes(const CString& section, const CString& entry) const {
    auto it = m_writes.find({section, entry});
    return it == m_writes.end() ? 0 : it->second;
}

void MemoryProfileStore::ResetCounts() {
    m_reads.clear();
    m_writes.clear();
    m_totalReads = 0;
    m_totalWrites = 0;
}

// ---- ScriptedFilePrompt ------------------------------------------------------------

CStringArray ScriptedFilePrompt::Prompt(FilePromptRequest& request) {
    // The copy is taken before filterIndex may be changed below, so Requests() shows what the
    // caller asked for.
    m_requests.push_back(request);
    if (m_answers.empty()) return {};
    FilePromptAnswer answer = std::move(m_answers.front());
    m_answers.pop_front();
    // A cancelled prompt leaves the caller's filter index alone, even if the queued answer carries
    // one.
    if (answer.filterIndex != 0 && !answer.paths.empty()) request.filterIndex = answer.filterIndex;
    return answer.paths;
}

// ---- ScriptedProgressFactory -------------------------------------------------------

namespace {

// Shares its log with the factory, so a test can still read the log after the dialog has been
// destroyed.
class ScriptedProgress final : public IProgress {
public:
    ScriptedProgress(std::shared_ptr<ProgressLog> log, int cancelAt) : m_log(std::move(log)), m_cancelAt(cancelAt) {}

    void Begin(const CString& caption, long total) override {
        m_log->caption = caption;
        m_log->totals.push_back(total);
        m_log->begun = true;
    }
    void SetText(const CString& text) override { m_log->texts.push_back(text); }
    void SetTotal(long total) override { m_log->totals.push_back(total); }
    bool Step(long pos) override {
        m_log->steps.push_back(pos);
        // The current step is already in the list, which makes the count 1-based: with m_cancelAt
        // 3, two steps return true and the third returns false. The flag is not reset, so later
        // steps return false as well; 0 turns cancelling off.
        if (m_cancelAt > 0 && static_cast<int>(m_log->steps.size()) >= m_cancelAt) m_log->cancelled = true;
        return !m_log->cancelled;
    }
    void End() override { m_log->ended = true; }

private:
    std::shared_ptr<ProgressLog> m_log;
    int m_cancelAt;
};

}  // namespace

std::unique_ptr<IProgress> ScriptedProgressFactory::Create() {
    auto log = std::make_shared<ProgressLog>();
    m_logs.push_back(log);
    // The cancel step is copied here, so a later CancelAtStep affects only dialogs made after it.
    return std::make_unique<ScriptedProgress>(std::move(log), m_cancelAt);
}

const ProgressLog& ScriptedProgressFactory::Last() const {
    static const ProgressLog none{};
    if (m_logs.empty()) {
        ADD_FAILURE() << "no progress dialog was made";
        return none;
    }
    return *m_logs.back();
}

// ---- ScriptedClipboard -------------------------------------------------------------

void ScriptedClipboard::FailNext(Op op, CString errorText, int failures) {
    // Replaces any count still left for op; zero failures switches a scripted failure off.
    m_failures[op] = failures;
    m_failureText[op] = std::move(errorText);
}

// Counts the call and uses up one scripted failure if any is left. The operations ask this before
// checking their own state, so a scripted failure wins over the open or not-open error and changes
// neither the open flag nor the data.
bool ScriptedClipboard::Failing(Op op) {
    ++m_calls[op];
    int& left = m_failures[op];
    if (left <= 0) return false;
    --left;
    m_lastError = m_failureText[op];
    return true;
}

int ScriptedClipboard::Calls(Op op) const {
    auto it = m_calls.find(op);
    return it == m_calls.end() ? 0 : it->second;
}

bool ScriptedClipboard::Open(const void*) {
    if (Failing(Op::Open)) return false;
    if (m_open) {
        m_lastError = "The clipboard is already open.";
        return false;
    }
    m_open = true;
    // Starts from the published data, so SetData without Empty adds to the existing formats or
    // replaces one of them.
    m_pending = m_published;
    return true;
}

bool ScriptedClipboard::Empty() {
    if (Failing(Op::Empty)) return false;
    if (!m_open) {
        m_lastError = "The clipboard is not open.";
        return false;
    }
    m_pending.clear();
    return true;
}

bool ScriptedClipboard::SetData(const CString& format, const std::vector<BYTE>& data) {
    if (Failing(Op::SetData)) return false;
    if (!m_open) {
        m_lastError = "The clipboard is not open.";
        return false;
    }
    m_pending[format] = data;
    return true;
}

bool ScriptedClipboard::Close() {
    if (Failing(Op::Close)) return false;
    if (!m_open) {
        m_lastError = "The clipboard is not open.";
        return false;
    }
    m_open = false;
    // The only place where pending data is published; when Close fails, readers still see the old
    // contents and the clipboard stays open.
    m_published = m_pending;
    return true;
}

}  // namespace bxtest

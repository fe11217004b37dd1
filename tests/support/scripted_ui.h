#pragma once
// Scripted user-interface implementations for tests: each records what the
// code under test asked and answers from a queue the test fills. Install one
// for the length of a test with its Scoped... installer, or make a ScriptedUi
// (all of them, installed together).

#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/ui_services.h"

namespace bxtest {

// ---- Message boxes ----------------------------------------------------------------

struct RecordedMessage {
    CString text;
    UINT style = 0;
    UINT helpId = 0;
};

// Records every message and answers from the queue; with the queue empty it
// answers as the silent default does (ui::DefaultAnswer).
class ScriptedMessageBox : public IMessageBox {
public:
    int Show(const CString& text, UINT style, UINT helpId) override;

    // Queues answers (IDYES, IDNO, ...), used in order.
    void QueueAnswers(std::initializer_list<int> answers);

    const std::vector<RecordedMessage>& Messages() const { return m_messages; }
    // Texts only, for comparing with a list.
    CStringArray Texts() const;
    // The only message shown; fails the test when there was not exactly one.
    const RecordedMessage& Single() const;
    void Clear() { m_messages.clear(); }

private:
    std::vector<RecordedMessage> m_messages;
    std::deque<int> m_answers;
};

// ---- Profile -------------------------------------------------------------------------

// An in-memory profile that counts reads and writes per value. Seed values
// with the Write calls and then ResetCounts().
class MemoryProfileStore : public InMemoryProfileStore {
public:
    std::optional<int> GetInt(const CString& section, const CString& entry) override;
    std::optional<CString> GetString(const CString& section, const CString& entry) override;
    std::optional<std::vector<BYTE>> GetBinary(const CString& section, const CString& entry) override;
    bool WriteInt(const CString& section, const CString& entry, int value) override;
    bool WriteString(const CString& section, const CString& entry, const CString& value) override;
    bool WriteBinary(const CString& section, const CString& entry, const std::vector<BYTE>& value) override;
    bool DeleteValue(const CString& section, const CString& entry) override;
    bool DeleteTree(const CString& section) override;

    int Reads(const CString& section, const CString& entry) const;
    int Writes(const CString& section, const CString& entry) const;  // deletes count as writes
    int TotalReads() const { return m_totalReads; }
    int TotalWrites() const { return m_totalWrites; }
    void ResetCounts();

private:
    using Key = std::pair<CString, CString>;
    void CountRead(const CString& section, const CString& entry);
    void CountWrite(const CString& section, const CString& entry);

    std::map<Key, int> m_reads;
    std::map<Key, int> m_writes;
    int m_totalReads = 0;
    int m_totalWrites = 0;
};

// ---- File prompts --------------------------------------------------------------------

struct FilePromptAnswer {
    CStringArray paths;   // empty: the user cancelled
    int filterIndex = 0;  // 0 leaves the request's index
};

// Records every request; answers from the queue, cancelling once it is empty.
class ScriptedFilePrompt : public IFilePrompt {
public:
    CStringArray Prompt(FilePromptRequest& request) override;

    void QueueAnswer(FilePromptAnswer answer) { m_answers.push_back(std::move(answer)); }
    void QueuePath(const CString& path) { m_answers.push_back({{path}, 0}); }
    void QueueCancel() { m_answers.push_back({}); }

    const std::vector<FilePromptRequest>& Requests() const { return m_requests; }

private:
    std::vector<FilePromptRequest> m_requests;
    std::deque<FilePromptAnswer> m_answers;
};

// ---- Progress ------------------------------------------------------------------------

// What one progress dialog was told.
struct ProgressLog {
    CString caption;
    CStringArray texts;
    std::vector<long> totals;  // Begin's total, then every SetTotal
    std::vector<long> steps;   // every Step position, in order
    bool begun = false;
    bool ended = false;
    bool cancelled = false;    // a Step returned false
};

// Makes progress dialogs that log into Logs(). With CancelAtStep(n), the n-th
// Step call (1-based, counted per dialog) and every later one return false.
class ScriptedProgressFactory : public IProgressFactory {
public:
    std::unique_ptr<IProgress> Create() override;

    void CancelAtStep(int n) { m_cancelAt = n; }
    const std::vector<std::shared_ptr<ProgressLog>>& Logs() const { return m_logs; }
    // The log of the last dialog made; fails the test when none was made.
    const ProgressLog& Last() const;

private:
    int m_cancelAt = 0;
    std::vector<std::shared_ptr<ProgressLog>> m_logs;
};

// ---- Clipboard -----------------------------------------------------------------------

// A clipboard in memory whose operations can be made to fail.
class ScriptedClipboard : public IClipboard {
public:
    enum class Op { Open, Empty, SetData, Close };

    bool Open(const void* owner) override;
    bool Empty() override;
    bool SetData(const CString& format, const std::vector<BYTE>& data) override;
    bool Close() override;
    CString LastErrorText() override { return m_lastError; }
    bool HasFormat(const CString& format) override { return m_published.count(format) != 0; }
    std::optional<std::vector<BYTE>> GetData(const CString& format) override {
        const auto found = m_published.find(format);
        if (found == m_published.end()) return std::nullopt;
        return found->second;
    }

    // The next call of op fails (and every later one while failures > 1).
    void FailNext(Op op, CString errorText, int failures = 1);

    bool IsOpen() const { return m_open; }
    int Calls(Op op) const;
    // Formats published by the last successful Close.
    const std::map<CString, std::vector<BYTE>>& Published() const { return m_published; }

private:
    bool Failing(Op op);

    bool m_open = false;
    std::map<Op, int> m_calls;
    std::map<Op, int> m_failures;
    std::map<Op, CString> m_failureText;
    CString m_lastError;
    std::map<CString, std::vector<BYTE>> m_pending;
    std::map<CString, std::vector<BYTE>> m_published;
};

// ---- Installers ------------------------------------------------------------------------

// Each installs an implementation for its lifetime and then puts back the one
// installed before.
class ScopedMessageBox {
public:
    explicit ScopedMessageBox(IMessageBox& impl) : m_previous(ui::SetMessageBox(&impl)) {}
    ~ScopedMessageBox() { ui::SetMessageBox(m_previous); }
    ScopedMessageBox(const ScopedMessageBox&) = delete;
    ScopedMessageBox& operator=(const ScopedMessageBox&) = delete;

private:
    IMessageBox* m_previous;
};

class ScopedProfile {
public:
    explicit ScopedProfile(IProfileStore& impl) : m_previous(ui::SetProfile(&impl)) {}
    ~ScopedProfile() { ui::SetProfile(m_previous); }
    ScopedProfile(const ScopedProfile&) = delete;
    ScopedProfile& operator=(const ScopedProfile&) = delete;

private:
    IProfileStore* m_previous;
};

class ScopedFilePrompt {
public:
    explicit ScopedFilePrompt(IFilePrompt& impl) : m_previous(ui::SetFilePrompt(&impl)) {}
    ~ScopedFilePrompt() { ui::SetFilePrompt(m_previous); }
    ScopedFilePrompt(const ScopedFilePrompt&) = delete;
    ScopedFilePrompt& operator=(const ScopedFilePrompt&) = delete;

private:
    IFilePrompt* m_previous;
};

class ScopedProgress {
public:
    explicit ScopedProgress(IProgressFactory& impl) : m_previous(ui::SetProgress(&impl)) {}
    ~ScopedProgress() { ui::SetProgress(m_previous); }
    ScopedProgress(const ScopedProgress&) = delete;
    ScopedProgress& operator=(const ScopedProgress&) = delete;

private:
    IProgressFactory* m_previous;
};

class ScopedClipboard {
public:
    explicit ScopedClipboard(IClipboard& impl) : m_previous(ui::SetClipboard(&impl)) {}
    ~ScopedClipboard() { ui::SetClipboard(m_previous); }
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;

private:
    IClipboard* m_previous;
};

// Every scripted implementation, installed while this object lives:
//   bxtest::ScriptedUi ui;  ui.messages.QueueAnswers({IDYES}); ...
struct ScriptedUi {
    ScriptedMessageBox messages;
    MemoryProfileStore profile;
    ScriptedFilePrompt prompts;
    ScriptedProgressFactory progress;
    ScriptedClipboard clipboard;

private:
    ScopedMessageBox m_installMessages{messages};
    ScopedProfile m_installProfile{profile};
    ScopedFilePrompt m_installPrompts{prompts};
    ScopedProgress m_installProgress{progress};
    ScopedClipboard m_installClipboard{clipboard};
};

}  // namespace bxtest

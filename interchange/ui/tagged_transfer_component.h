#pragma once
// The program's side of the tagged-file transfer component: a separate
// process (bibrex-tagged-transfer, beside the program) that reads a tagged
// text file by a ".cfg" format description and adds its records to the
// target database through the automation bus's import objects. The import
// window's Transfer command and the /TransferTaggedFile proxy drive it; tests
// install a fake through SetTaggedTransferFactory.
//
// The methods are the component's steps, in its own order of ids 1-11. A
// FALSE result is the step's own refusal, whose reason LastError() gives. A
// call that fails outright (the component could not be started, died, did not
// answer within its time limit, or answered with an error) throws
// CTaggedTransferError. Destroying the object ends the component's process.

#include <functional>
#include <memory>

#include "platform/core/exceptions.h"
#include "platform/core/types.h"

class CTaggedTransferError : public CException {
public:
    explicit CTaggedTransferError(CString description) : m_strDescription(std::move(description)) {}
    bool GetErrorMessage(CString& text) const override {
        text = m_strDescription;
        return true;
    }
    CString m_strDescription;
};

class CTaggedTransferComponent {
public:
    virtual ~CTaggedTransferComponent() = default;

    virtual BOOL Initialize() = 0;                              // 1: starts the component first
    virtual BOOL SetTargetDatabase(const CString& path) = 0;   // 2
    virtual BOOL SetImportFormat(const CString& path) = 0;     // 3: the ".cfg" file
    virtual BOOL SetImportFile(const CString& path) = 0;       // 4: the text file
    virtual BOOL BeginImport() = 0;                             // 5
    virtual BOOL ProcessFile() = 0;                             // 6: FALSE when done or failed
    virtual void EndImport() = 0;                               // 7
    virtual long GetProgressMax() = 0;                          // 8
    virtual long GetProgressValue() = 0;                        // 9
    virtual long GetImportedCount() = 0;                        // 10
    virtual long GetDiscardedCount() = 0;                       // 11
    // Why the last step returned FALSE; empty when it said nothing.
    virtual CString LastError() = 0;
};

using TaggedTransferFactory = std::function<std::unique_ptr<CTaggedTransferComponent>()>;

// A new, not yet started component: the factory installed last, else the
// program's own process-backed one.
std::unique_ptr<CTaggedTransferComponent> CreateTaggedTransferComponent();
// Installs the factory CreateTaggedTransferComponent uses; an empty one
// restores the process-backed component.
void SetTaggedTransferFactory(TaggedTransferFactory factory);

#include "interchange/ui/tagged_transfer_component.h"

namespace {

TaggedTransferFactory& InstalledFactory() {
    static TaggedTransferFactory factory;
    return factory;
}

// Until the process-backed component is installed, a transfer reports that
// the component cannot be started.
class CMissingTaggedTransfer : public CTaggedTransferComponent {
public:
    BOOL Initialize() override { Fail(); }
    BOOL SetTargetDatabase(const CString&) override { Fail(); }
    BOOL SetImportFormat(const CString&) override { Fail(); }
    BOOL SetImportFile(const CString&) override { Fail(); }
    BOOL BeginImport() override { Fail(); }
    BOOL ProcessFile() override { Fail(); }
    void EndImport() override { Fail(); }
    long GetProgressMax() override { Fail(); }
    long GetProgressValue() override { Fail(); }
    long GetImportedCount() override { Fail(); }
    long GetDiscardedCount() override { Fail(); }
    CString LastError() override { return {}; }

private:
    [[noreturn]] static void Fail() {
        throw CTaggedTransferError("The tagged-file transfer component could not be started.");
    }
};

}  // namespace

std::unique_ptr<CTaggedTransferComponent> CreateTaggedTransferComponent() {
    if (InstalledFactory()) return InstalledFactory()();
    return std::make_unique<CMissingTaggedTransfer>();
}

void SetTaggedTransferFactory(TaggedTransferFactory factory) { InstalledFactory() = std::move(factory); }

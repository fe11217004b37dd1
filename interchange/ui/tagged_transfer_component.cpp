/*
 * Keeps the replaceable factory in a function-local static, built on first use, and consults it
 * anew on each create call, so a change affects only components made later.
 */
#include "interchange/ui/tagged_transfer_component.h"

#include "interchange/ui/qt_tagged_transfer.h"

namespace {

TaggedTransferFactory& InstalledFactory() {
    static TaggedTransferFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<CTaggedTransferComponent> CreateTaggedTransferComponent() {
    if (InstalledFactory()) return InstalledFactory()();
    return std::make_unique<CQtTaggedTransfer>();
}

void SetTaggedTransferFactory(TaggedTransferFactory factory) { InstalledFactory() = std::move(factory); }

/*
 * Connects the record list to the bibliography preview and print windows. MakeListPreviewContext
 * packs the list's document and record sets into callbacks, and the installed hook either prints
 * through that context or moves it into a preview window. The callbacks share ownership of one
 * document holder, which keeps the document usable while the window exists.
 */
#include <memory>

#include "bibliography/ui/bibliography_preview.h"
#include "framework/document_ptr.h"
#include "records/configure_bibliography.h"
#include "records/db_document.h"
#include "records/list_bibliography.h"
#include "records/record_list_view.h"
#include "storage/db/db_database.h"

namespace {

// The database document and its job's view of it, kept together for as long
// as a preview holds them.
struct CListPreviewDocument {
    // held is the first member, so it is set up before source and released after it; source never
    // outlives the hold on the document.
    explicit CListPreviewDocument(DBDocument& doc) : held(&doc), document(doc), source(doc) {}
    CDocumentPtr held;
    DBDocument& document;
    DBDocumentBibliography source;
};

}  // namespace

CBibliographyPreviewContext MakeListPreviewContext(DBRecordListView& view) {
    CBibliographyPreviewContext context;
    DBDocument* doc = view.GetDBDocument();
    if (doc == nullptr)
        return context;
    auto shared = std::make_shared<CListPreviewDocument>(*doc);
    // This is a bare pointer into the shared holder. It stays valid only while one of the
    // callbacks that captured shared is alive, so the context must be kept together with its
    // callbacks.
    context.document = &shared->source;
    const DBRecordSet listed = view.GetGrid().GetListedSet();
    const DBRecordSet selected = view.GetGrid().GetHighlightedSet();
    // The listed and highlighted sets are copies taken now, so later changes in the list do not
    // reach the preview. Marked records and groups are read from the database at each call.
    context.listed = [shared, listed] { return listed; };
    context.selected = [selected] { return selected; };
    context.marked = [shared] { return shared->document.GetDatabase().GetMarkedRecords(); };
    context.groups = [shared] {
        std::vector<std::pair<CString, DBRecordSet>> groups;
        DBDatabase& db = shared->document.GetDatabase();
        for (int i = 0; i < db.GetGroupCount(); ++i)
            groups.emplace_back(db.GetGroup(i)->GetName().GetText(), *db.GetGroup(i));
        return groups;
    };
    context.configure = [shared](CBibliographySettings& fresh) {
        // fresh is filled only after the configure prompt reports success; a cancelled prompt
        // returns false without reading the settings.
        return RunConfigureBibliography(shared->document) && shared->document.GetBibliographySettings(fresh);
    };
    context.storeSettings = [shared](const CBibliographySettings& settings) {
        CBibliographySettings stored = settings;
        shared->document.SetBibliographySettings(stored);
    };
    return context;
}

void InstallBibliographyWindows() {
    SetBibliographyWindowsHook([](DBRecordListView& view, BibliographyWindow window, const DBRecordSet& records,
                                  const CBibliographySettings& settings) {
        CBibliographyPreviewContext context = MakeListPreviewContext(view);
        if (context.document == nullptr)
            return;
        if (window == BibliographyWindow::kPrint) {
            PrintBibliographyWithDialog(nullptr, *context.document, records, settings);
            return;
        }
        std::unique_ptr<CBibliographyPreviewWindow> preview =
            CBibliographyPreviewWindow::Create(std::move(context), records, settings);
        if (preview == nullptr)
            return;
        // Qt deletes the window on close, so the unique_ptr has to let go before the hook returns
        // or the preview would vanish at once.
        preview->setAttribute(Qt::WA_DeleteOnClose, true);
        preview->show();
        preview.release();  // deletes itself when closed
    });
}

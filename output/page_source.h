#pragma once
// The pages of a document being composed, as the preview and the print loop
// see them. Pages are composed lazily: a page is final once a later page is
// stored or the document is complete, and MakePageFinal composes only as far
// as that. The count of pages is known only when the document is complete.
//
// A print loop: for n = 1, 2, ...: MakePageFinal(n); stop when IsComplete()
// and n > PageCount(); DrawPage(n, canvas); start a new sheet. A preview
// shows page n after MakePageFinal(n) returns true, enables Next while page
// n + 1 may exist (MakePageFinal(n + 1)), Previous while n > 1.
//
// Errors (a page that cannot be stored or read, a full disk) reach the
// caller as the file's exceptions, from MakePageFinal or DrawPage; the
// caller reports them and stops.

#include "output/page_canvas.h"
#include "output/page_rect.h"

// What feeds a page source with more of its document (the bibliography job
// one entry at a time; a script at once).
class IPageFeed {
public:
    virtual ~IPageFeed() = default;
    // Writes the next piece of the document into the writer; returns false
    // when nothing was left (the feed has then ended the document).
    virtual bool Next() = 0;
};

class IPageSource {
public:
    virtual ~IPageSource() = default;
    // Pages stored so far (the last may not be final yet).
    virtual int PageCount() const = 0;
    // The document has ended: PageCount is final.
    virtual BOOL IsComplete() const = 0;
    // Composes until page (from 1) is final or the document is complete;
    // true when that page exists.
    virtual bool MakePageFinal(int page) = 0;
    // Draws page (from 1, at most PageCount) with its page number on canvas,
    // in page coordinates (twips from the printable area's corner).
    virtual void DrawPage(int page, IPageCanvas& canvas) = 0;
    // The whole paper in page coordinates, for a preview to draw the sheet.
    virtual RECT PaperRect() const = 0;
};

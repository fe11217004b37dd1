#pragma once
// DBRecordPreview: what the record preview pane does, without its window.
// The pane shows the current record of the list it follows, formatted as one
// reference-list entry by the output style of the database's preview
// settings (object 2003).
//
// Watching (OnIdle, at every idle pass of the program): a hidden pane does
// nothing; otherwise, when the followed list's current record (-1: no list
// or no current row) differs from the shown record, that record becomes the
// shown one and the delay timer is (re)started with kDelayMs. When the timer
// fires (OnTimer) a visible pane formats. So holding a key that moves
// through the list formats nothing until kDelayMs after the last move.
//
// Formatting (Format):
//   - shown record -1: the pane is emptied.
//   - under the wait cursor (ended on every path, also when formatting
//     throws): the preview settings are read without ever asking for a
//     style; the style's own reference-list layout replaces the settings'
//     one, with the title emptied and numbering starting at 0 (no title ever
//     shows in the pane); the face and size are the record list's font
//     ("Record List Options"); a job over a set holding only the shown
//     record writes the entry into a writer the target makes.
//   - any failure (no settings, the style does not open, the job does not
//     open, an exception) empties the pane: it never keeps the previous
//     record's entry beside a new current record.
//
// Hints 0x8000, 0x8008 and 0x800A format again at once (OnUpdateHint); a
// changed output style formats again when it is the preview's style
// (OnStyleChanged, paths compared without regard to case).

#include <functional>
#include <memory>

#include "platform/core/types.h"

class CBibliographySettings;
class COutputWriter;
class IBibliographyDocument;

// The pane's delay: a restartable single-shot timer.
class IPreviewTimer {
public:
    virtual ~IPreviewTimer() = default;
    // Starts (or restarts) the timer to fire once after ms.
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

// Where the entry goes.
class IRecordPreviewTarget {
public:
    virtual ~IRecordPreviewTarget() = default;
    // Deletes the whole text.
    virtual void ClearPreview() = 0;
    // A writer into the pane for one formatting run.
    virtual std::unique_ptr<COutputWriter> MakePreviewWriter() = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

class DBRecordPreview {
public:
    static constexpr int kDelayMs = 350;

    // The followed list's current record (-1 when it has none).
    using CurrentRecordSource = std::function<LONG()>;
    // Reads the preview settings (holding their class defaults on entry);
    // FALSE when there are none.
    using SettingsSource = std::function<BOOL(CBibliographySettings&)>;

    DBRecordPreview(IPreviewTimer& timer, IRecordPreviewTarget& target);

    // The database the records and the settings come from (nullptr: none;
    // the pane then stays empty).
    void SetDocument(IBibliographyDocument* document, SettingsSource settings);
    // The list followed (an empty source: none).
    void Follow(CurrentRecordSource current);

    LONG GetFollowedRecord() const;
    LONG GetShownRecord() const { return m_shown; }
    // True when painting must first empty the pane (the list moved on and
    // the entry shown belongs to another record).
    bool IsStale() const { return GetFollowedRecord() != m_shown; }

    void OnIdle(bool visible);
    void OnTimer(bool visible);
    // Formats the shown record; TRUE when an entry was written.
    BOOL Format();
    // Hints 0x8000, 0x8008, 0x800A format again.
    void OnUpdateHint(long hint);
    // An output style at path was changed.
    void OnStyleChanged(const CString& path);

    // The path of the style the last successful format used.
    const CString& GetStylePath() const { return m_stylePath; }

private:
    BOOL FormatShown();

    IPreviewTimer& m_timer;
    IRecordPreviewTarget& m_target;
    IBibliographyDocument* m_pDocument = nullptr;
    SettingsSource m_settings;
    CurrentRecordSource m_current;
    LONG m_shown = -1;
    CString m_stylePath;
};

#include "resources/accelerators.h"

#include "resources/commands.h"

namespace resources {
namespace {

constexpr unsigned C = kAccelControl;
constexpr unsigned S = kAccelShift;
constexpr unsigned A = kAccelAlt;

constexpr Accelerator kMainAccelerators[] = {
    {C, VK_OEM_PLUS, cmd::ID_TEXT_SUBSCRIPT},
    {C | S, VK_OEM_PLUS, cmd::ID_TEXT_SUPERSCRIPT},
    {C, 'A', cmd::ID_EDIT_SELECT_ALL},
    {C, 'B', cmd::ID_TEXT_BOLD},
    {C, 'C', cmd::ID_EDIT_COPY},
    {C, VK_INSERT, cmd::ID_EDIT_COPY},
    {C, 'I', cmd::ID_TEXT_ITALIC},
    {C, 'N', cmd::ID_FILE_NEW},
    {C, 'O', cmd::ID_FILE_OPEN},
    {C, 'P', cmd::ID_FILE_PRINT},
    {C, 'S', cmd::ID_FILE_SAVE},
    {C, 'U', cmd::ID_TEXT_UNDERLINE},
    {C, 'V', cmd::ID_EDIT_PASTE},
    {S, VK_INSERT, cmd::ID_EDIT_PASTE},
    {C, 'X', cmd::ID_EDIT_CUT},
    {S, VK_DELETE, cmd::ID_EDIT_CUT},
    {C, 'Z', cmd::ID_EDIT_UNDO},
    {A, VK_BACK, cmd::ID_EDIT_UNDO},
    {0, VK_F1, cmd::ID_HELP},
    {S, VK_F1, cmd::ID_CONTEXT_HELP},
    {0, VK_F6, cmd::ID_NEXT_PANE},
    {S, VK_F6, cmd::ID_PREV_PANE},
    {0, VK_F7, cmd::ID_INSERT_SYMBOL},
};

// The database window's own keys, as its commands' menu texts show them;
// the main window's table stays in force beside it (Ctrl+A, Ctrl+C, ...).
// Enter and Delete reach the list through the grid itself.
constexpr Accelerator kDatabaseAccelerators[] = {
    {C, 'D', cmd::ID_RECORD_DELETE},
    {C, 'F', cmd::ID_DB_SEARCH},
    {C, 'K', cmd::ID_RECORD_UNMARK},
    {C | S, 'K', cmd::ID_DB_CLEAR_MARKED},
    {C, 'L', cmd::ID_RECORD_OPEN_URL},
    {C, 'M', cmd::ID_RECORD_MARK},
    {C, 'R', cmd::ID_RECORD_FIND},
    {C, 'T', cmd::ID_VIEW_PREVIEW_PANE},
    {0, VK_F9, cmd::ID_DB_NEW_RECORD},
    {C, VK_DELETE, cmd::ID_GROUP_REMOVE_RECORDS},
    {0, VK_F2, cmd::ID_GROUP_RENAME},
    {C | S, VK_DELETE, cmd::ID_GROUP_DELETE},
};

// The record editor's keys; the main window's table stays in force beside
// it (the clipboard, formatting and F7 Insert Symbol).
constexpr Accelerator kRecordEditorAccelerators[] = {
    {C, VK_OEM_COMMA, cmd::ID_RECORD_PREVIOUS},
    {C | S, VK_OEM_COMMA, cmd::ID_RECORD_FIRST},
    {C, VK_OEM_PERIOD, cmd::ID_RECORD_NEXT},
    {C | S, VK_OEM_PERIOD, cmd::ID_RECORD_LAST},
    {A, VK_OEM_COMMA, cmd::ID_RECORD_PREVIOUS_MARKED},
    {A | S, VK_OEM_COMMA, cmd::ID_RECORD_FIRST_MARKED},
    {A, VK_OEM_PERIOD, cmd::ID_RECORD_NEXT_MARKED},
    {A | S, VK_OEM_PERIOD, cmd::ID_RECORD_LAST_MARKED},
    {0, VK_F3, cmd::ID_RECORD_PREVIOUS},
    {S, VK_F3, cmd::ID_RECORD_FIRST},
    {0, VK_F4, cmd::ID_RECORD_NEXT},
    {S, VK_F4, cmd::ID_RECORD_LAST},
    {0, VK_F5, cmd::ID_EDIT_INSERT_PREVIOUS_FIELD},
    {S, VK_F5, cmd::ID_EDIT_INSERT_PREVIOUS_RECORD},
    {0, VK_F8, cmd::ID_EDIT_INSERT_TERM},
    {0, VK_F9, cmd::ID_DB_NEW_RECORD},
    {0, VK_F10, cmd::ID_RECORD_SAVE},
    {C, 'D', cmd::ID_RECORD_DELETE},
    {C, 'R', cmd::ID_RECORD_FIND},
    {C, 'L', cmd::ID_RECORD_OPEN_URL},
    {C | S, 'L', cmd::ID_RECORD_OPEN_URL},
    {C, 'F', cmd::ID_DB_SEARCH},
    {C, 'M', cmd::ID_RECORD_MARK},
    {C, 'K', cmd::ID_RECORD_UNMARK},
    {C | S, 'K', cmd::ID_DB_CLEAR_MARKED},
};

// The keys of the term and journal list windows (both tables alike); the
// main window's table stays in force beside it (Ctrl+A Select All). Enter
// (Edit) and Delete (Delete) reach the list through its grid, as in the
// database window.
constexpr Accelerator kListAccelerators[] = {
    {C, 'D', cmd::ID_LIST_DELETE},
    {0, VK_F9, cmd::ID_LIST_ADD},
};

// The output style editor's keys, beside table 1 (Ctrl+Z, X, C, V, A and F7
// come from there; Del is the template control's own).
constexpr Accelerator kOutputStyleAccelerators[] = {
    {0, VK_F5, cmd::ID_STYLE_INSERT_FIELD},
};

}  // namespace

std::span<const Accelerator> FindAccelerators(unsigned id) {
    if (id == cmd::IDR_MAINFRAME) return kMainAccelerators;
    if (id == cmd::IDR_DATABASE) return kDatabaseAccelerators;
    if (id == cmd::IDR_RECORD_EDITOR) return kRecordEditorAccelerators;
    if (id == cmd::IDR_TERM_LIST || id == cmd::IDR_JOURNAL_LIST) return kListAccelerators;
    if (id == cmd::IDR_OUTPUT_STYLE) return kOutputStyleAccelerators;
    return {};
}

}  // namespace resources

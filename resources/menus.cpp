/*
 * Holds the program's menus and command prompts as compile-time tables and finds them by numeric
 * id. A menu is one flat, ordered list in which Popup and EndPopup items bracket a submenu, so
 * nesting exists only in the sequence of items. FindMenu turns a menu id into a view of such a
 * list. For a command, FindCommandPrompt searches the sorted prompt table, and PromptStatusText
 * and PromptToolTip then cut the text it yields at the newline. The tables are never modified, and
 * static assertions guard the prompt order and the popup nesting.
 */
#include "resources/menus.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "resources/commands.h"

namespace resources {
namespace {

using K = MenuItemKind;

// The main window's menu bar. Each top-level Popup runs to its matching EndPopup; in View, the
// Toolbars popup takes the depth from 1 to 2, and two EndPopup items bring it back to 0.
// RecentFiles, DocumentMenus and WindowList are kinds of their own, not commands, so code that
// walks the list must handle them apart. DocumentMenus stands at depth 0, between View and Tools,
// while the other two sit inside a popup. An ampersand marks the mnemonic letter, and the shortcut
// after a tab is label text: nothing in the table binds the key.
constexpr MenuItem kMainMenu[] = {
    {K::Popup, 0, "&File"},
    {K::Command, cmd::ID_FILE_NEW, "&New\tCtrl+N"},
    {K::Command, cmd::ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {K::Command, cmd::ID_FILE_CLOSE, "&Close"},
    {K::Command, cmd::ID_FILE_SAVE, "&Save\tCtrl+S"},
    {K::Command, cmd::ID_FILE_SAVE_AS, "Save &As..."},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_FILE_DELETE, "&Delete..."},
    {K::Command, cmd::ID_FILE_RENAME, "Rena&me..."},
    {K::Command, cmd::ID_FILE_PROPERTIES, "Propert&ies..."},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {K::Command, cmd::ID_FILE_PRINT_LIST, "&Print...\tCtrl+P"},
    {K::Command, cmd::ID_SUBJECT_BIBLIOGRAPHY_PREVIEW, "Print S&ubject Bibliography"},
    {K::Separator, 0, ""},
    {K::RecentFiles, cmd::ID_FILE_MRU_FILE1, "Recent File"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_APP_EXIT, "E&xit"},
    {K::EndPopup, 0, ""},

    {K::Popup, 0, "&Edit"},
    {K::Command, cmd::ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {K::Command, cmd::ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {K::Command, cmd::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {K::Command, cmd::ID_EDIT_CLEAR, "Cle&ar\tDel"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_SELECT_ALL, "Select A&ll\tCtrl+A"},
    {K::EndPopup, 0, ""},

    {K::Popup, 0, "&View"},
    {K::Popup, 0, "&Toolbars"},
    {K::Command, cmd::ID_VIEW_TOOLBAR_STANDARD, "&Standard"},
    {K::Command, cmd::ID_VIEW_TOOLBAR_TEXT, "&Text"},
    {K::Command, cmd::ID_VIEW_TOOLBAR_BIBLIOGRAPHY, "&Bibliography"},
    {K::Command, cmd::ID_VIEW_TOOLBAR_COPY_SPECIAL, "&Copy Special"},
    {K::EndPopup, 0, ""},
    {K::Command, cmd::ID_VIEW_STATUS_BAR, "&Status Bar"},
    {K::EndPopup, 0, ""},

    {K::DocumentMenus, 0, ""},

    {K::Popup, 0, "&Tools"},
    {K::Command, cmd::ID_CONVERT_FILE, "&Convert File..."},
    {K::Command, cmd::ID_REBUILD_DATABASE, "&Rebuild Database..."},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_OPTIONS, "&Options..."},
    {K::EndPopup, 0, ""},

    {K::Popup, 0, "&Window"},
    {K::Command, cmd::ID_WINDOW_NEW, "&New Window"},
    {K::Command, cmd::ID_WINDOW_CASCADE, "&Cascade"},
    {K::Command, cmd::ID_WINDOW_TILE_HORZ, "&Tile"},
    {K::Command, cmd::ID_WINDOW_ARRANGE, "&Arrange Icons"},
    {K::WindowList, cmd::AFX_IDM_FIRST_MDICHILD, ""},
    {K::EndPopup, 0, ""},

    {K::Popup, 0, "&Help"},
    {K::Command, cmd::ID_HELP_FINDER, "&Contents and Index\tF1"},
    {K::Command, cmd::ID_CONTEXT_HELP, "What's &This?\tShift+F1"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_TECHNICAL_SUPPORT, "Technical &Support"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_APP_ABOUT, "&About Bibrex"},
    {K::EndPopup, 0, ""},
};

// Item lists joined into one (a submenu shared by several menus).
template <std::size_t... N>
constexpr auto Join(const std::array<MenuItem, N>&... parts) {
    // The fold adds up the part sizes, so the result has exactly as many items as its parts
    // together. It has no value for an empty pack, so Join needs at least one part. The braces
    // give each element a value before the copies overwrite it, which requires a MenuItem that can
    // be default-constructed and assigned.
    std::array<MenuItem, (N + ...)> out{};
    // Index in out where the next part begins. The comma fold below runs strictly left to right,
    // and each step copies a part before it advances the index, so the parts keep their argument
    // order and do not overlap. For kDatabaseMenu the index goes 0, 23, 36, 58.
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    // The index has now reached the size of out, so no default element is left between or after
    // the parts. The result is returned by value and initialises a constexpr table, so the copying
    // is done at compile time.
    return out;
}

// The Sort submenu of the database menu and the record list's context menu.
constexpr std::array<MenuItem, 13> kSortPopup{{
    {K::Popup, 0, "S&ort"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 0, "&Record Number"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 1, "&Author/Title/Date"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 2, "A&uthor/Date/Title"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 3, "Aut&hor-Title/Title/Date"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 4, "&Title/Date"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 5, "&Date/Author/Title"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 6, "Call &Number/Author/Title"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 7, "Custo&m"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_RECORD_SORT_ASCENDING, "A&scending"},
    {K::Command, cmd::ID_RECORD_SORT_DESCENDING, "D&escending"},
    {K::EndPopup, 0, ""},
}};

// Two top-level popups, Database and Groups, built from 23 + 13 + 22 = 58 items. The first part
// opens Database and leaves it open, kSortPopup nests inside it, and the third part closes it just
// before Groups starts. The outer parts are therefore not balanced by themselves and must stay in
// this order. The sizes are written by hand: an item too many does not compile, but a size that is
// too large compiles and leaves default items at the end of that part, so change the number
// together with the list.
constexpr auto kDatabaseMenu = Join(
    std::array<MenuItem, 23>{{
        {K::Popup, 0, "&Database"},
        {K::Command, cmd::ID_DB_NEW_RECORD, "&New Record\tF9"},
        {K::Command, cmd::ID_RECORD_EDIT, "&Edit Record\tEnter"},
        {K::Command, cmd::ID_RECORD_DELETE, "&Delete Record\tCtrl+D"},
        {K::Command, cmd::ID_RECORD_OPEN_URL, "Open File/&URL\tCtrl+L"},
        {K::Command, cmd::ID_RECORD_FIND, "&Find...\tCtrl+R"},
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_RECORD_MARK, "&Mark Highlighted Records\tCtrl+M"},
        {K::Command, cmd::ID_RECORD_UNMARK, "&Unmark Highlighted Records\tCtrl+K"},
        {K::Command, cmd::ID_DB_CLEAR_MARKED, "&Clear Marked Set\tCtrl+Shift+K"},
        {K::Command, cmd::ID_DB_EXCHANGE_MARKED, "&Exchange Marked Set"},
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_DB_COPY_MARKED, "&Copy Marked Records..."},
        {K::Command, cmd::ID_DB_DELETE_MARKED, "Delete Mar&ked Records"},
        {K::Command, cmd::ID_DB_EXPORT_MARKED, "&Export Marked Records..."},
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_DB_SEARCH, "&Search...\tCtrl+F"},
        {K::Command, cmd::ID_DB_SEARCH_DUPLICATES, "Search &Duplicates..."},
        {K::Command, cmd::ID_DB_CONFIGURE_DUPLICATES, "Configure Duplicates..."},
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_DB_CONFIGURE_SORTS, "&Configure Sorts..."},
        {K::Command, cmd::ID_DB_CONFIGURE_BIBLIOGRAPHY, "Configure &Bibliography..."},
        {K::Command, cmd::ID_DB_CONFIGURE_COPY_SPECIAL, "&Configure Copy Special"},
    }},
    kSortPopup,
    std::array<MenuItem, 22>{{
        {K::Command, cmd::ID_CONFIGURE_RECORD_LIST, "&Configure Record List..."},
        {K::Separator, 0, ""},
        {K::Popup, 0, "Edit &Marked Records"},
        {K::Command, cmd::ID_DB_GLOBAL_EDIT, "Global &Edit..."},
        {K::Command, cmd::ID_DB_GLOBAL_REPLACE, "Global &Find/Replace..."},
        {K::Command, cmd::ID_DB_GLOBAL_CHANGE_WORKFORM, "Global Change &Workform..."},
        {K::Command, cmd::ID_DB_GLOBAL_MOVE_FIELD, "Global Mo&ve Field..."},
        {K::EndPopup, 0, ""},
        {K::Command, cmd::ID_DB_RENUMBER, "&Renumber Database..."},
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_DB_IMPORT_TEXT_FILE, "Import Text &File..."},
        {K::Command, cmd::ID_DB_IMPORT_WEB_PAGE, "Import &Web Page..."},
        {K::EndPopup, 0, ""},
        {K::Popup, 0, "&Groups"},
        {K::Command, cmd::ID_DB_NEW_GROUP, "&New..."},
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_DB_GROUP_FIRST, "<This database does not contain any groups>"},
        // The group view's commands (a group window, the main window in
        // Groups mode); disabled in other windows.
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_GROUP_REMOVE_RECORDS, "&Remove Record(s)\tCtrl+Del"},
        {K::Command, cmd::ID_GROUP_RENAME, "Rena&me...\tF2"},
        {K::Command, cmd::ID_GROUP_DELETE, "&Delete\tCtrl+Shift+Del"},
        {K::EndPopup, 0, ""},
    }});

// The record list's context menu, 11 + 13 + 8 = 32 items. Unlike the database menu it has no
// enclosing popup: its commands stand at depth 0, and just Sort and Add to Group open a submenu.
// Because kSortPopup is shared, an edit to it changes this menu and the database menu together.
// The sizes of the two literal parts must follow their item counts here as well.
constexpr auto kRecordListMenu = Join(
    std::array<MenuItem, 11>{{
        {K::Command, cmd::ID_RECORD_EDIT, "&Edit Record\tEnter"},
        {K::Command, cmd::ID_RECORD_DELETE, "&Delete Record\tCtrl+D"},
        {K::Command, cmd::ID_RECORD_OPEN_URL, "Open File/&URL\tCtrl+L"},
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_RECORD_MARK, "&Mark Highlighted Records\tCtrl+M"},
        {K::Command, cmd::ID_RECORD_UNMARK, "&Unmark Highlighted Records\tCtrl+K"},
        {K::Command, cmd::ID_EDIT_SELECT_ALL, "Select A&ll\tCtrl+A"},
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_EDIT_COPY, "&Copy\tCtrl+C"},
        {K::Command, cmd::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
        {K::Separator, 0, ""},
    }},
    kSortPopup,
    std::array<MenuItem, 8>{{
        {K::Popup, 0, "Add to &Group"},
        {K::Command, cmd::ID_RECORD_GROUP_FIRST, "<Group List>"},
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_RECORD_NEW_GROUP, "New Group..."},
        {K::EndPopup, 0, ""},
        {K::Separator, 0, ""},
        {K::Command, cmd::ID_RECORD_FIND, "&Find...\tCtrl+R"},
        {K::Command, cmd::ID_CONFIGURE_RECORD_LIST, "&Configure Record List..."},
    }});

// A flat menu without popups, so its items stay at depth 0. Separators split it into groups of
// three, four and one commands. The labels carry no shortcut text.
constexpr MenuItem kQuickSearchMenu[] = {
    {K::Command, cmd::ID_QUICK_ALL_RECORDS, "&All Records"},
    {K::Command, cmd::ID_QUICK_MARKED_RECORDS, "&Marked Record"},
    {K::Command, cmd::ID_QUICK_GROUPS, "&Groups"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_QUICK_AUTHORS, "A&uthors"},
    {K::Command, cmd::ID_QUICK_JOURNALS, "&Journals"},
    {K::Command, cmd::ID_QUICK_TITLES, "&Titles"},
    {K::Command, cmd::ID_QUICK_KEYWORDS, "&Keywords"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_QUICK_WORKFORMS, "&Workforms"},
};

// The term list window's context menu.
constexpr MenuItem kTermListMenu[] = {
    {K::Command, cmd::ID_LIST_ADD, "&Add Item..."},
    {K::Command, cmd::ID_LIST_EDIT, "&Edit Item..."},
    {K::Command, cmd::ID_LIST_DELETE, "&Delete Item"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_LIST_IMPORT_TEXT_FILE, "&Import Text File..."},
    {K::Command, cmd::ID_LIST_EXPORT, "&Export List..."},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_FILE_PROPERTIES, "P&roperties..."},
};

// The record editor's context menu: the Edit and insert commands.
constexpr MenuItem kRecordEditMenu[] = {
    {K::Command, cmd::ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {K::Command, cmd::ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {K::Command, cmd::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {K::Command, cmd::ID_EDIT_CLEAR, "Cle&ar\tDel"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_SELECT_ALL, "Select A&ll\tCtrl+A"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_RECORD_FONT, "F&ont..."},
    {K::Command, cmd::ID_EDIT_INSERT_PREVIOUS_FIELD, "Insert Previous &Field\tF5"},
    {K::Command, cmd::ID_EDIT_INSERT_PREVIOUS_RECORD, "Insert Previous &Record\tShift-F5"},
    {K::Command, cmd::ID_INSERT_SYMBOL, "Insert Sym&bol...\tF7"},
    {K::Command, cmd::ID_EDIT_INSERT_TERM, "Insert T&erm...\tF8"},
};

// The search window's operators menu (32, one popup): an item's position is
// its id - 33034 (separators at 6, 11 and 16); the text after the tab
// describes it.
constexpr MenuItem kSearchOperatorsMenu[] = {
    {K::Popup, 0, "Operators"},
    {K::Command, 33034, "=\tEqual; this text appears anywhere in the field"},
    {K::Command, 33035, "<>\tNot Equal; field does NOT contain this text"},
    {K::Command, 33036, "<\tLess Than"},
    {K::Command, 33037, "<=\tLess Than or Equal"},
    {K::Command, 33038, ">\tGreater Than"},
    {K::Command, 33039, ">=\tGreater Than or Equal"},
    {K::Separator, 0, ""},
    {K::Command, 33041, "AND\tBoth expressions match"},
    {K::Command, 33042, "OR\tEither expression matches"},
    {K::Command, 33043, "NOT\tExpression does NOT match"},
    {K::Command, 33044, "AND NOT\tFirst expression matches, second expression does not"},
    {K::Separator, 0, ""},
    {K::Command, 33046, "BEGINS WITH\tField, Author, or Keyword begins with this text"},
    {K::Command, 33047, "ENDS WITH\tField, Author, or Keyword ends with this text"},
    {K::Command, 33048, "EXACTLY\tEntire Field, Author, or Keyword matches this text"},
    {K::Command, 33049, "CONTAINS\tField contains this text, possibly as part of another word or phrase"},
    {K::Separator, 0, ""},
    {K::Command, 33051, "= EMPTY\tField is empty"},
    {K::Command, 33052, "= NOT EMPTY\tField contains any text"},
    {K::EndPopup, 0, ""},
};

// The search form's context menu (3184).
constexpr MenuItem kSearchFormMenu[] = {
    {K::Command, cmd::ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {K::Command, cmd::ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {K::Command, cmd::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {K::Command, cmd::ID_EDIT_CLEAR, "Cle&ar\tDel"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_SELECT_ALL, "Select A&ll\tCtrl+A"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_RECORD_FONT, "F&ont..."},
    {K::Command, cmd::ID_EDIT_INSERT_PREVIOUS_FIELD, "Insert &Field...\tF5"},
    {K::Command, cmd::ID_INSERT_SYMBOL, "Insert Sym&bol...\tF7"},
    {K::Command, cmd::ID_EDIT_INSERT_TERM, "Insert T&erm...\tF8"},
};

// The workform view's context menu (3185).
constexpr MenuItem kWorkformMenu[] = {
    {K::Command, cmd::ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {K::Command, cmd::ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {K::Command, cmd::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {K::Command, cmd::ID_EDIT_CLEAR, "Cle&ar\tDel"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_SELECT_ALL, "&Select All\tCtrl+A"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_FILE_PROPERTIES, "P&roperties..."},
};

// The output style editor's toolbar menus (34): "Insert Special" and
// "Configure Fields".
constexpr MenuItem kStyleFieldsMenu[] = {
    {K::Popup, 0, "Insert Special"},
    {K::Command, cmd::ID_STYLE_BEGIN_GROUP, "\xAB\tBegin Group"},
    {K::Command, cmd::ID_STYLE_END_GROUP, "\xBB\tEnd Group"},
    {K::Command, cmd::ID_STYLE_FIELD_SEPARATOR, "|\tField Separator"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_STYLE_TAB, "->\tTab"},
    {K::Command, cmd::ID_STYLE_LINE_BREAK, "\xAC\tLine Break"},
    {K::Command, cmd::ID_STYLE_PARAGRAPH_BREAK, "\xB6\tParagraph Break"},
    {K::Command, cmd::ID_STYLE_PAGE_BREAK, "...\tPage Break"},
    {K::EndPopup, 0, ""},
    {K::Popup, 0, "Configure Fields"},
    {K::Command, cmd::ID_STYLE_AUTHORS_01, "Authors (01)..."},
    {K::Command, cmd::ID_STYLE_AUTHORS_07, "Authors (07)..."},
    {K::Command, cmd::ID_STYLE_AUTHORS_16, "Authors (16)..."},
    {K::Command, cmd::ID_STYLE_AUTHORS_30, "Authors (30)..."},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_STYLE_TITLES_04, "Titles (04)..."},
    {K::Command, cmd::ID_STYLE_TITLES_09, "Titles (09)..."},
    {K::Command, cmd::ID_STYLE_TITLES_11, "Titles (11)..."},
    {K::Command, cmd::ID_STYLE_TITLES_32, "Titles (32)..."},
    {K::Command, cmd::ID_STYLE_JOURNALS_10, "Journals (10)..."},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_STYLE_DATES_12, "Dates (12)..."},
    {K::Command, cmd::ID_STYLE_DATES_20, "Dates (20)..."},
    {K::Command, cmd::ID_STYLE_DATES_21, "Dates (21)..."},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_STYLE_PAGES_25, "Page Numbers (25)..."},
    {K::Command, cmd::ID_STYLE_KEYWORDS_45, "Keywords (45)..."},
    {K::EndPopup, 0, ""},
};

// The output style editor's context menu (3188).
// What the import window adds to the main window's menus.
constexpr MenuItem kImportFileMenu[] = {
    {K::Popup, 0, "Im&port"},
    {K::Command, cmd::ID_IMPORT_TRANSFER, "Tra&nsfer"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_TEXT_SHOW_INVISIBLES, "Show &Invisibles"},
    {K::EndPopup, 0, ""},
};

// The output style editor's context menu, also flat. Its F5 label belongs to
// ID_STYLE_INSERT_FIELD, whereas the record editor and the search form show F5 beside
// ID_EDIT_INSERT_PREVIOUS_FIELD. A shortcut in a label therefore does not identify one command
// across menus; the id does.
constexpr MenuItem kStyleContextMenu[] = {
    {K::Command, cmd::ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {K::Command, cmd::ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {K::Command, cmd::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {K::Command, cmd::ID_EDIT_CLEAR, "Cle&ar\tDel"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_SELECT_ALL, "Select A&ll\tCtrl+A"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_STYLE_FONT, "F&ont..."},
    {K::Command, cmd::ID_STYLE_INSERT_FIELD, "Insert &Field...\tF5"},
    {K::Command, cmd::ID_INSERT_SYMBOL, "Insert Sym&bol...\tF7"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_FILE_PROPERTIES, "P&roperties..."},
};

// The duplicates window's context menu (3189).
constexpr MenuItem kDuplicatesMenu[] = {
    {K::Command, cmd::ID_VIEW_PREVIEW_PANE, "&Preview Pane"},
    {K::Separator, 0, ""},
    {K::Command, 33265, "&Mark by Date"},
    {K::Command, 33143, "Mar&k by Size"},
    {K::Command, cmd::ID_DB_CONFIGURE_DUPLICATES, "&Configure Duplicates..."},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_DB_COPY_MARKED, "&Copy Marked Records..."},
    {K::Command, cmd::ID_DB_DELETE_MARKED, "Delete Mar&ked Records"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {K::Command, cmd::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_RECORD_MARK, "&Mark Highlighted Records\tCtrl+M"},
    {K::Command, cmd::ID_RECORD_UNMARK, "&Unmark Highlighted Records\tCtrl+K"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_CONFIGURE_RECORD_LIST, "&Configure Record List..."},
};

// One row of the prompt table, which ties a command id to its help text. A command that appears in
// several menus, such as ID_EDIT_COPY, has a single row, so a change to its text applies wherever
// that id is looked up.
struct Prompt {
    // The search key. It is unsigned like the argument of FindCommandPrompt, so the comparison in
    // the search mixes no signed and unsigned values.
    unsigned id;
    // Status bar text, then a newline, then the tool tip. The newline and tool tip may be absent,
    // as in the rows for recent files, which hold just "Opens this document". The view refers to a
    // string literal, so it stays valid for the whole run of the program.
    std::string_view text;
};

// Sorted by id (checked below).
constexpr Prompt kPrompts[] = {
    {cmd::ID_TEXT_FONT, "Changes the font of the selection\nFont"},
    {cmd::ID_BIBLIOGRAPHY_PRINT, "Prints a bibliography of the records\nPrint Bibliography"},
    {cmd::ID_BIBLIOGRAPHY_SAVE, "Saves a bibliography of the records in a file\nSave Bibliography"},
    {cmd::ID_COPY_INTEXT_CITATION, "Copies in-text citations of the records to the clipboard\nCopy In-text Citation"},
    {cmd::ID_CONFIGURE_COPY_SPECIAL, "Sets up how Copy Formatted Records formats records\nConfigure Copy Special"},
    {cmd::ID_COPY_FORMATTED_RECORDS, "Copies the records formatted by the output style\nCopy Formatted Records"},
    {cmd::ID_REBUILD_DATABASE, "Repairs a damaged database and rebuilds its indexes\nRebuild Database"},
    {cmd::ID_LIST_FONT, "Changes the font of the window\nFont"},
    {32789, "Insert a saved search expression\nInsert Search Expression"},
    {32791, "Insert a search operator\nInsert Operator"},
    {cmd::ID_FILE_DELETE, "Deletes a file\nDelete File"},
    {cmd::ID_FILE_PROPERTIES, "Shows the properties of the active file\nProperties"},
    {cmd::ID_FILE_RENAME, "Renames the active file\nRename"},
    {cmd::ID_TECHNICAL_SUPPORT, "Tells how to reach technical support\nTechnical Support"},
    {cmd::ID_IMPORT_TEXT_FILE, "Imports records from a text file\nImport Text File"},
    {cmd::ID_LIST_EXPORT, "Writes the list's entries to a text file\nExport List"},
    {cmd::ID_LIST_IMPORT_TEXT_FILE, "Adds the lines of a text file to the list\nImport Text File"},
    {cmd::ID_LIST_ADD, "Adds an entry to the list\nAdd"},
    {cmd::ID_LIST_DELETE, "Deletes the highlighted entries\nDelete"},
    {cmd::ID_LIST_EDIT, "Edits the highlighted entry\nEdit"},
    {cmd::ID_DB_COPY_MARKED, "Copies the marked records into another database\nCopy Marked Records"},
    {cmd::ID_DB_DELETE_MARKED, "Deletes the marked records\nDelete Marked Records"},
    {cmd::ID_VIEW_PREVIEW_PANE, "Shows or hides the record preview pane\nPreview Pane"},
    {cmd::ID_DB_NEW_RECORD, "Adds a new record to the database\nNew Record"},
    {cmd::ID_DB_CLEAR_MARKED, "Unmarks every record\nClear Marked Set"},
    {cmd::ID_DB_EXCHANGE_MARKED, "Marks the unmarked records and unmarks the marked ones\nExchange Marked Set"},
    {cmd::ID_DB_SEARCH, "Searches the database\nSearch"},
    {cmd::ID_STYLE_AUTHORS_01, "Sets the format of the authors of field 1\nAuthors (01)"},
    {cmd::ID_STYLE_AUTHORS_16, "Sets the format of the authors of field 16\nAuthors (16)"},
    {cmd::ID_STYLE_AUTHORS_30, "Sets the format of the authors of field 30\nAuthors (30)"},
    {cmd::ID_STYLE_AUTHORS_07, "Sets the format of the authors of field 7\nAuthors (07)"},
    {cmd::ID_STYLE_DATES_12, "Sets the format of the date of field 12\nDates (12)"},
    {cmd::ID_STYLE_DATES_20, "Sets the format of the date of field 20\nDates (20)"},
    {cmd::ID_STYLE_DATES_21, "Sets the format of the date of field 21\nDates (21)"},
    {cmd::ID_STYLE_INSERT_FIELD, "Inserts a field code into the template\nInsert Field"},
    {cmd::ID_STYLE_BEGIN_GROUP, "Inserts the mark that begins a group\nBegin Group"},
    {cmd::ID_STYLE_END_GROUP, "Inserts the mark that ends a group\nEnd Group"},
    {cmd::ID_STYLE_KEYWORDS_45, "Sets the format of the keywords\nKeywords (45)"},
    {cmd::ID_STYLE_PAGES_25, "Sets the format of the page numbers\nPage Numbers (25)"},
    {cmd::ID_STYLE_TITLES_11, "Sets the format of the title of field 11\nTitles (11)"},
    {cmd::ID_STYLE_TITLES_32, "Sets the format of the title of field 32\nTitles (32)"},
    {cmd::ID_STYLE_TITLES_04, "Sets the format of the title of field 4\nTitles (04)"},
    {cmd::ID_TEXT_BOLD, "Makes the selection bold (toggle)\nBold"},
    {cmd::ID_TEXT_ITALIC, "Makes the selection italic (toggle)\nItalic"},
    {cmd::ID_TEXT_SUBSCRIPT, "Makes the selection subscript (toggle)\nSubscript"},
    {cmd::ID_TEXT_SUPERSCRIPT, "Makes the selection superscript (toggle)\nSuperscript"},
    {cmd::ID_TEXT_SHOW_INVISIBLES, "Shows or hides tabs, spaces and paragraph marks\nShow/Hide Invisibles"},
    {cmd::ID_TEXT_UNDERLINE, "Underlines the selection (toggle)\nUnderline"},
    {cmd::ID_CONVERT_FILE, "Converts a file of the previous version\nConvert File"},
    {cmd::ID_OPTIONS, "Changes the program's options\nOptions"},
    {cmd::ID_FILE_PRINT_LIST, "Prints the active document\nPrint"},
    {cmd::ID_IMPORT_TRANSFER, "Transfers the text into the target database\nTransfer"},
    {cmd::ID_TEXT_FONT_SIZE, "Changes the point size of the selection\nFont Size"},
    {cmd::ID_BIBLIOGRAPHY_PREVIEW, "Shows a bibliography of the records as it will print\nPreview Bibliography"},
    {cmd::ID_SUBJECT_BIBLIOGRAPHY_PREVIEW,
     "Shows a subject bibliography of the records as it will print\nPreview Subject Bibliography"},
    {cmd::ID_SUBJECT_BIBLIOGRAPHY_PRINT, "Print a subject bibliography\nPrint Subject Bibliography"},
    {cmd::ID_SUBJECT_BIBLIOGRAPHY_SAVE, "Save a subject bibliography to disk\nSave Subject Bibliography"},
    {cmd::ID_CONFIGURE_BIBLIOGRAPHY, "Change the settings used to generate a bibliography\nConfigure Bibliography"},
    {cmd::ID_STYLE_LINE_BREAK, "Inserts a line break\nLine Break"},
    {cmd::ID_STYLE_PARAGRAPH_BREAK, "Inserts a paragraph break\nParagraph Break"},
    {cmd::ID_STYLE_PAGE_BREAK, "Inserts a page break\nPage Break"},
    {cmd::ID_STYLE_TAB, "Inserts a tab\nTab"},
    {cmd::ID_STYLE_FIELD_SEPARATOR, "Inserts the mark that separates the punctuation of two fields\nField Separator"},
    {cmd::ID_STYLE_INSERT_SPECIAL, "Inserts a group mark, a separator or a break\nInsert Special"},
    {cmd::ID_STYLE_CONFIGURE_FIELDS, "Sets the format options of a field\nConfigure Fields"},
    {cmd::ID_INSERT_SYMBOL, "Inserts a symbol at the insertion point\nInsert Symbol"},
    {cmd::ID_VIEW_TOOLBAR_STANDARD, "Shows or hides the File toolbar\nToggle File Toolbar"},
    {cmd::ID_VIEW_TOOLBAR_TEXT, "Shows or hides the Text toolbar\nToggle Text Toolbar"},
    {cmd::ID_VIEW_TOOLBAR_BIBLIOGRAPHY, "Shows or hides the Bibliography toolbar\nToggle Bibliography Toolbar"},
    {cmd::ID_VIEW_TOOLBAR_COPY_SPECIAL, "Shows or hides the Copy Special toolbar\nToggle Copy Special Toolbar"},
    {cmd::ID_STYLE_TITLES_09, "Sets the format of the title of field 9\nTitles (09)"},
    {cmd::ID_STYLE_JOURNALS_10, "Sets the format of the journal names\nJournals (10)"},
    {cmd::ID_FILE_NEW, "Creates a new document\nNew"},
    {cmd::ID_FILE_OPEN, "Opens existing documents\nOpen"},
    {cmd::ID_FILE_CLOSE, "Closes the active document\nClose"},
    {cmd::ID_FILE_SAVE, "Saves the active document\nSave"},
    {cmd::ID_FILE_SAVE_AS, "Saves the active document under a new name\nSave As"},
    {cmd::ID_FILE_PRINT_SETUP, "Changes the printer and printing options\nPrint Setup"},
    {cmd::ID_FILE_PRINT, "Prints the active document\nPrint"},
    {cmd::ID_FILE_MRU_FILE1, "Opens this document"},
    {57617, "Opens this document"},
    {57618, "Opens this document"},
    {57619, "Opens this document"},
    {cmd::ID_EDIT_CLEAR, "Erases the selection\nClear"},
    {cmd::ID_EDIT_COPY, "Copies the selection to the clipboard\nCopy"},
    {cmd::ID_EDIT_CUT, "Cuts the selection to the clipboard\nCut"},
    {cmd::ID_EDIT_PASTE, "Inserts the contents of the clipboard\nPaste"},
    {cmd::ID_EDIT_SELECT_ALL, "Selects the entire document\nSelect All"},
    {cmd::ID_EDIT_UNDO, "Undoes the last action\nUndo"},
    {cmd::ID_WINDOW_NEW, "Opens another window for the active document\nNew Window"},
    {cmd::ID_WINDOW_ARRANGE, "Arranges the icons of minimised windows\nArrange Icons"},
    {cmd::ID_WINDOW_CASCADE, "Arranges the windows so that they overlap\nCascade Windows"},
    {cmd::ID_WINDOW_TILE_HORZ, "Arranges the windows as tiles that do not overlap\nTile Windows"},
    {cmd::ID_APP_ABOUT, "Shows the program's version and notices\nAbout"},
    {cmd::ID_APP_EXIT, "Quits the program; asks to save documents\nExit"},
    {cmd::ID_HELP_FINDER, "Lists the topics of Help\nHelp Topics"},
    {cmd::ID_CONTEXT_HELP, "Shows help on the item clicked next\nHelp"},
    {cmd::ID_HELP, "Shows help on the current task or command\nHelp"},
    {cmd::ID_NEXT_PANE, "Moves to the next window pane\nNext Pane"},
    {cmd::ID_PREV_PANE, "Moves to the previous window pane\nPrevious Pane"},
    {cmd::ID_VIEW_STATUS_BAR, "Shows or hides the status bar\nToggle Status Bar"},
};

// Checks the order that the binary search in FindCommandPrompt relies on. An unsorted table would
// still compile without this check, but the search could then miss rows that are present. Many
// rows use named constants whose values are not visible in the table, so the order is hard to
// judge by eye.
constexpr bool PromptsSorted() {
    // Starts at 1 because each row is compared with the one before it. Comparing neighbours is
    // enough: if each id is greater than its predecessor, the whole table ascends. The test uses
    // >= and so rejects equal ids too; 57617, 57618, 57619 passes, while 57617, 57617 fails.
    for (std::size_t i = 1; i < std::size(kPrompts); ++i)
        if (kPrompts[i - 1].id >= kPrompts[i].id) return false;
    // Reached when no neighbouring pair was out of order, which means the ids are both ascending
    // and unique.
    return true;
}
// Stops the build when a new prompt is put in the wrong place or repeats an id. Insert a row by
// the numeric value of its constant, not by its name or its place in a menu; 32789, for example,
// must stay before 32791.
static_assert(PromptsSorted(), "command prompts must be listed once each, by ascending id");

// Tells whether the Popup and EndPopup items of a list pair up. It makes one pass with a depth
// counter, since a flat list has no other record of nesting. An empty list and a list without
// popups both count as balanced.
constexpr bool Balanced(std::span<const MenuItem> items) {
    // Number of popups open at the current item. It is signed so that an EndPopup without an
    // opener shows up as -1; an unsigned counter would wrap to a large value and the test for less
    // than zero could not succeed.
    int depth = 0;
    // The order of the items matters as well as their totals: EndPopup followed by Popup has equal
    // counts, yet it fails at its first item.
    for (const MenuItem& item : items) {
        // A popup raises the depth at its own item, so the items after it belong to it until its
        // EndPopup.
        if (item.kind == K::Popup) ++depth;
        // The decrement sits behind the && and therefore runs for EndPopup items alone; other
        // kinds leave the depth as it is. Going below zero ends the check at once, because a later
        // Popup could otherwise bring the count back to 0 and hide the error.
        if (item.kind == K::EndPopup && --depth < 0) return false;
    }
    // A depth above zero here means that a popup was opened and not closed before the list ended.
    return depth == 0;
}
// Each table is checked by its own assertion, so a new menu with popups needs a line here to be
// covered.
static_assert(Balanced(kMainMenu), "every popup of a menu must be closed");
// The joined table is what must balance, not its parts. The first part alone would end at depth 1,
// and the last part alone would fall to -1 at the EndPopup that closes Database.
static_assert(Balanced(kDatabaseMenu), "every popup of a menu must be closed");
static_assert(Balanced(kRecordListMenu), "every popup of a menu must be closed");
// Checked separately although both joined menus contain it, so that a mistake in the shared
// submenu is reported against the submenu itself.
static_assert(Balanced(kSortPopup), "every popup of a menu must be closed");
// This list has no popups at present, so its depth stays at 0; the check takes effect once a
// submenu is added.
static_assert(Balanced(kRecordEditMenu), "every popup of a menu must be closed");
// Only the nesting is checked here, not the rule that ties ids to positions. Positions start at 0
// after the Popup item: AND is at position 7 and so has id 33041. An item inserted before it
// shifts the later positions, and their ids have to be adjusted by hand.
static_assert(Balanced(kSearchOperatorsMenu), "every popup of a menu must be closed");
// This table holds two popups side by side, so the depth runs 0, 1, 0, 1, 0. Balance does not
// imply a single top-level popup.
static_assert(Balanced(kStyleFieldsMenu), "every popup of a menu must be closed");
static_assert(Balanced(kImportFileMenu), "every popup of a menu must be closed");

}  // namespace

// Maps a menu id to its item list. The span takes its length from the array and points straight
// into the constant table, so the caller owns nothing, must not free it and may keep it as long as
// the program runs. Two cases with the same value would not compile, so the named ids cannot
// collide with the plain numbers used below.
std::span<const MenuItem> FindMenu(unsigned id) {
    switch (id) {
    // The array converts to a span that covers all of its items. The tables have no end marker, so
    // a caller must go by the length of the span.
    case cmd::IDR_MAINFRAME: return kMainMenu;
    // The std::array tables made by Join convert to the same span type as the plain arrays, so
    // callers cannot tell a joined menu from a simple one.
    case cmd::IDR_DATABASE: return kDatabaseMenu;
    case cmd::IDR_RECORD_LIST_CONTEXT: return kRecordListMenu;
    case cmd::IDR_QUICK_SEARCH_CONTEXT: return kQuickSearchMenu;
    case cmd::IDR_RECORD_EDIT_CONTEXT: return kRecordEditMenu;
    case cmd::IDR_TERM_LIST_CONTEXT: return kTermListMenu;
    // The whole list is one popup named Operators, so the operators themselves stand one level
    // down, at depth 1.
    case 32: return kSearchOperatorsMenu;
    case 3184: return kSearchFormMenu;
    case 3189: return kDuplicatesMenu;
    case cmd::IDR_WORKFORM_CONTEXT: return kWorkformMenu;
    // Returns both style popups, Insert Special and Configure Fields, in one span. A caller that
    // wants one of them has to find its Popup item and read on to the matching EndPopup.
    case cmd::IDR_STYLE_FIELDS_MENU: return kStyleFieldsMenu;
    case cmd::IDR_STYLE_CONTEXT: return kStyleContextMenu;
    case cmd::IDR_IMPORT_FILE: return kImportFileMenu;
    // An unknown id gives an empty span, not an error. No table here is empty, so callers can use
    // emptiness as the sign that the menu was not found.
    default: return {};
    }
}

// Finds a command's prompt by binary search. The result is the full text with both parts; pass it
// to PromptStatusText or PromptToolTip before showing it. Nothing checks that a menu command has a
// prompt, so callers must be ready for an empty optional.
std::optional<std::string_view> FindCommandPrompt(unsigned id) {
    // Gives the first row whose id is not less than the one sought, which is the match if there is
    // one and otherwise the place where it would be inserted. The lambda takes a row first and a
    // plain id second, because std::lower_bound calls it in that order.
    auto it = std::lower_bound(std::begin(kPrompts), std::end(kPrompts), id,
                               [](const Prompt& p, unsigned key) { return p.id < key; });
    // The end test must come first, since an id above the last row yields the end iterator, which
    // may not be dereferenced. The second test catches gaps: 32790 lands on the row for 32791 and
    // is reported as not found instead of returning that row's text.
    if (it == std::end(kPrompts) || it->id != id) return std::nullopt;
    // Returns a view of the literal in the table, with no copy, so it outlives the call.
    return it->text;
}

// Returns the part before the first newline, for the status bar. The result is a view into the
// caller's text and is valid only as long as that text is.
std::string_view PromptStatusText(std::string_view prompt) {
    // Without a newline, find returns npos and substr shortens that count to the length of the
    // text, so "Opens this document" comes back whole. "Creates a new document\nNew" gives
    // "Creates a new document", and an empty prompt gives an empty view.
    return prompt.substr(0, prompt.find('\n'));
}

// Returns the part after the first newline, for the tool tip. Like PromptStatusText it returns a
// view into its argument, but it treats a missing newline differently: the result is empty, not
// the whole text.
std::string_view PromptToolTip(std::string_view prompt) {
    // Index of the first newline. It is kept in a variable because the next line needs it twice,
    // for the test and for the start of the tool tip.
    const std::size_t nl = prompt.find('\n');
    // The npos case has to be handled apart, because npos + 1 wraps to 0 and would return the
    // whole prompt as its own tool tip. In "Creates a new document\nNew" the newline is at index
    // 22, so the tool tip starts at 23 and is "New". If the newline is the last character, the
    // start equals the length, which substr accepts, and the result is empty.
    return nl == std::string_view::npos ? std::string_view{} : prompt.substr(nl + 1);
}

}  // namespace resources

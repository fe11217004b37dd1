#pragma once
// Command ids, bar ids and indicator ids of the main window, numbered as the
// menus, accelerators and toolbars number them. The numbers are those of the
// framework where it defines the command (57600 New, 59393 the status bar)
// and the program's own elsewhere; status-bar and tooltip texts share the
// command's id (menus.h, FindCommandPrompt).
//
// Every command id of the program is declared here, once; the headers of
// the classes that handle them bring the ones they use to file scope with
// using-declarations (platform/core/app_core.h: ID_FILE_NEW ...).

namespace cmd {

enum : unsigned {
    // File menu.
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_MRU_FILE1 = 57616,  // the recent-file entries: 57616 .. 57631
    ID_FILE_MRU_LAST = 57631,
    ID_FILE_DELETE = 32801,
    ID_FILE_PROPERTIES = 32802,
    ID_FILE_RENAME = 32803,
    ID_FILE_PRINT_LIST = 33220,
    ID_APP_EXIT = 57665,

    // Edit menu.
    ID_EDIT_CLEAR = 57632,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 57642,
    ID_EDIT_UNDO = 57643,

    // View menu.
    ID_VIEW_TOOLBAR_STANDARD = 33276,
    ID_VIEW_TOOLBAR_TEXT = 33277,
    ID_VIEW_TOOLBAR_BIBLIOGRAPHY = 33278,
    ID_VIEW_TOOLBAR_COPY_SPECIAL = 33279,
    ID_VIEW_STATUS_BAR = 59393,

    // Tools menu.
    ID_TECHNICAL_SUPPORT = 33019,
    ID_IMPORT_TEXT_FILE = 33022,
    ID_REBUILD_DATABASE = 32782,
    ID_CONVERT_FILE = 33119,
    ID_OPTIONS = 33120,

    // Window menu.
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    // The Window menu's list of open windows (the framework's first MDI
    // child id): 65280 .. 65288.
    AFX_IDM_FIRST_MDICHILD = 65280,

    // Help menu.
    ID_HELP_INDEX = 57666,
    ID_HELP_FINDER = 57667,
    ID_HELP_USING = 57668,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DEFAULT_HELP = 57671,
    ID_APP_ABOUT = 57664,

    // Text formatting (Text toolbar and accelerators).
    ID_TEXT_FONT = 1032,          // the font box
    ID_TEXT_FONT_SIZE = 33240,    // the size box
    ID_TEXT_BOLD = 33110,
    ID_TEXT_ITALIC = 33111,
    ID_TEXT_SUBSCRIPT = 33112,
    ID_TEXT_SUPERSCRIPT = 33113,
    ID_TEXT_SHOW_INVISIBLES = 33114,
    ID_TEXT_UNDERLINE = 33115,
    ID_INSERT_SYMBOL = 33275,

    // Bibliography and Copy Special toolbars.
    ID_BIBLIOGRAPHY_PRINT = 32770,
    ID_BIBLIOGRAPHY_SAVE = 32771,
    ID_COPY_INTEXT_CITATION = 32777,
    ID_CONFIGURE_COPY_SPECIAL = 32778,
    ID_COPY_FORMATTED_RECORDS = 32779,
    ID_BIBLIOGRAPHY_PREVIEW = 33242,
    ID_CONFIGURE_BIBLIOGRAPHY = 33252,
    ID_VIEW_PREVIEW_PANE = 33059,

    // Record list window (the list view's commands and status panes).
    ID_RECORD_SORT_FIRST = 33083,   // the Sort menu: slot = id - 33083
    ID_RECORD_SORT_LAST = 33090,
    ID_RECORD_SORT_ASCENDING = 33091,
    ID_RECORD_SORT_DESCENDING = 33093,
    ID_CONFIGURE_RECORD_LIST = 32776,
    ID_RECORD_MARK = 33075,
    ID_RECORD_UNMARK = 33081,
    ID_RECORD_TOGGLE_MARKS = 33080,
    ID_RECORD_MARK_ALL = 33076,
    ID_RECORD_EDIT = 33068,
    ID_RECORD_DELETE = 33067,
    ID_RECORD_OPEN_URL = 33054,
    ID_RECORD_FIND = 32805,
    ID_RECORD_FIRST = 32806,
    ID_RECORD_PREVIOUS = 32811,
    ID_RECORD_NEXT = 32809,
    ID_RECORD_LAST = 32808,
    ID_RECORD_FIRST_MARKED = 33221,
    ID_RECORD_PREVIOUS_MARKED = 32812,
    ID_RECORD_NEXT_MARKED = 32810,
    ID_RECORD_LAST_MARKED = 33222,
    ID_RECORD_TOOLBAR_FIRST = 33302,  // toolbar moves; with Ctrl, the Marked ones
    ID_RECORD_TOOLBAR_PREVIOUS = 33303,
    ID_RECORD_TOOLBAR_NEXT = 33304,
    ID_RECORD_TOOLBAR_LAST = 33305,
    ID_RECORD_GROUP_FIRST = 32813,  // add to group n = id - 32813
    ID_RECORD_GROUP_LAST = 32912,
    ID_RECORD_NEW_GROUP = 33218,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_SUBJECT_BIBLIOGRAPHY_PREVIEW = 33244,
    ID_SUBJECT_BIBLIOGRAPHY_PRINT = 33245,
    ID_SUBJECT_BIBLIOGRAPHY_SAVE = 33246,
    ID_INDICATOR_RECORDS_IN_LIST = 33138,
    ID_INDICATOR_RECORDS_MARKED = 33139,
    ID_INDICATOR_RECORDS_IN_DATABASE = 33140,
    ID_INDICATOR_SORT = 33141,
    IDR_RECORD_LIST_CONTEXT = 3181,  // the record list's context menu

    // Quick search (the main database window's modes).
    ID_QUICK_ALL_RECORDS = 33121,
    ID_QUICK_MARKED_RECORDS = 33126,
    ID_QUICK_GROUPS = 33123,
    ID_QUICK_AUTHORS = 33122,
    ID_QUICK_JOURNALS = 33124,
    ID_QUICK_TITLES = 33132,
    ID_QUICK_KEYWORDS = 33125,
    ID_QUICK_WORKFORMS = 33135,
    ID_QUICK_MODE_COMBO = 33154,
    ID_QUICK_MODE_LABEL = 33155,
    IDR_QUICK_SEARCH_CONTEXT = 3182,  // the term list's context menu

    // Bars of the main frame.
    AFX_IDW_TOOLBAR = 59392,        // the "File" toolbar
    AFX_IDW_STATUS_BAR = 59393,
    ID_BAR_TEXT = 59397,
    ID_BAR_BIBLIOGRAPHY = 59398,
    ID_BAR_COPY_SPECIAL = 59400,

    // Dock bars of a frame, one per side.
    AFX_IDW_DOCKBAR_TOP = 0xE81B,
    AFX_IDW_DOCKBAR_LEFT = 0xE81C,
    AFX_IDW_DOCKBAR_RIGHT = 0xE81D,
    AFX_IDW_DOCKBAR_BOTTOM = 0xE81E,

    // Status-bar indicators.
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    ID_INDICATOR_OVR = 59140,

    // Resource ids of the main frame (menu, accelerators, icon, title).
    IDR_MAINFRAME = 1,
    // The database's main window (its template's resource id: accelerators).
    IDR_DATABASE = 2,
    IDB_SPLASH = 3177,
    IDD_ABOUTBOX = 3064,

    // The database document and its records.
    ID_DB_NEW_RECORD = 33069,
    ID_DB_CLEAR_MARKED = 33072,
    ID_DB_EXCHANGE_MARKED = 33073,
    ID_DB_COPY_MARKED = 33032,
    ID_DB_DELETE_MARKED = 33033,
    ID_DB_GLOBAL_EDIT = 32796,
    ID_DB_GLOBAL_REPLACE = 32797,
    ID_DB_GLOBAL_MOVE_FIELD = 32798,
    ID_DB_RENUMBER = 32799,
    ID_DB_GLOBAL_CHANGE_WORKFORM = 32800,
    ID_DB_SEARCH = 33078,
    ID_DB_SEARCH_DUPLICATES = 33079,
    ID_DB_NEW_GROUP = 32914,
    ID_DB_GROUP_FIRST = 32915,
    ID_DB_GROUP_LAST = 33014,
    ID_DB_CONFIGURE_SORTS = 33217,
    ID_DB_IMPORT_TEXT_FILE = 33022,
    ID_DB_IMPORT_WEB_PAGE = 33026,
    ID_DB_EXPORT_MARKED = 32783,
    ID_DB_CONFIGURE_DUPLICATES = 33144,
    ID_DB_CONFIGURE_BIBLIOGRAPHY = 33252,
    ID_DB_CONFIGURE_SUBJECT_BIBLIOGRAPHY = 33253,
    ID_DB_CONFIGURE_COPY_SPECIAL = 32778,
    ID_DB_SAVE_AS = 57604,
    ID_RECORD_SAVE = 33070,

    // A group window (its view and its toolbar's View Group combo).
    ID_GROUP_REMOVE_RECORDS = 33015,
    ID_GROUP_RENAME = 33016,
    ID_GROUP_DELETE = 32913,
    ID_GROUP_COMBO = 33148,
    ID_GROUP_COMBO_LABEL = 33158,

    // The record editor (its record toolbar, menu and keys).
    ID_EDIT_RECORD_FONT = 32788,
    ID_EDIT_INSERT_PREVIOUS_FIELD = 32790,
    ID_EDIT_INSERT_PREVIOUS_RECORD = 32792,
    ID_EDIT_INSERT_TERM = 32794,
    ID_EDIT_CONFIGURE_EDIT_RECORD = 32775,
    ID_EDIT_SHOW_EMPTY_FIELDS = 33291,
    ID_EDIT_TOGGLE_MARK = 33292,
    ID_EDIT_WORKFORM_BOX = 33282,
    ID_EDIT_RECORD_NUMBER = 33284,
    ID_EDIT_LIST_BUTTON_FIRST = 1024,  // field n's list button: 1023 + n
    ID_EDIT_LIST_BUTTON_LAST = 1068,
    IDR_RECORD_EDITOR = 3,             // the record editor's frame, menu and keys
    IDR_RECORD_EDIT_CONTEXT = 3187,    // the record editor's context menu
    ID_EDIT_RECORD_TOOLBAR = 0xE810,
    // The workform editor (its frame, dialog bar and context menu).
    IDR_WORKFORM = 8,                  // the workform document's frame kind
    IDR_WORKFORM_CONTEXT = 3185,       // the workform view's context menu
    ID_WORKFORM_DIALOG_BAR = 0xE811,
    ID_WORKFORM_TITLE = 2285,          // the dialog bar's title edit
    // Term and journal list documents.
    ID_LIST_IMPORT_TEXT_FILE = 33028,
    ID_LIST_EXPORT = 33027,
    // The term and journal list windows.
    ID_LIST_ADD = 33029,
    ID_LIST_DELETE = 33030,
    ID_LIST_EDIT = 33031,
    ID_LIST_FONT = 32788,               // the grid's font (as the record editor's Font)
    IDR_JOURNAL_LIST = 10,              // the journal list template and its keys
    IDR_TERM_LIST = 11,                 // the term list template and its keys
    // Web-page records.
    IDR_URL_RECORD = 12,                // the web-page record's split frame
    ID_URL_NEW_FROM_BROWSER = 33053,    // the web-page frame's New Record from the browser (Ctrl+F9)
    // The import window (its template, frame kind and menu; its bar's Transfer).
    IDR_IMPORT_FILE = 6,
    ID_IMPORT_TRANSFER = 33235,
    IDR_LIST_TOOLBAR = 34,              // the list windows' toolbar
    IDR_TERM_LIST_CONTEXT = 3186,       // the term list's context menu
    // The output style editor (its frame, toolbar, menus and template commands).
    IDR_OUTPUT_STYLE = 9,               // the output style document's frame kind, toolbar and keys
    IDR_STYLE_FIELDS_MENU = 34,         // the toolbar's two drop-down menus
    IDR_STYLE_CONTEXT = 3188,           // the style editor's context menu
    ID_STYLE_TOOLBAR = 0xE800,
    ID_STYLE_INSERT_FIELD = 33101,
    ID_STYLE_BEGIN_GROUP = 33102,
    ID_STYLE_END_GROUP = 33103,
    ID_STYLE_LINE_BREAK = 33267,
    ID_STYLE_PARAGRAPH_BREAK = 33268,
    ID_STYLE_PAGE_BREAK = 33269,
    ID_STYLE_TAB = 33270,
    ID_STYLE_FIELD_SEPARATOR = 33271,
    ID_STYLE_INSERT_SPECIAL = 33272,
    ID_STYLE_CONFIGURE_FIELDS = 33273,
    ID_STYLE_AUTHORS_01 = 33094,
    ID_STYLE_AUTHORS_16 = 33095,
    ID_STYLE_AUTHORS_30 = 33096,
    ID_STYLE_AUTHORS_07 = 33097,
    ID_STYLE_DATES_12 = 33098,
    ID_STYLE_DATES_20 = 33099,
    ID_STYLE_DATES_21 = 33100,
    ID_STYLE_KEYWORDS_45 = 33105,
    ID_STYLE_PAGES_25 = 33106,
    ID_STYLE_TITLES_11 = 33107,
    ID_STYLE_TITLES_32 = 33108,
    ID_STYLE_TITLES_04 = 33109,
    ID_STYLE_TITLES_09 = 33293,
    ID_STYLE_JOURNALS_10 = 33294,
    ID_STYLE_FONT = 32788,              // Font Properties (as the record editor's Font)
};

}  // namespace cmd

#pragma once
// Accelerator tables as data: key, modifiers and command. Keys are the
// virtual-key codes the tables were written in (letters and digits are their
// capital ASCII codes; the others are named below), so the tables read as
// the program's key lists do; the window layer maps them to its own keys.
//
// Table 1 is the main window's, active while no document window supplies
// its own: Ctrl+= Subscript, Ctrl+Shift+= Superscript, Ctrl+A Select All,
// Ctrl+B Bold, Ctrl+C and Ctrl+Insert Copy, Ctrl+I Italic, Ctrl+N New,
// Ctrl+O Open, Ctrl+P Print, Ctrl+S Save, Ctrl+U Underline, Ctrl+V and
// Shift+Insert Paste, Ctrl+X and Shift+Delete Cut, Ctrl+Z and Alt+Backspace
// Undo, F1 Help, Shift+F1 context help, F6 and Shift+F6 next and previous
// pane, F7 Insert Symbol.
//
// Table 2 is the database window's, beside table 1: Ctrl+D Delete Record,
// Ctrl+F Search, Ctrl+K Unmark Highlighted, Ctrl+Shift+K Clear Marked Set,
// Ctrl+L Open File/URL, Ctrl+M Mark Highlighted, Ctrl+R Find, Ctrl+T
// Preview Pane, F9 New Record; for the group shown (a group window, the
// main window in Groups mode) Ctrl+Delete Remove Record(s), F2 Rename,
// Ctrl+Shift+Delete Delete.
//
// Tables 10 and 11 are the journal and term list windows', beside table 1:
// Ctrl+D Delete, F9 Add (Enter and Delete reach the list's grid itself).
//
// Table 9 is the output style editor's, beside table 1: F5 Insert Field.

#include <span>

namespace resources {

enum : unsigned {
    VK_BACK = 0x08,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F9 = 0x78,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F8 = 0x77,
    VK_F10 = 0x79,
    VK_OEM_PLUS = 0xBB,  // the "=" / "+" key (187)
    VK_OEM_COMMA = 0xBC,
    VK_OEM_PERIOD = 0xBE,
};

enum : unsigned {
    kAccelShift = 0x04,
    kAccelControl = 0x08,
    kAccelAlt = 0x10,
};

struct Accelerator {
    unsigned modifiers;  // kAccel... bits
    unsigned key;        // virtual-key code
    unsigned command;
};

// The entries of accelerator table id, in table order; empty when none.
std::span<const Accelerator> FindAccelerators(unsigned id);

}  // namespace resources

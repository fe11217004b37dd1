/*
 * Constant tables describe the toolbars of the main window and the output style editor, and the
 * accessors hand them out as spans without copying. A button list and its map are joined by
 * command id alone, so a button without a map entry is simply not found. The map accessors return
 * the end marker too; ButtonMapEntries cuts it off, and FindButtonMapEntry searches what is left.
 */
#include "resources/toolbars.h"

#include "resources/commands.h"

namespace resources {
namespace {

constexpr unsigned kFileButtons[] = {
    cmd::ID_FILE_NEW, cmd::ID_FILE_OPEN, cmd::ID_FILE_SAVE, 0,         cmd::ID_FILE_PRINT, 0,
    cmd::ID_EDIT_CUT, cmd::ID_EDIT_COPY, cmd::ID_EDIT_PASTE, cmd::ID_EDIT_CLEAR,
};
constexpr unsigned kTextButtons[] = {
    cmd::ID_TEXT_FONT,        cmd::ID_TEXT_FONT_SIZE, cmd::ID_TEXT_BOLD,       cmd::ID_TEXT_ITALIC,
    cmd::ID_TEXT_UNDERLINE,   cmd::ID_TEXT_SUPERSCRIPT, cmd::ID_TEXT_SUBSCRIPT, 0,
    cmd::ID_INSERT_SYMBOL,    cmd::ID_TEXT_SHOW_INVISIBLES,
};
constexpr unsigned kBibliographyButtons[] = {
    cmd::ID_CONFIGURE_BIBLIOGRAPHY, cmd::ID_BIBLIOGRAPHY_PREVIEW, cmd::ID_BIBLIOGRAPHY_PRINT,
    cmd::ID_BIBLIOGRAPHY_SAVE,
};
constexpr unsigned kCopySpecialButtons[] = {
    cmd::ID_CONFIGURE_COPY_SPECIAL, cmd::ID_COPY_FORMATTED_RECORDS, cmd::ID_COPY_INTEXT_CITATION,
};

// A bar named in nextTo stands earlier in this array than the bar that docks beside it, so a pass
// in order meets it first.
constexpr ToolBarDef kMainToolBars[] = {
    {cmd::AFX_IDW_TOOLBAR, "File", kFileButtons, DockSide::Top, 0, true},
    {cmd::ID_BAR_TEXT, "Text", kTextButtons, DockSide::Top, cmd::AFX_IDW_TOOLBAR, true},
    {cmd::ID_BAR_BIBLIOGRAPHY, "Bibliography", kBibliographyButtons, DockSide::Top, 0, false},
    {cmd::ID_BAR_COPY_SPECIAL, "Copy Special", kCopySpecialButtons, DockSide::Top, cmd::ID_BAR_BIBLIOGRAPHY,
     false},
};

constexpr unsigned kTwoState = kButtonStyleTwoState;

// MakeButtonSize(150, 40) gives 0x00280096: 40 in the high half, 150 in the low half.
constexpr ButtonMapEntry kMainButtonMap[] = {
    {kButtonMapStandard, cmd::ID_VIEW_PREVIEW_PANE, kTwoState, 0, 0, 0, 0, 0},
    {kButtonMapStandard, cmd::ID_TEXT_BOLD, kTwoState, 0, 0, 0, 0, 0},
    {kButtonMapStandard, cmd::ID_TEXT_ITALIC, kTwoState, 0, 0, 0, 0, 0},
    {kButtonMapStandard, cmd::ID_TEXT_UNDERLINE, kTwoState, 0, 0, 0, 0, 0},
    {kButtonMapStandard, cmd::ID_TEXT_SUPERSCRIPT, kTwoState, 0, 0, 0, 0, 0},
    {kButtonMapStandard, cmd::ID_TEXT_SUBSCRIPT, kTwoState, 0, 0, 0, 0, 0},
    // Font box: sorted drop-down; font size box: unsorted drop-down.
    {kButtonMapCombo, cmd::ID_TEXT_FONT, 0, cmd::ID_TEXT_FONT, 0x50210102, MakeButtonSize(150, 40), 300, 400},
    {kButtonMapCombo, cmd::ID_TEXT_FONT_SIZE, 0, cmd::ID_TEXT_FONT_SIZE, 0x50210002, MakeButtonSize(60, 40), 300,
     200},
    {kButtonMapEnd, 0, 0, 0, 0, 0, 0, 0},
};

constexpr unsigned kOutputStyleButtons[] = {
    cmd::ID_STYLE_INSERT_FIELD, cmd::ID_STYLE_INSERT_SPECIAL, cmd::ID_STYLE_CONFIGURE_FIELDS,
};

// Both drop-downs share one menu resource. The high half of data picks the popup: 0 for the first,
// 1u << 16 for the second, so the resource id must fit in 16 bits.
constexpr ButtonMapEntry kOutputStyleButtonMap[] = {
    // The caption is string 5229 "Insert Field".
    {kButtonMapText, cmd::ID_STYLE_INSERT_FIELD, 0, 5229, 0, 0, 0, 0},
    {kButtonMapMenu, cmd::ID_STYLE_INSERT_SPECIAL, 0, 0, 0, 0, 22, cmd::IDR_STYLE_FIELDS_MENU},
    {kButtonMapMenu, cmd::ID_STYLE_CONFIGURE_FIELDS, 0, 0, 0, 0, 22, cmd::IDR_STYLE_FIELDS_MENU | (1u << 16)},
    {kButtonMapEnd, 0, 0, 0, 0, 0, 0, 0},
};

}  // namespace

std::span<const unsigned> OutputStyleToolBarButtons() { return kOutputStyleButtons; }

std::span<const ButtonMapEntry> OutputStyleButtonMap() { return kOutputStyleButtonMap; }

std::span<const ToolBarDef> MainFrameToolBars() { return kMainToolBars; }

std::span<const ButtonMapEntry> MainFrameButtonMap() { return kMainButtonMap; }

std::span<const ButtonMapEntry> ButtonMapEntries(std::span<const ButtonMapEntry> map) {
    // The bound check lets a map without a marker come back whole and an empty one come back
    // empty. The main map has 9 entries, so n stops at 8.
    std::size_t n = 0;
    while (n < map.size() && map[n].buttonClass != kButtonMapEnd) ++n;
    return map.first(n);
}

const ButtonMapEntry* FindButtonMapEntry(std::span<const ButtonMapEntry> map, unsigned command) {
    // There is no early exit: with matches at positions 1 and 4, the entry at 4 is returned. The
    // pointer refers into the caller's array, and null means no match. Cutting off the marker
    // matters for command 0, which the marker itself carries.
    const ButtonMapEntry* found = nullptr;
    for (const ButtonMapEntry& entry : ButtonMapEntries(map))
        if (entry.command == command) found = &entry;
    return found;
}

}  // namespace resources

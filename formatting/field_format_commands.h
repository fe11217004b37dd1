#pragma once
// The style editor's commands that open a field-format option record, and
// the field whose record each one opens (the records of a section are
// found by field: output_style_section.h).

#include <array>

#include "platform/core/types.h"

struct CFieldFormatCommand {
    UINT commandId;
    int field;
};

inline constexpr std::array<CFieldFormatCommand, 14> kFieldFormatCommands = {{
    {33094, 1},   // "Authors (01)..."
    {33097, 7},   // "Authors (07)..."
    {33095, 16},  // "Authors (16)..."
    {33096, 30},  // "Authors (30)..."
    {33109, 4},   // "Titles (04)..."
    {33293, 9},   // "Titles (09)..."
    {33107, 11},  // "Titles (11)..."
    {33108, 32},  // "Titles (32)..."
    {33294, 10},  // "Journals (10)..."
    {33098, 12},  // "Dates (12)..."
    {33099, 20},  // "Dates (20)..."
    {33100, 21},  // "Dates (21)..."
    {33106, 25},  // "Page Numbers (25)..."
    {33105, 45},  // "Keywords (45)..."
}};

// The field command commandId edits; 0 when it is no field-format command.
constexpr int FieldOfFormatCommand(UINT commandId) {
    for (const CFieldFormatCommand& c : kFieldFormatCommands)
        if (c.commandId == commandId) return c.field;
    return 0;
}

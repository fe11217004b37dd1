#pragma once
// Styled strings into and out of a styled-text control
// (platform/ui/styled_text_control.h), the dialog exchange of styled fields,
// and the clipboard form of styled text.
//
// One process-wide default pair, "MS Sans Serif" 8 at start-up, says which
// face and size an empty face name and a size of 0 in a style run stand for.
// A form that shows its styled fields in another font sets the pair for its
// exchange and puts it back afterwards (CDefaultEditFontScope does both).
//
// Run flags and engine style bits:
//     0x0001 bold        0x0001
//     0x0002 italic      0x0002
//     0x0004 underline   0x0004
//     0x0100 superscript 0x1000
//     0x0200 subscript   0x2000
//
// The clipboard and drags carry, in this order of preference when pasting:
// the archive form of the styled string (kStyledTextMimeType: the bytes
// WriteStyledString writes), "text/rtf" (styled_string_rtf.h) and plain
// text. Copy writes all three.

#include <string_view>

#include "platform/core/data_exchange.h"
#include "platform/core/types.h"
#include "storage/value/styled_string.h"

class CStyledTextControl;

// The default pair.
void SetDefaultEditFont(const char* face, int points);  // nullptr: "MS Sans Serif"; 0: 8
const CString& GetDefaultEditFace();
int GetDefaultEditPointSize();

// Sets the pair for its lifetime and puts "MS Sans Serif" 8 back at the end,
// also when the exchange throws.
class CDefaultEditFontScope {
public:
    CDefaultEditFontScope(const char* face, int points) { SetDefaultEditFont(face, points); }
    ~CDefaultEditFontScope() { SetDefaultEditFont(nullptr, 0); }
    CDefaultEditFontScope(const CDefaultEditFontScope&) = delete;
    CDefaultEditFontScope& operator=(const CDefaultEditFontScope&) = delete;
};

unsigned RunFlagsToEngineBits(std::uint16_t flags);
std::uint16_t EngineBitsToRunFlags(unsigned bits);

// The control's whole text and runs. A run's face is left empty when it is
// the default face (exactly), its size 0 when it is the default size;
// neighbours of one style may come as separate runs. An empty control gives
// an empty text with one run of length 0.
void GetControlStyledText(const CStyledTextControl& control, CStyledString& out);
// Replaces the control's content: new text starts plain in the default
// font; each run sets its face, size and bits (all of them). Afterwards the
// caret is at 0, the control unmodified and nothing to undo.
void SetControlStyledText(CStyledTextControl& control, const CStyledString& string);
// Inserts at the selection, replacing it. A run sets only its non-empty
// face, its non-zero size and the bits it has, so the text keeps the other
// emphasis of the insertion point. The caret ends after the inserted text.
void InsertControlStyledText(CStyledTextControl& control, const CStyledString& string);

// The exchange of one styled field with control id (found through the
// context's controls, which must be an IStyledTextControlHost or a property
// page holding the control). Saving reads the control; a single-line control
// turns "^t", "^l" and "^p" back into tab, line feed and carriage return, and
// is read only when it was modified, so a stored "^t" that nobody touched
// stays as it was. Loading shows the value (a single-line control shows tab,
// line feed and carriage return escaped; the value itself is unchanged).
void DDX_StyledText(CDataExchange& dx, int id, CStyledString& value);
void DDX_StyledText(CDataExchange& dx, int id, CStyledTextControl& control, CStyledString& value);

// --- The clipboard form -----------------------------------------------------
inline constexpr const char* kStyledTextMimeType = "application/x-bibrex-styled-string";

// [start, end) of the control as a styled string, with the control's own
// default font standing for the empty face and size 0.
CStyledString GetControlStyledRange(const CStyledTextControl& control, long start, long end);

// Installs the codec that moves styled strings through the clipboard and
// drags of every styled-text control (idempotent).
void InstallStyledTextClipboard();

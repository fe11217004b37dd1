#pragma once
// CPaigeWriter: an output writer that types formatted text into a
// styled-text control (a CPaigeEdit or CPaigeView, not owned); the record
// preview pane fills itself through it. It serves one formatting run:
// construct on the control, BeginDocument, write, EndDocument.
//
//   BeginDocument  deletes the whole text; new text takes the page setup's
//                  face and size, plain.
//   WriteText      at the start of a paragraph applies the paragraph format
//                  first; then inserts the piece at the end in the writer's
//                  face and size with its style (bold, italic, underline as
//                  they are, superscript and subscript as the control's
//                  0x1000 and 0x2000). A piece ending in a carriage return
//                  leaves the writer at the start of a paragraph.
//   EndDocument    scrolls back to the top-left corner and puts the caret at
//                  the start.
//
// The paragraph format goes to the paragraph in lengths converted from twips
// to pixels at the screen's horizontal resolution (integer division): the
// indents, space after as steps of 120 twips (none when negative), line
// spacing code n as the factor (n + 2) / 2, alignment left, centred or
// right, and the tab stops with their kinds.

#include "output/output_writer.h"

class CStyledTextControl;

class CPaigeWriter : public COutputWriter {
    DECLARE_DYNAMIC(CPaigeWriter)
public:
    explicit CPaigeWriter(CStyledTextControl& control);

    void BeginDocument() override;
    void EndDocument() override;
    void WriteText(const char* piece, int length) override;

    // Sets the paragraph format on the paragraph at the end of the text.
    void ApplyParagraphFormat();

    // The control's style word of a writer font style.
    static unsigned EngineStyleOf(int fontStyle);
    // twips x the screen's horizontal resolution / 1440.
    static int TwipsToPixels(int twips);

private:
    CStyledTextControl& m_control;
    bool m_bParagraphStart = true;
};

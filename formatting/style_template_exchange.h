#pragma once
// The style editor's template exchange without its windows: what the
// Workforms and In-Text Citations pages do when they save a template control
// into the style document or load it from there, over an interface of the
// control, and the has-template test of the workform list.
//
// Display form here keeps every code: a stored field code that the display
// table has no entry for (a field the workform lacks, the citation number on
// the Workforms page) stays in the shown text in its four stored bytes, so
// that showing a template never loses a code, a template made only of such
// codes never looks empty, and saving after an edit elsewhere writes those
// codes back byte for byte (the display parse takes them as plain text).
//
// Saving, in-text and workform alike: nothing happens unless the control was
// modified. A modified template is parsed with the display table; a missing
// « (5183) or » (5127) is shown as a warning, the character at the error
// position is selected, the control is marked modified again and the save
// fails with nothing stored. Otherwise the codes are rewritten in stored form
// and the template is stored (a workform's into its section, made from the
// stored one or from the defaults).
//
// Removing a workform's section: only when its control is empty, and then
// only because the user emptied it (the control is modified) or because the
// template shown was empty (a section whose option records were set through
// a field-format dialog while the template stayed empty). Emptying removes
// the whole section, option records included.
//
// Loading: the stored template is parsed with the stored table; a missing «
// is shown with message 5136 and a « put just before the unmatched », a
// missing » with 5135 and a » appended; then the codes become display codes
// (positions from the repaired text). The repair is shown, not stored.

#include <cstdint>

#include "platform/core/types.h"

class COutputStyleDoc;
class CStyledString;
class CWorkform;

class IStyleTemplateControl {
public:
    virtual ~IStyleTemplateControl() = default;
    virtual bool GetModify() const = 0;
    virtual void SetModify(bool modified) = 0;
    virtual bool HoldsText() const = 0;
    // The control's text and runs, and replacing them (no undo step; the
    // control is then unmodified).
    virtual void GetTemplate(CStyledString& text) const = 0;
    virtual void SetTemplate(const CStyledString& text) = 0;
    // Gives the control the focus and selects the one character at position.
    virtual void SelectErrorPosition(int position) = 0;
};

enum class TemplateSave {
    kUnchanged,  // nothing stored, nothing removed
    kStored,     // the template was stored (the caller sends its hint and the broadcast)
    kRemoved,    // the workform's section was removed
    kFailed,     // the template does not parse: message shown, nothing stored
};

// Stored form to the form the editor shows, repaired as above (the messages
// are shown). includeCitationNumber: the in-text template.
void ShowStoredTemplate(CStyledString& text, bool includeCitationNumber, const CWorkform& workform);

// The in-text template of doc (the "<Default>" workform's names, the
// citation number offered).
TemplateSave SaveInTextTemplate(COutputStyleDoc& doc, IStyleTemplateControl& control);
void LoadInTextTemplate(COutputStyleDoc& doc, IStyleTemplateControl& control);

// The template of workform number's section (0xFFFF the "<Default>"
// workform), shown with workform's names and without the citation number.
TemplateSave SaveWorkformTemplate(COutputStyleDoc& doc, std::uint16_t number, const CWorkform& workform,
                                  IStyleTemplateControl& control);
void LoadWorkformTemplate(COutputStyleDoc& doc, std::uint16_t number, const CWorkform& workform,
                          IStyleTemplateControl& control);

// Whether the workform list shows number in bold: the current workform
// while its control holds text, any other when the style has its section.
bool HasWorkformTemplate(const COutputStyleDoc& doc, std::uint16_t number, std::uint16_t current,
                         bool currentHoldsText);

#pragma once
// WriteStyledRuns: a styled string into a writer run by run, as in-text
// citations reach a document (Copy In-text Citations, bxcite). For each run
// the writer's current font takes the run's style (bold, italic, underline
// as they are; superscript alone 0x20, subscript alone 0x40, both together
// neither), the run's face or else the page setup's default face, and the
// run's size or else the default size; then the run's characters are
// written. Runs that reach past the text are cut at its end.

class COutputWriter;
class CStyledString;

void WriteStyledRuns(COutputWriter& writer, const CStyledString& text);

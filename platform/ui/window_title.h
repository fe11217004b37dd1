#pragma once
// Window titles as the toolkit shows them. Once the program has given the
// toolkit its display name ("Bibrex 4"), the toolkit appends " — Bibrex 4"
// to the title of every window that does not already end with it, and shows
// the name alone for an empty title. A window whose own title would only
// name the program (the main window, a message box titled "Bibrex") is
// therefore given an empty title, so the name shows once; a maximised
// document window then makes the main window's title its own ("papers —
// Bibrex 4") instead of "Bibrex 4 - [papers] — Bibrex 4".

#include <QString>

// title, or an empty title when a display name is set and title is that name
// or its first word(s) ("Bibrex" of "Bibrex 4").
QString ProgramWindowTitle(const QString& title);

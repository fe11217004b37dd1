#pragma once
// The program's icon (icon resource 1): a blue card index box holding a
// white record card with a red tab. resources/desktop/bibrex.svg is the same
// drawing for the desktop (installed as the "bibrex" icon); here it is
// painted at the usual sizes, so no image plug-in is needed.

#include <QColor>
#include <QIcon>

// The icon at 16, 24, 32, 48, 64, 128 and 256 pixels.
QIcon ProgramIcon();
// Its box colour (tests look for it).
inline constexpr QRgb kProgramIconBoxColour = 0xff1f5fa8;

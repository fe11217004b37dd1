#pragma once
// The opener of OpenURLInBrowser (framework/open_url.h) on the desktop:
// QDesktopServices hands each checked URL to the program the desktop
// chooses for it. No shell is involved.

// Installs the opener; the application calls it once at start-up.
void InstallQtUrlOpener();

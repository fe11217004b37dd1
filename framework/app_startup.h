#pragma once
// The start-up decisions of the application object that need no window, so
// that they can be tested without one: the settings reset of a start with
// Shift held, where and how the main window first shows, the clamping of a
// stored placement to the screens there are, and the first documents.
//
// Order of start-up (the window half, framework/ui/application_window.h,
// runs it): single instance; session bus; profile; ResetSettingsOnRequest;
// command line; splash; document manager, recent-file list and the six
// templates; LoadStartupData (search paths, workforms, folding table,
// program path, recent lists); main frame; ChooseStartPlacement and
// ClampPlacementToScreens; OpenFirstDocuments; show.

#include <span>

#include "base/window_placement.h"
#include "platform/core/types.h"

class CBibrexApp;
class CCommandLineInfo;

// Show commands beyond those of window_placement.h.
inline constexpr UINT SW_SHOWMINNOACTIVE = 7;

// Deletes the whole application key (every section and value below it) when
// shiftHeld, and makes every setting object read the profile afresh. TRUE
// when it did.
BOOL ResetSettingsOnRequest(bool shiftHeld);

// How the main window shows first.
struct StartPlacement {
    bool hasPlacement = false;   // apply placement (else just show with showCmd)
    WindowPlacement placement;   // the stored one, adjusted as below
    UINT showCmd = SW_SHOWNORMAL;
};

// From the placement stored under "Application Options":
//  - automation or embedding start: the show command is 7 (minimised, not
//    activated); a stored maximised placement keeps "restore to maximised";
//  - normal start with show command 1: the stored show command is adopted;
//    with another show command, that one goes into the placement (the
//    stored position stays);
//  - nothing stored: 1 becomes 3 (maximised).
StartPlacement ChooseStartPlacement(bool automated, UINT startShowCmd = SW_SHOWNORMAL);

// A screen's usable area, right and bottom exclusive.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Keeps a stored normal position usable on the screens that exist now: a
// window larger than the screen it is on is shrunk to it, and one whose
// title strip (the top kTitleStrip pixels) lies on no screen is moved onto
// the screen it overlaps most, else the first. No screens: unchanged.
inline constexpr int kTitleStrip = 24;
void ClampPlacementToScreens(WindowPlacement& wp, std::span<const ScreenRect> screens);

// The first documents: the command line's command when it is not File New;
// otherwise the documents of the last run, and when none reopened, the
// multi-select Open prompt (title 61440, flags 0x5200) whose files open in
// the order chosen. Cancelling leaves the frame empty.
void OpenFirstDocuments(CBibrexApp& app, const CCommandLineInfo& info);

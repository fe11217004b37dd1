/*
 * Decides how the program starts: whether the stored settings are wiped, how the main window is
 * placed and shown, and which documents open first. ChooseStartPlacement combines the stored
 * placement with the requested show command, and ClampPlacementToScreens then fits the rectangle
 * to the present screens. A reset has to come before the placement is read, since both work on the
 * profile. OpenFirstDocuments falls back from the command line to the last files and then to a
 * prompt.
 */
#include "framework/app_startup.h"

#include <algorithm>

#include "framework/app_command_line.h"
#include "base/option_settings.h"
#include "framework/open_files.h"
#include "platform/core/doc_manager.h"
#include "platform/core/ui_services.h"

BOOL ResetSettingsOnRequest(bool shiftHeld) {
    if (!shiftHeld) return FALSE;
    // A missing key is no error: there is simply nothing to delete.
    ui::Profile().DeleteTree(CString(profile::kApplicationKey));
    ResetOptionSettings();
    return TRUE;
}

StartPlacement ChooseStartPlacement(bool automated, UINT startShowCmd) {
    StartPlacement start;
    WindowPlacement wp;
    const bool stored = ReadWindowPlacement(profile::kApplicationOptions, wp);
    if (automated) {
        start.showCmd = SW_SHOWMINNOACTIVE;
        if (stored) {
            // Must run before showCmd is overwritten, or the fact that the window was maximised
            // would be lost.
            if (wp.showCmd == SW_SHOWMAXIMIZED) wp.flags |= WPF_RESTORETOMAXIMIZED;
            wp.showCmd = SW_SHOWMINNOACTIVE;
            start.hasPlacement = true;
            start.placement = wp;
        }
        return start;
    }
    if (stored) {
        // SW_SHOWNORMAL counts as no special request, so the stored command wins: a start with 1
        // and a stored 3 shows maximised, while a start with 7 puts 7 into the placement.
        if (startShowCmd == SW_SHOWNORMAL)
            startShowCmd = wp.showCmd;
        else
            wp.showCmd = startShowCmd;
        start.hasPlacement = true;
        start.placement = wp;
    } else if (startShowCmd == SW_SHOWNORMAL) {
        startShowCmd = SW_SHOWMAXIMIZED;
    }
    start.showCmd = startShowCmd;
    return start;
}

namespace {

long Overlap(const WindowPlacement& wp, const ScreenRect& s) {
    const long w = std::min(wp.right, s.right) - std::max(wp.left, s.left);
    const long h = std::min(wp.bottom, s.bottom) - std::max(wp.top, s.top);
    // Both sides are tested, as two negative lengths would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

bool TitleStripVisible(const WindowPlacement& wp, const ScreenRect& s) {
    const int stripBottom = std::min(wp.bottom, wp.top + kTitleStrip);
    return std::min(wp.right, s.right) > std::max(wp.left, s.left) &&
           std::min(stripBottom, s.bottom) > std::max(wp.top, s.top);
}

}  // namespace

void ClampPlacementToScreens(WindowPlacement& wp, std::span<const ScreenRect> screens) {
    if (screens.empty() || wp.right <= wp.left || wp.bottom <= wp.top) return;
    // The screen the window overlaps most (the first when it overlaps none).
    const ScreenRect* best = &screens.front();
    long bestOverlap = 0;
    for (const ScreenRect& s : screens) {
        const long o = Overlap(wp, s);
        if (o > bestOverlap) {
            bestOverlap = o;
            best = &s;
        }
    }
    const ScreenRect& s = *best;
    const int width = std::min(wp.right - wp.left, s.right - s.left);
    const int height = std::min(wp.bottom - wp.top, s.bottom - s.top);
    wp.right = wp.left + width;
    wp.bottom = wp.top + height;
    // A window whose title strip can be reached stays where it is.
    for (const ScreenRect& each : screens)
        if (TitleStripVisible(wp, each)) return;
    // Move it onto the chosen screen, keeping it as far as possible where it was.
    const int left = std::clamp(wp.left, s.left, s.right - width);
    // For both edges the size was already cut to the screen, so the upper limit is not below the
    // lower one, as std::clamp requires. A window 800 wide at left 3000 on a screen from 0 to 1920
    // moves to 1120.
    const int top = std::clamp(wp.top, s.top, s.bottom - height);
    wp.left = left;
    wp.top = top;
    wp.right = left + width;
    wp.bottom = top + height;
}

void OpenFirstDocuments(CBibrexApp& app, const CCommandLineInfo& info) {
    if (info.m_nShellCommand != CCommandLineInfo::FileNew) {
        ProcessShellCommand(app, info);
        return;
    }
    if (app.ReloadLastFiles()) return;
    CStringArray paths;
    if (!app.PromptForFileNames(paths, CString(), AFX_IDS_OPENFILE,
                                OFN_SHAREAWARE | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, TRUE))
        return;
    for (const CString& path : paths) app.OpenDocumentFile(path);
}

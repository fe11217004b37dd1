/*
 * Turns the program's arguments into a command with its file and printer names, then runs that
 * command on the application. ParseCommandLine decides for each argument whether it is a switch or
 * plain text and hands it to ParseParam, which fills the CCommandLineInfo fields. The argument
 * marked last makes ParseLast settle the command and the splash flag, so a last call has to come
 * even when there is nothing to pass. ProcessShellCommand reads the result and must run after the
 * parsing.
 */
#include "framework/app_command_line.h"

#include <array>
#include <string_view>

#include "framework/open_files.h"

namespace {

// Folds only A to Z, so other bytes must match exactly and the locale plays no part.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i], y = b[i];
        const char lx = (x >= 'A' && x <= 'Z') ? char(x - 'A' + 'a') : x;
        const char ly = (y >= 'A' && y <= 'Z') ? char(y - 'A' + 'a') : y;
        if (lx != ly) return false;
    }
    return true;
}

// A '/' argument counts as a switch only when its whole name is listed here: "/p" is one,
// "/p/a.txt" is a file path. A name added to ParseParam needs an entry here to work with '/'.
constexpr std::array<std::string_view, 7> kSwitchNames = {
    "p", "pt", "dde", "embedding", "automation", "unregister", "unregserver",
};

bool IsKnownSwitch(std::string_view name) {
    for (std::string_view known : kSwitchNames)
        if (EqualNoCase(name, known)) return true;
    return false;
}

}  // namespace

void CCommandLineInfo::ParseParam(const CString& param, BOOL bFlag, BOOL bLast) {
    if (bFlag) {
        if (EqualNoCase(param, "pt")) {
            m_nShellCommand = FilePrintTo;
            m_nPrintToArgs = 4;
        } else if (EqualNoCase(param, "p")) {
            m_nShellCommand = FilePrint;
        } else if (EqualNoCase(param, "unregister") || EqualNoCase(param, "unregserver")) {
            m_nShellCommand = AppUnregister;
        } else if (EqualNoCase(param, "dde")) {
            m_nShellCommand = FileDDE;
        } else if (EqualNoCase(param, "embedding")) {
            m_bRunEmbedded = TRUE;
        } else if (EqualNoCase(param, "automation")) {
            m_bRunAutomated = TRUE;
        }
    } else if (m_nPrintToArgs > 0) {
        // -pt FILE PRINTER DRIVER PORT, in that order.
        switch (m_nPrintToArgs--) {
        // The value tested is the count before the decrement, so the four arguments arrive as 4,
        // 3, 2 and 1, and the last one falls to default.
        case 4: m_strFileName = param; break;
        case 3: m_strPrinterName = param; break;
        case 2: m_strDriverName = param; break;
        default: m_strPortName = param; break;
        }
    } else if (m_strFileName.empty()) {
        m_strFileName = param;
    }
    ParseLast(bLast);
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
    if (!bLast) return;
    if (m_nShellCommand == FileNew && !m_strFileName.empty()) m_nShellCommand = FileOpen;
    m_bShowSplash = (m_bRunEmbedded || m_bRunAutomated || (m_nShellCommand != FileNew && m_nShellCommand != FileOpen))
                        ? FALSE
                        : TRUE;
}

void ParseCommandLine(const CStringArray& args, CCommandLineInfo& info) {
    bool filesOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const CString& arg = args[i];
        const BOOL last = i + 1 == args.size() ? TRUE : FALSE;
        if (!filesOnly && arg == "--") {
            filesOnly = true;
            // An empty plain argument names nothing but still carries the last mark to ParseLast.
            if (last) info.ParseParam(CString(), FALSE, TRUE);
            continue;
        }
        if (!filesOnly && arg.size() > 1 && arg[0] == '-') {
            // Both "-p" and "--p" give "p"; a lone "-" is too short for this branch and is taken
            // as a file name.
            const std::size_t skip = arg.size() > 2 && arg[1] == '-' ? 2 : 1;
            info.ParseParam(arg.substr(skip), TRUE, last);
        } else if (!filesOnly && arg.size() > 1 && arg[0] == '/' && IsKnownSwitch(std::string_view(arg).substr(1))) {
            info.ParseParam(arg.substr(1), TRUE, last);
        } else if (arg.empty()) {
            // An empty argument names no file.
            if (last) info.ParseParam(CString(), TRUE, TRUE);
        } else {
            info.ParseParam(arg, FALSE, last);
        }
    }
    if (args.empty()) info.ParseParam(CString(), TRUE, TRUE);
}

BOOL ProcessShellCommand(CBibrexApp& app, const CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        app.OnFileNew();
        return TRUE;
    case CCommandLineInfo::FileOpen:
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        if (info.m_strFileName.empty()) return FALSE;
        return app.OpenDocumentFile(info.m_strFileName) != nullptr ? TRUE : FALSE;
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::AppUnregister:
    case CCommandLineInfo::FileNothing:
        break;
    }
    return FALSE;
}

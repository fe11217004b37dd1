#pragma once
// The program's command line, parsed as the framework parses it, and the
// shell command it asks for.
//
//   bibrex [switches] [file]
//
// Switches start with '-' (or "--"); the framework's Windows-style '/' form
// is accepted too, but only for the switch names below, since on this
// system a leading '/' starts an absolute path. Names ignore letter case:
//
//   -Embedding    started by automation to embed: no splash
//   -Automation   started by an automation client: no splash
//   -p FILE       print FILE
//   -pt FILE PRINTER DRIVER PORT   print FILE on a given printer
//   -dde          wait for a DDE command
//   -Unregister, -Unregserver      remove the program's registration
//   --            everything after it is a file name
//
// The first argument that is no switch is the file; with it the command
// becomes FileOpen (unless a print switch came). Every switch but the
// file-open form clears the splash. Unknown switches are ignored, as the
// framework ignores them.

#include "platform/core/types.h"

class CBibrexApp;

class CCommandLineInfo {
public:
    enum ShellCommand {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppUnregister,
        FileNothing = -1,
    };

    virtual ~CCommandLineInfo() = default;

    // One argument: param without its switch prefix when bFlag; bLast for
    // the last argument.
    virtual void ParseParam(const CString& param, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    ShellCommand m_nShellCommand = FileNew;
    CString m_strFileName;  // a path: file-system bytes
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

private:
    void ParseLast(BOOL bLast);
    int m_nPrintToArgs = 0;  // -pt arguments still to come
};

// Parses args (without the program name) into info.
void ParseCommandLine(const CStringArray& args, CCommandLineInfo& info);

// Carries out the parsed command: File New, open the file (printing opens
// it: the print job comes with the printing code), nothing for the others.
// TRUE when the command did what it asked.
BOOL ProcessShellCommand(CBibrexApp& app, const CCommandLineInfo& info);

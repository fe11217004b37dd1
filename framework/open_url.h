#pragma once
// OpenURLInBrowser: opens the text of a record's location field (or any
// address the user asked for) in the program the desktop chooses for it,
// after checking what kind of address it is:
//
//   text                                   what happens
//   http://... https://... (any case)      handed to the opener
//   www.example.org/...                    as http://www.example.org/...
//   mailto:...                             handed to the opener
//   file:///path, file://localhost/path    the user is asked first (a file
//   /path, ~/path                          may be a program); Yes opens it
//   anything else (other schemes, a        refused with a message naming
//   relative name, control characters,     the address
//   file://otherhost/...)
//
// Leading and trailing white space is ignored. The opener (installed by the
// window layer: QDesktopServices) receives an absolute URL as UTF-8; no
// shell ever sees the text. Without an opener nothing is opened.

#include <functional>
#include <string>

#include "platform/core/types.h"

// The kinds of address the check tells apart.
enum class UrlKind { Web, Mail, LocalFile, Refused };

struct UrlCheck {
    UrlKind kind = UrlKind::Refused;
    std::string url;  // the URL to open (UTF-8); empty when refused
};

// Classifies text (program text, Windows-1252) and builds the URL to open;
// a plain path becomes a file: URL with its bytes percent-encoded, "~/"
// taken from $HOME.
UrlCheck CheckUrlText(const CString& text);

// Opens an absolute URL (UTF-8); false when nothing could open it.
using UrlOpener = std::function<bool(const std::string& url)>;
// Installs the opener; returns the one installed before.
UrlOpener SetUrlOpener(UrlOpener opener);

// Checks text, asks before opening a local file, and hands the URL to the
// opener. FALSE when the text was refused (message shown), the user said
// No, or the opener failed (message shown).
BOOL OpenURLInBrowser(const CString& text);

// The messages (program text; %1 is the address).
inline constexpr const char* kUrlRefusedMessage =
    "\"%1\" is not an address that can be opened here. Only web addresses (http, https), e-mail "
    "addresses (mailto) and files are opened.";
inline constexpr const char* kUrlConfirmFileMessage =
    "Open the file \"%1\"?\n\nA file can be a program or a document that runs one. Open it only "
    "when you trust it.";
inline constexpr const char* kUrlOpenFailedMessage = "\"%1\" could not be opened: no program accepted it.";

#pragma once
// The text of a file shown in the import window, and back.
//
// The window holds program text (Windows-1252) with a carriage return
// between lines. A file read into it is taken as UTF-8 when it starts with
// the UTF-8 byte-order mark or is well-formed UTF-8 holding a multi-byte
// character (LooksLikeUtf8); otherwise its bytes are program text already.
// Each line end (CR LF, LF, or CR) becomes one CR. How the file was written
// (its encoding, its byte-order mark and the first line end it used) is
// remembered, so that saving the window writes the text back the same way:
// a file that is not edited is written back byte for byte, apart from mixed
// line ends, which all take the first one's form.
//
//   "a\r\nb\r\n"   ->  text "a\rb\r", line end CR LF, not UTF-8
//   "K\xC3\xB6ln\n" ->  text "K\xF6ln\r", line end LF, UTF-8
//
// A character of a UTF-8 file that Windows-1252 lacks becomes "?".

#include "platform/core/types.h"

struct CImportTextForm {
    bool utf8 = false;
    bool byteOrderMark = false;
    CString lineEnd = "\n";  // a file without any line end is written with LF
};

// The file's bytes as the window's text; form says how they were written.
CString DecodeImportFileText(const CString& bytes, CImportTextForm& form);
// The window's text as file bytes in form.
CString EncodeImportFileText(const CString& text, const CImportTextForm& form);

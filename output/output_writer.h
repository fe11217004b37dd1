#pragma once
// COutputWriter: the one interface through which formatted text leaves the
// formatting engine, and CFileOutputWriter, the base of the writers that
// produce a file.
//
// A writer holds the current font, the current paragraph format and the page
// setup (font_spec.h) as public members that its drivers assign, and receives
// text in pieces. Every driver keeps one calling order:
//
//   page filled -> BeginDocument -> para = page.para -> BeginBody
//     -> { Write | WriteString | WriteChar, with font (and para) changed
//          between them }* -> EndBody -> EndDocument
//
// A writer serves one document. Write cuts its text into pieces with
// SplitControls and hands each to WriteText, so WriteText sees pieces of at
// least one character that hold a control character (TAB, LF, FF, CR), if at
// all, only as their last character.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "output/font_spec.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

class CFile;

// A callable that receives one piece (pointer and length). It refers to the
// callable it is made from without owning it, so it must not outlive the
// expression that makes it (pass it straight to SplitControls).
class CPieceSink {
public:
    template <class F,
              class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, CPieceSink>>>
    CPieceSink(F&& f)  // NOLINT: converts from any callable on purpose
        : m_object(const_cast<void*>(static_cast<const void*>(&f))),
          m_call([](void* object, const char* piece, int length) {
              (*static_cast<std::remove_reference_t<F>*>(object))(piece, length);
          }) {}

    void operator()(const char* piece, int length) const { m_call(m_object, piece, length); }

private:
    void* m_object;
    void (*m_call)(void*, const char*, int);
};

class COutputWriter : public CObject {
    DECLARE_DYNAMIC(COutputWriter)
public:
    ~COutputWriter() override = default;

    virtual void BeginDocument() {}
    virtual void EndDocument() {}
    virtual void BeginBody() {}
    // SplitControls on the text, each piece to WriteText. A length of 0 or
    // less writes nothing.
    virtual void Write(const char* text, int length);
    // Write with a NUL-terminated text.
    virtual void WriteString(const char* text);
    // Write with one character.
    virtual void WriteChar(char c);
    virtual void EndBody() {}
    // Cuts the text after every TAB, LF, FF and CR (VT does not cut); each
    // piece, its cutting character last, goes to sink in order, and the text
    // after the last cutting character is the last piece. No empty piece is
    // ever made.
    virtual void SplitControls(const char* text, int length, CPieceSink sink);
    // Receives one piece; the base class ignores it.
    virtual void WriteText(const char* piece, int length);

    CFontSpec font;    // of the text written next
    CParaFormat para;  // of the paragraph written next
    CPageSetup page;

protected:
    COutputWriter() = default;
};

// A writer into a file: one it opens and owns (OpenFile) or one the caller
// owns (AttachFile). Bytes are gathered in memory and handed to the file when
// enough have gathered and at EndBody and EndDocument, so a driver that keeps
// the calling order finds every byte in the file once EndDocument returns.
// Write errors reach the caller as the file's own exceptions, from the call
// that hands the bytes over.
class CFileOutputWriter : public COutputWriter {
    DECLARE_DYNAMIC(CFileOutputWriter)
public:
    // Deletes (and so closes) an owned file; bytes still gathered are handed
    // over first, ignoring errors (a driver that wants to see them ends the
    // document).
    ~CFileOutputWriter() override;
    CFileOutputWriter(const CFileOutputWriter&) = delete;
    CFileOutputWriter& operator=(const CFileOutputWriter&) = delete;

    // Creates and opens path (modeCreate | modeReadWrite | shareExclusive: an
    // existing file is emptied) as an owned file. Throws the CFileException
    // of the failed open; the writer then has no file.
    void OpenFile(const char* path);
    // Writes into file, which the caller keeps open and deletes.
    void AttachFile(CFile* file);

    void EndBody() override;

    BOOL ownsFile = FALSE;
    CFile* file = nullptr;

protected:
    CFileOutputWriter() = default;

    // Adds bytes to the file (gathered; see the class comment).
    void PutBytes(const char* bytes, std::size_t count);
    // Hands the gathered bytes to the file.
    void FlushBytes();
    // Hands the gathered bytes over, then closes an owned file (the file
    // object is deleted with the writer).
    void CloseOwnedFile();

private:
    static constexpr std::size_t kGatherLimit = 16 * 1024;
    CString m_pending;
};

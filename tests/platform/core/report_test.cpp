/*
 * Checks how exceptions become message boxes, and when they stay silent. Scripted message boxes
 * and clipboards are installed for the length of a scope and record what the code under test does,
 * so no real window or clipboard is needed. Table-driven cases throw a real exception, catch it as
 * CException and pass it to the reporting function, which also tests the choice by dynamic type. A
 * CUserException means that the user has already been told, so it ends a command without a further
 * message; the command guard and the clipboard guard both build on that rule.
 */
#include "platform/core/report.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <functional>
#include <new>
#include <stdexcept>

#include "platform/core/string_resource.h"
#include "tests/support/scripted_ui.h"

namespace {

using bxtest::ScriptedClipboard;
using bxtest::ScriptedMessageBox;
using bxtest::ScopedClipboard;
using bxtest::ScopedMessageBox;

const CString kPath = "/home/ada/Database/Papers.bdt";

// ---- ReportSaveLoadException ---------------------------------------------------

struct SaveLoadCase {
    std::string name;
    std::function<void()> thrower;  // throws the exception to report; empty: none
    bool saving;
    // Shown when the exception does not call for a more exact message, and passed as the help id
    // in either case.
    UINT defaultId;
    UINT expectedId;  // 0: nothing shown
};

// The system error -1 stands for no particular errno, so these cases are judged by the cause alone
// and can't be taken for the EISDIR folder case.
CFileException FileError(int cause, CString name = {}) { return CFileException(cause, -1, std::move(name)); }

// The fixed rows cover each kind of exception; the loop at the end adds 30 more, the 15 file
// causes with and without a file name. Each row holds a function that throws, so that the test
// catches the exception with its real type.
std::vector<SaveLoadCase> SaveLoadCases() {
    std::vector<SaveLoadCase> cases = {
        {"no exception", nullptr, false, AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_TO_OPEN_DOC},
        {"no exception, saving", nullptr, true, AFX_IDP_FAILED_TO_CREATE_DOC, AFX_IDP_FAILED_TO_CREATE_DOC},
        {"user exception", [] { throw CUserException(); }, false, AFX_IDP_FAILED_TO_OPEN_DOC, 0},
        {"memory", [] { throw CMemoryException(); }, false, AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_TO_OPEN_DOC},
        {"automation", [] { throw COleDispatchException("Bad call"); }, false, AFX_IDP_FAILED_TO_OPEN_DOC,
         AFX_IDP_FAILED_TO_OPEN_DOC},
        {"not supported", [] { throw CNotSupportedException(); }, true, AFX_IDP_FAILED_TO_SAVE_DOC,
         AFX_IDP_FAILED_TO_SAVE_DOC},
        // Archive causes: end of file, bad index, bad class and bad schema are
        // a file of the wrong format; the others keep the caller's message.
        {"archive generic", [] { throw CArchiveException(CArchiveException::generic); }, false,
         AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_TO_OPEN_DOC},
        {"archive readOnly", [] { throw CArchiveException(CArchiveException::readOnly); }, false,
         AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_TO_OPEN_DOC},
        {"archive endOfFile", [] { throw CArchiveException(CArchiveException::endOfFile); }, false,
         AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_INVALID_FORMAT},
        {"archive writeOnly", [] { throw CArchiveException(CArchiveException::writeOnly); }, true,
         AFX_IDP_FAILED_TO_SAVE_DOC, AFX_IDP_FAILED_TO_SAVE_DOC},
        {"archive badIndex", [] { throw CArchiveException(CArchiveException::badIndex); }, false,
         AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_INVALID_FORMAT},
        {"archive badClass", [] { throw CArchiveException(CArchiveException::badClass); }, false,
         AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_INVALID_FORMAT},
        {"archive badSchema", [] { throw CArchiveException(CArchiveException::badSchema); }, false,
         AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_INVALID_FORMAT},
        {"archive badSchema, saving", [] { throw CArchiveException(CArchiveException::badSchema); }, true,
         AFX_IDP_FAILED_TO_CREATE_DOC, AFX_IDP_FAILED_INVALID_FORMAT},
        // File causes with and without a file name: the message is formatted
        // with the caller's path either way.
        {"file accessDenied, load, unnamed", [] { throw FileError(CFileException::accessDenied); }, false,
         AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_ACCESS_READ},
        {"file accessDenied, save, unnamed", [] { throw FileError(CFileException::accessDenied); }, true,
         AFX_IDP_FAILED_TO_CREATE_DOC, AFX_IDP_FAILED_ACCESS_WRITE},
        {"file accessDenied, save, named", [] { throw FileError(CFileException::accessDenied, "/tmp/x.bdx"); },
         true, AFX_IDP_FAILED_TO_CREATE_DOC, AFX_IDP_FAILED_ACCESS_WRITE},
        // A folder opened as a file: access is denied by the system, and the
        // message says what the path is, loading or saving.
        {"folder, load", [] { throw CFileException(CFileException::accessDenied, EISDIR); }, false,
         AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_IS_FOLDER},
        {"folder, save, named", [] { throw CFileException(CFileException::accessDenied, EISDIR, "/tmp/d"); }, true,
         AFX_IDP_FAILED_TO_SAVE_DOC, AFX_IDP_FAILED_IS_FOLDER},
        {"file diskFull, save", [] { throw FileError(CFileException::diskFull); }, true, AFX_IDP_FAILED_TO_SAVE_DOC,
         AFX_IDP_FAILED_DISK_FULL},
        {"file diskFull, load", [] { throw FileError(CFileException::diskFull, kPath); }, false,
         AFX_IDP_FAILED_TO_OPEN_DOC, AFX_IDP_FAILED_DISK_FULL},
    };
    // Every file cause, loading, with a file name and without.
    const UINT expectedByCause[] = {
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 0 none
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 1 generic
        AFX_IDP_FAILED_INVALID_PATH, // 2 fileNotFound
        AFX_IDP_FAILED_INVALID_PATH, // 3 badPath
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 4 tooManyOpenFiles
        AFX_IDP_FAILED_ACCESS_READ,  // 5 accessDenied
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 6 invalidFile
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 7 removeCurrentDir
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 8 directoryFull
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 9 badSeek
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 10 hardIO
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 11 sharingViolation
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 12 lockViolation
        AFX_IDP_FAILED_DISK_FULL,    // 13 diskFull
        AFX_IDP_FAILED_TO_OPEN_DOC,  // 14 endOfFile
    };
    // The cause is used as an index into expectedByCause, so the array must keep the order of the
    // cause values and have an entry for each, up to endOfFile at 14.
    for (int cause = 0; cause <= CFileException::endOfFile; ++cause) {
        for (bool named : {false, true}) {
            // The named rows carry a path other than the caller's. The message must still show the
            // caller's, so a report that took the exception's own path would fail here. The lambda
            // copies cause and named because it runs after the loop has ended.
            cases.push_back({"file cause " + std::to_string(cause) + (named ? ", named" : ", unnamed"),
                             [cause, named] { throw FileError(cause, named ? CString("/other/file.bdt") : CString()); },
                             false, AFX_IDP_FAILED_TO_OPEN_DOC, expectedByCause[cause]});
        }
    }
    return cases;
}

TEST(ReportSaveLoadException, EachCauseShowsItsMessageWithThePath) {
    for (const SaveLoadCase& c : SaveLoadCases()) {
        SCOPED_TRACE(c.name);
        // A fresh box for each case keeps the count of messages below to this case alone.
        ScriptedMessageBox box;
        ScopedMessageBox install(box);
        if (!c.thrower) {
            // A null exception is valid input and gives the caller's default message.
            ReportSaveLoadException(kPath, nullptr, c.saving, c.defaultId);
        } else {
            try {
                c.thrower();
                FAIL() << "the case throws nothing";
            } catch (const CException& e) {
                // The report has to happen inside the handler, while the caught exception still
                // exists.
                ReportSaveLoadException(kPath, &e, c.saving, c.defaultId);
            }
        }
        if (c.expectedId == 0) {
            EXPECT_TRUE(box.Messages().empty());
            continue;
        }
        ASSERT_EQ(box.Messages().size(), 1u);
        const auto& m = box.Messages()[0];
        EXPECT_EQ(m.text, FormatMessageId(c.expectedId, kPath));
        EXPECT_EQ(m.style, UINT(MB_ICONEXCLAMATION));
        // The help id stays the caller's default even when the text is a more exact one: a full
        // disk while saving shows AFX_IDP_FAILED_DISK_FULL but keeps the help of
        // AFX_IDP_FAILED_TO_SAVE_DOC.
        EXPECT_EQ(m.helpId, c.defaultId);
    }
}

TEST(ReportSaveLoadException, AFileExceptionsOwnTextIsShownUnchanged) {
    ScriptedMessageBox box;
    ScopedMessageBox install(box);
    CFileException e(CFileException::accessDenied, 13, kPath);
    // Without this text the cause accessDenied while saving would give the
    // AFX_IDP_FAILED_ACCESS_WRITE message, as the table above expects.
    e.m_strMessage = "The volume is locked by its owner.";
    ReportSaveLoadException(kPath, &e, true, AFX_IDP_FAILED_TO_CREATE_DOC);
    EXPECT_EQ(box.Single().text, "The volume is locked by its owner.");
    EXPECT_EQ(box.Single().helpId, UINT(AFX_IDP_FAILED_TO_CREATE_DOC));
    // The caller's exception is not changed by the report.
    CFileException unnamed(CFileException::fileNotFound);
    // The report needs a path for its text, but it must not store the caller's path in the
    // exception it was given.
    ReportSaveLoadException(kPath, &unnamed, false, AFX_IDP_FAILED_TO_OPEN_DOC);
    EXPECT_TRUE(unnamed.m_strFileName.empty());
}

TEST(ReportSaveLoadException, OwnTextIsCutAt255Characters) {
    ScriptedMessageBox box;
    ScopedMessageBox install(box);
    CFileException e(CFileException::generic);
    // 45 characters over the limit, so the last check shows both that the text is cut and where.
    e.m_strMessage = CString(300, 'x');
    ReportSaveLoadException(kPath, &e, false, AFX_IDP_FAILED_TO_OPEN_DOC);
    EXPECT_EQ(box.Single().text, CString(255, 'x'));
}

TEST(ReportSaveLoadException, PathIsShownInTheProgramsCodePage) {
    ScriptedMessageBox box;
    ScopedMessageBox install(box);
    // The path comes in as UTF-8, where C3 BC is one letter, and is shown as the single byte FC.
    // The literal is split because the "c" of "cher" is a hex digit and would otherwise be read as
    // part of the escape.
    ReportSaveLoadException("/home/ada/B\xC3\xBC" "cher.bdt", nullptr, false, AFX_IDP_FAILED_TO_OPEN_DOC);
    EXPECT_EQ(box.Single().text, FormatMessageId(AFX_IDP_FAILED_TO_OPEN_DOC, "/home/ada/B\xFC" "cher.bdt"));
}

// ---- ReportException -------------------------------------------------------------

struct ReportCase {
    const char* name;
    std::function<void()> thrower;
    // A function, so that a row can build its text with the same calls the program uses and need
    // not repeat the wording.
    std::function<CString()> expected;  // "" : nothing shown
};

TEST(ReportException, ShowsTheExceptionsOwnTextOrNothing) {
    // Checked first because an empty expected text means "nothing shown" in the table. If the
    // resource were missing, the rows that use it would expect silence instead of this message.
    const CString noText = LoadStringResource(AFX_IDP_NO_ERROR_AVAILABLE);
    ASSERT_FALSE(noText.empty());
    const ReportCase cases[] = {
        {"user exception", [] { throw CUserException(); }, [] { return CString(); }},
        {"automation with description", [] { throw COleDispatchException("Invalid search expression."); },
         [] { return CString("Invalid search expression."); }},
        {"automation without description", [] { throw COleDispatchException(""); }, [] { return CString(); }},
        {"memory", [] { throw CMemoryException(); },
         [] {
             CString t;
             CMemoryException().GetErrorMessage(t);
             return t;
         }},
        {"archive", [] { throw CArchiveException(CArchiveException::badSchema); },
         [] {
             CString t;
             CArchiveException(CArchiveException::badSchema).GetErrorMessage(t);
             return t;
         }},
        {"file with its own text",
         [] {
             // The message is set after construction, which is why this row throws a named object;
             // its own text must win over the description of the cause and path.
             CFileException e(CFileException::hardIO, 5, kPath);
             e.m_strMessage = "The drive was removed.";
             throw e;
         },
         [] { return CString("The drive was removed."); }},
        {"file without text, named", [] { throw FileError(CFileException::fileNotFound, kPath); },
         [] { return FormatMessageId(UINT(AFX_IDP_FILE_CAUSE) + CFileException::fileNotFound, kPath); }},
        {"file without text, unnamed", [] { throw FileError(CFileException::diskFull); },
         [noText] { return noText; }},
        {"plain exception", [] { throw CException(); }, [noText] { return noText; }},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageBox box;
        ScopedMessageBox install(box);
        try {
            c.thrower();
        } catch (const CException& e) {
            ReportException(e);
        }
        const CString expected = c.expected();
        // Silence is expected for a CUserException and for an automation exception with an empty
        // description. Everything else has to show exactly one box.
        if (expected.empty()) {
            EXPECT_TRUE(box.Messages().empty());
        } else {
            ASSERT_EQ(box.Messages().size(), 1u);
            EXPECT_EQ(box.Messages()[0].text, expected);
            // Plain reports use MB_OK, unlike the exclamation icon of the load and save reports.
            EXPECT_EQ(box.Messages()[0].style, UINT(MB_OK));
        }
    }
}

TEST(ReportException, EveryFileCauseHasADescription) {
    // Starts at generic because none is not an error. Each exception is given a name, since an
    // unnamed one gets only the general "no error" text and would say nothing about its cause.
    for (int cause = CFileException::generic; cause <= CFileException::endOfFile; ++cause) {
        SCOPED_TRACE(cause);
        const CString text = GetReportText(FileError(cause, "/a/b.bdt"));
        EXPECT_NE(text.find("/a/b.bdt"), CString::npos) << text;
    }
    // A folder where a file was expected is named as one.
    EXPECT_EQ(GetReportText(CFileException(CFileException::accessDenied, EISDIR, "/a/notes")),
              "Could not open /a/notes: it is a folder, not a file.");
}

// ---- ShowMessageAndAbort and the command guard ------------------------------------

TEST(ShowMessageAndAbort, ShowsTheFormattedMessageThenAbandonsSilently) {
    ScriptedMessageBox box;
    ScopedMessageBox install(box);
    // The message is shown first and the CUserException follows, so the caller's remaining steps
    // are skipped without a second box.
    EXPECT_THROW(ShowMessageAndAbort(5284, "12x"), CUserException);
    EXPECT_EQ(box.Single().text, "\"12x\" is not a valid record number.");
    EXPECT_EQ(box.Single().style, UINT(MB_OK));
    EXPECT_EQ(box.Single().helpId, 0u);

    // The command that ran it reports nothing more.
    box.Clear();
    // The guard turns the exception into false. The count of 1 is the box from ShowMessageAndAbort
    // itself; 2 would mean that the guard had reported the same problem again.
    EXPECT_FALSE(CallGuarded([] { ShowMessageAndAbort(5284, "12x"); }));
    EXPECT_EQ(box.Messages().size(), 1u);
}

TEST(ShowMessageAndAbort, AbsentInsertsLeaveTheirMarkersEmpty) {
    ScriptedMessageBox box;
    ScopedMessageBox install(box);
    // Message 4115 has two markers and gets one insert, so the second comes out as "" and no raw
    // marker reaches the user.
    EXPECT_THROW(ShowMessageAndAbort(4115, "Nature"), CUserException);
    EXPECT_EQ(box.Single().text, "Replace existing \"Nature\" with \"\"?");
    box.Clear();
    // A message id the table lacks gives an empty box.
    EXPECT_THROW(ShowMessageAndAbort(4095), CUserException);
    // The box still appears and the command is still abandoned; only the text is empty.
    EXPECT_EQ(box.Single().text, "");
}

TEST(CallGuarded, ReportsWhatEscapesAHandlerAndReturnsFalse) {
    const CString noText = LoadStringResource(AFX_IDP_NO_ERROR_AVAILABLE);
    CString memoryText;
    // std::bad_alloc is expected to show the same text as a CMemoryException, so the wording is
    // taken from there.
    CMemoryException().GetErrorMessage(memoryText);
    const struct {
        const char* name;
        std::function<void()> handler;
        // True only when the handler returns normally; a silent CUserException also gives false,
        // so a caller can tell that the command did not finish.
        bool result;
        // The texts expected in the box, in order; an empty list means that nothing may be shown.
        CStringArray shown;
    } cases[] = {
        {"returns normally", [] {}, true, {}},
        {"user exception", [] { throw CUserException(); }, false, {}},
        {"file exception", [] { throw FileError(CFileException::fileNotFound, "/x"); }, false,
         {FormatMessageId(UINT(AFX_IDP_FILE_CAUSE) + CFileException::fileNotFound, "/x")}},
        {"bad_alloc", [] { throw std::bad_alloc(); }, false, {memoryText}},
        {"std exception", [] { throw std::runtime_error("index out of range"); }, false, {"index out of range"}},
        {"anything else", [] { throw 42; }, false, {noText}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageBox box;
        ScopedMessageBox install(box);
        EXPECT_EQ(CallGuarded(c.handler), c.result);
        EXPECT_EQ(box.Texts(), c.shown);
    }
}

TEST(CallGuarded, AMessageBoxThatThrowsDoesNotEscape) {
    // Fails while the guard is already reporting another exception. The guard has to contain this
    // second one too and still return false, or it would escape from the handler that was meant to
    // stop it.
    struct ThrowingBox : IMessageBox {
        int Show(const CString&, UINT, UINT) override { throw std::bad_alloc(); }
    } box;
    ScopedMessageBox install(box);
    EXPECT_FALSE(CallGuarded([] { throw CArchiveException(); }));
}

// ---- CClipboardGuard ------------------------------------------------------------

TEST(CClipboardGuard, FailingSetDataShowsTheSystemTextThrowsAndTheDestructorCloses) {
    ScriptedMessageBox box;
    ScopedMessageBox installBox(box);
    ScriptedClipboard clipboard;
    ScopedClipboard installClipboard(clipboard);
    clipboard.FailNext(ScriptedClipboard::Op::SetData, "Not enough memory resources are available.");
    {
        CClipboardGuard guard;
        guard.Open();
        guard.Empty();
        // The failure is shown with the system's text before the throw, so the exception that
        // leaves needs no report of its own.
        EXPECT_THROW(guard.SetData("Rich Text Format", {'{', '}'}), CUserException);
        // A failed SetData does not close the clipboard. That is left to the destructor, which
        // makes the one Close counted after the block.
        EXPECT_TRUE(guard.IsOpen());
        EXPECT_TRUE(clipboard.IsOpen());
    }
    EXPECT_FALSE(clipboard.IsOpen());
    EXPECT_EQ(clipboard.Calls(ScriptedClipboard::Op::Close), 1);
    EXPECT_EQ(box.Single().text, "Not enough memory resources are available.");
    EXPECT_EQ(box.Single().style, 0x40u);
}

TEST(CClipboardGuard, EachFailingOperationLeavesTheFlagAsItWas) {
    // Each row lets one operation fail and follows the guard's open flag, which decides whether
    // the destructor calls Close. A failed Open leaves it unset, so there are 0 closes; after a
    // failed Empty or SetData it is set, so the destructor makes 1.
    const struct {
        ScriptedClipboard::Op failing;
        bool openAfterFailure;  // the guard's flag
        int closeCalls;         // by the test's Close and the destructor
        bool published;         // the destructor's Close published the data
    } cases[] = {
        {ScriptedClipboard::Op::Open, false, 0, false},
        {ScriptedClipboard::Op::Empty, true, 1, false},
        {ScriptedClipboard::Op::SetData, true, 1, false},
        // Close failed: the flag stays set, so the destructor tries again.
        {ScriptedClipboard::Op::Close, true, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failing));
        ScriptedMessageBox box;
        ScopedMessageBox installBox(box);
        ScriptedClipboard clipboard;
        ScopedClipboard installClipboard(clipboard);
        clipboard.FailNext(c.failing, "Access is denied.");
        // Copied out of the guard in the handler, because the guard is gone by the time the checks
        // run.
        bool flag = false;
        {
            CClipboardGuard guard;
            // The first failing call jumps to the handler, so the later ones do not run; reaching
            // the line after Close means that the scripted failure did not take effect.
            try {
                guard.Open();
                guard.Empty();
                guard.SetData("Bibrex4.RecordListData", {1, 2, 3});
                guard.Close();
                ADD_FAILURE() << "no operation failed";
            } catch (const CUserException&) {
                flag = guard.IsOpen();
            }
        }
        EXPECT_EQ(flag, c.openAfterFailure);
        // In the Close row the test's own call fails and the destructor's retry succeeds, which
        // makes 2. FailNext affects one call only, so the retry goes through and the data is
        // published.
        EXPECT_EQ(clipboard.Calls(ScriptedClipboard::Op::Close), c.closeCalls);
        // Holds for all rows: whichever step failed, the clipboard must not stay open after the
        // guard is gone.
        EXPECT_FALSE(clipboard.IsOpen());
        // Single also shows that the destructor's retry adds no second message.
        EXPECT_EQ(box.Single().text, "Access is denied.");
        EXPECT_EQ(!clipboard.Published().empty(), c.published);
    }
}

TEST(CClipboardGuard, ASuccessfulCommandPublishesItsFormatsAndClosesOnce) {
    ScriptedMessageBox box;
    ScopedMessageBox installBox(box);
    ScriptedClipboard clipboard;
    ScopedClipboard installClipboard(clipboard);
    {
        CClipboardGuard guard;
        guard.Open();
        guard.Empty();
        guard.SetData("Rich Text Format", {'{', '}'});
        guard.SetData("Bibrex4.RecordListData", {7});
        guard.Close();
        // With the flag cleared by a successful Close, the destructor has nothing left to do, so
        // the total below stays at 1.
        EXPECT_FALSE(guard.IsOpen());
    }
    EXPECT_EQ(clipboard.Calls(ScriptedClipboard::Op::Close), 1);
    EXPECT_EQ(clipboard.Published().size(), 2u);
    EXPECT_TRUE(box.Messages().empty());
}

TEST(CClipboardGuard, AFailureWithoutASystemTextStillSaysSomething) {
    ScriptedMessageBox box;
    ScopedMessageBox installBox(box);
    ScriptedClipboard clipboard;
    ScopedClipboard installClipboard(clipboard);
    // The system gives no text for this failure, so the general message takes its place and the
    // user does not face an empty box.
    clipboard.FailNext(ScriptedClipboard::Op::Open, "");
    CClipboardGuard guard;
    EXPECT_THROW(guard.Open(), CUserException);
    EXPECT_EQ(box.Single().text, LoadStringResource(AFX_IDP_NO_ERROR_AVAILABLE));
}

}  // namespace

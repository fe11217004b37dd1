// The print loop on the virtual PDF printer: every page of a document made
// final and drawn once in order (pdfinfo and pdftotext read the file), a
// page range composing no further than its last page, an error that stops
// printing with one report and aborts the job, a failing start that prints
// nothing, and the print dialog's Cancel.

#include "output/ui/print_loop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QPrinter>
#include <QTimer>

#include "output/ui/printer_setup.h"
#include "output/ui/qt_text_measurer.h"
#include "platform/core/exceptions.h"
#include "output/page_writer.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/mem_file_system.h"
#include "tests/output/ui/counting_page_source.h"
#include "tests/output/ui/paragraph_feed.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

QString RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct PrintLoop : ::testing::Test {
    bxtest::TempDir dir;
    QString pdf = QString::fromStdString(dir.File("out.pdf"));
    std::unique_ptr<QPrinter> printer = CreateVirtualPrinter(pdf);
    QtTextMeasurer measurer;
    bxtest::ScriptedMessageBox messages;
    bxtest::ScopedMessageBox messageScope{messages};
};

TEST_F(PrintLoop, EveryPageIsMadeFinalAndDrawnOnceInOrder) {
    CCountingPageSource source(3);
    CPrinterGeometry begunOn;
    const CPrintResult result =
        BeginAndPrint(*printer, source, measurer, [&](const CPrinterGeometry& g) { begunOn = g; });
    EXPECT_EQ(result.pagesPrinted, 3);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(source.drawn, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(source.AnyComposedTwice());
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(begunOn.PrintableTwips(), VirtualDefaultPrinter().PrintableTwips());

    EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+3\\n")));
    const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << text.toStdString();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[i].trimmed(), QString("Page %1").arg(i + 1));
}

TEST_F(PrintLoop, ARangeComposesNoFurtherThanItsLastPage) {
    CCountingPageSource source(10);
    const CPrintResult result = PrintPages(*printer, source, measurer, 2, 3);
    EXPECT_EQ(result.pagesPrinted, 2);
    EXPECT_EQ(source.drawn, (std::vector<int>{2, 3}));
    // Page 3 is final once page 4 is stored; nothing later is composed.
    EXPECT_EQ(source.ComposedPages(), 4);

    // A range past the end prints what there is.
    CCountingPageSource shortSource(2);
    EXPECT_EQ(PrintPages(*printer, shortSource, measurer, 1, 5).pagesPrinted, 2);
    EXPECT_EQ(shortSource.drawn, (std::vector<int>{1, 2}));
}

TEST_F(PrintLoop, AnErrorStoringOrReadingAPageStopsPrintingWithOneReport) {
    struct Case {
        int failAtPage;    // page 2 cannot be made final when page 3 fails to store
        int failDrawPage;  // the page cannot be read back to draw it
    };
    for (const Case c : {Case{3, 0}, Case{0, 2}}) {
        messages.Clear();
        CCountingPageSource source(5);
        source.failAtPage = c.failAtPage;
        source.failDrawPage = c.failDrawPage;
        const CPrintResult result = PrintPages(*printer, source, measurer);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(result.pagesPrinted, 1);
        EXPECT_EQ(source.drawn, (std::vector<int>{1}));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_NE(messages.Messages()[0].text.find("bxpages"), CString::npos) << messages.Messages()[0].text;
    }
}

// The page writer composing on the Qt measurer, its page file failing at
// write n = 1, 2, ...: each failure stops printing with one report before
// the page it spoils is drawn, and the run leaves no page file behind.
TEST_F(PrintLoop, AFailedPageWriteStopsThePageWritersPrintingEveryTime) {
    int failures = 0;
    for (int n = 1;; ++n) {
        CMemFileSystem mem;
        CFaultFileSystem faults(mem);
        CFileSystemScope scope(faults);
        messages.Clear();
        CPageWriter writer;
        CParagraphFeed feed(writer, 150);
        writer.SetFeed(&feed);
        faults.FailWrite(n, ENOSPC);
        const CPrintResult result = BeginAndPrint(*printer, writer, measurer, [&](const CPrinterGeometry& g) {
            writer.BeginPrinting(measurer, g);
            CStringArray during;
            mem.ListFolder("/tmp", during);
            EXPECT_EQ(during.size(), 1u);  // the page file
            writer.BeginDocument();
            writer.para = writer.page.para;
            writer.BeginBody();
        });
        const int stored = writer.PageCount();
        writer.EndPrinting();
        CStringArray left;
        mem.ListFolder("/tmp", left);
        EXPECT_TRUE(left.empty()) << n;
        if (!result.failed) {
            EXPECT_TRUE(messages.Messages().empty());
            EXPECT_EQ(result.pagesPrinted, stored);
            EXPECT_GE(stored, 3);
            break;
        }
        ++failures;
        ASSERT_EQ(messages.Messages().size(), 1u) << n;
        EXPECT_LT(result.pagesPrinted, 4) << n;
        ASSERT_LT(n, 100);
    }
    EXPECT_GE(failures, 3);
}

TEST_F(PrintLoop, AFailingStartPrintsNothing) {
    CCountingPageSource source(2);
    // The page writer refuses margins that leave no text area after its own
    // message: a user exception, not reported again.
    const CPrintResult refused =
        BeginAndPrint(*printer, source, measurer, [](const CPrinterGeometry&) { throw CUserException(); });
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(refused.pagesPrinted, 0);
    EXPECT_TRUE(source.drawn.empty());
    EXPECT_EQ(source.ComposedPages(), 0);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(QFile::exists(pdf));

    // A temporary page file that cannot be made is reported.
    const CPrintResult noFile = BeginAndPrint(*printer, source, measurer, [](const CPrinterGeometry&) {
        CFileException::Throw(CFileException::accessDenied, "/tmp/bibrex/bxpages");
    });
    EXPECT_TRUE(noFile.failed);
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(source.drawn.empty());
}

TEST_F(PrintLoop, ThePrintDialogsOkBeginsOnThePrinterAndPrints) {
    CCountingPageSource source(2);
    bool begun = false;
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
    });
    const CPrintResult result =
        PrintWithDialog(nullptr, *printer, source, measurer, [&](const CPrinterGeometry&) { begun = true; });
    EXPECT_FALSE(result.cancelled);
    EXPECT_FALSE(result.failed);
    EXPECT_TRUE(begun);
    EXPECT_EQ(source.drawn, (std::vector<int>{1, 2}));
    EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\n")));
}

TEST_F(PrintLoop, ThePrintDialogsCancelPrintsNothing) {
    CCountingPageSource source(2);
    bool begun = false;
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    const CPrintResult result =
        PrintWithDialog(nullptr, *printer, source, measurer, [&](const CPrinterGeometry&) { begun = true; });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(begun);
    EXPECT_TRUE(source.drawn.empty());
    EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace

/*
 * Clicks the print buttons of the Dashboard, Legend and Answers windows and examines what comes
 * out. Each test makes a Fixture and, if it wants a printer, puts a PDF path in fake.printerPdf
 * before the click; afterwards it reads fake.errors. Successful prints are counted with pdfinfo
 * and turned into an image with pdftoppm, so both tools must be installed, and the checks then
 * look at single pixels or areas. The failure tests look for one reported error and no new file.
 */
#include "Fixture.h"

#include "AnswersUnit6.h"
#include "DashBoardUnit7.h"
#include "LegendUnit8.h"
#include "WindowList.h"
#include "ui_AnswersUnit6.h"
#include "ui_DashBoardUnit7.h"
#include "ui_LegendUnit8.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

// Printing a window, into a PDF file standing in for the default printer.
class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void printsOnePageAtTopLeftInInches_data();
    void printsOnePageAtTopLeftInInches();
    void answersPrintShowsItsTable();
    void noPrinterReportsAndChangesNothing_data();
    void noPrinterReportsAndChangesNothing();
    void printerThatCannotStartReports();
};

// A name other than "Dashboard" or "Legend" falls through to the Answers window, here and in
// form(), so a misspelt row would test Answers without complaint.
static QPushButton *printButton(const QString &window)
{
    if (window == "Dashboard")
        return Form7->ui->Button2;
    if (window == "Legend")
        return Form8->ui->Button2;
    return Form6->ui->Button4;
}

// The conditional operator needs one common type, and pointers to two different form classes have
// none until one is cast to QWidget; Form6 then converts by itself.
static QWidget *form(const QString &window)
{
    return window == "Dashboard" ? static_cast<QWidget *>(Form7)
        : window == "Legend"     ? static_cast<QWidget *>(Form8)
                                 : Form6;
}

// Gives -1 if pdfinfo does not start, takes over 30 seconds or prints no page count, so the
// callers' comparison with 1 fails.
static int pageCount(const QString &pdf)
{
    QProcess info;
    info.start("pdfinfo", {pdf});
    if (!info.waitForFinished(30000))
        return -1;
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(out);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The page as a picture at 100 pixels per inch.
static QImage renderPage(const QString &pdf)
{
    // pdftoppm adds ".png" to the stem, and -singlefile keeps it from adding a page number:
    // page.pdf becomes page.pdf.page.png beside it. A failed run gives a null image.
    const QString stem = pdf + ".page";
    if (QProcess::execute("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, stem}) != 0)
        return {};
    return QImage(stem + ".png");
}

// The limits leave room for smoothed edges. Values between 40 and 215 are neither black nor white,
// so !isWhite() is not the same as isBlack().
static bool isBlack(QRgb p)
{
    return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
}
static bool isWhite(QRgb p)
{
    return qRed(p) > 215 && qGreen(p) > 215 && qBlue(p) > 215;
}

// Answers is not in this table; answersPrintShowsItsTable() checks its page differently.
void PrintTest::printsOnePageAtTopLeftInInches_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("Dashboard") << "Dashboard";
    QTest::newRow("Legend") << "Legend";
}

void PrintTest::printsOnePageAtTopLeftInInches()
{
    QFETCH(QString, window);
    Fixture f;
    f.fake.printerPdf = f.path("page.pdf");
    QWidget *w = form(window);
    showWindow(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The errors are read straight after click(), so this relies on printing being done by the
    // time it returns.
    printButton(window)->click();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QCOMPARE(pageCount(f.fake.printerPdf), 1);
    const QImage page = renderPage(f.fake.printerPdf);
    QVERIFY(!page.isNull());

    // Both windows are black: the black area starts at the paper's corner and
    // measures the window's size in inches (screen 96 pixels per inch, page 100).
    const int width = qRound(w->width() * 100 / 96.0);
    // A side of 576 screen pixels is 6 inches, or 600 on the page; its edge is then probed at 597
    // and 603, so printing even 1% too large fails.
    const int height = qRound(w->height() * 100 / 96.0);
    QVERIFY(isBlack(page.pixel(1, 1)));
    QVERIFY(isBlack(page.pixel(width - 3, height / 2 + 5)));
    QVERIFY(isBlack(page.pixel(3, height - 3)));
    QVERIFY(isWhite(page.pixel(width + 3, height / 2 + 5)));
    QVERIFY(isWhite(page.pixel(3, height + 3)));
    // The paper's far corner must stay white, which rules out a print stretched over the whole
    // page.
    QVERIFY(isWhite(page.pixel(page.width() - 2, page.height() - 2)));
}

void PrintTest::answersPrintShowsItsTable()
{
    Fixture f;
    f.fake.printerPdf = f.path("answers.pdf");
    Form6->ui->Button4->click();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QCOMPARE(pageCount(f.fake.printerPdf), 1);
    const QImage page = renderPage(f.fake.printerPdf);
    // The red channel numbers stand in the left column, from the page's top.
    int red = 0;
    // A strip half an inch wide and 5.6 inches high at 100 pixels per inch.
    for (int y = 0; y < 560; ++y)
        for (int x = 0; x < 50; ++x) {
            const QRgb p = page.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    QVERIFY2(red > 200, qPrintable(QString::number(red)));
    // Row 625 is 6.25 inches down, or 600 screen pixels at 96 per inch. A single pixel that is not
    // white in the rows from there to 699 fails the test.
    int belowWindow = 0;
    for (int y = 625; y < 700; ++y)
        for (int x = 0; x < page.width(); ++x)
            belowWindow += !isWhite(page.pixel(x, y));
    QCOMPARE(belowWindow, 0);
}

void PrintTest::noPrinterReportsAndChangesNothing_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("Dashboard") << "Dashboard";
    QTest::newRow("Legend") << "Legend";
    QTest::newRow("Answers") << "Answers";
}

void PrintTest::noPrinterReportsAndChangesNothing()
{
    QFETCH(QString, window);
    Fixture f; // no printer: printerPdf is empty
    QWidget *w = form(window);
    showWindow(w);
    // The picture and the file list are taken once the window is up but before the click, so any
    // difference comes from printing.
    const QImage before = w->grab().toImage();
    const QStringList files = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    printButton(window)->click();
    // Exactly one: silence fails as well as a second report. It also makes errors[0] valid below.
    QCOMPARE(f.fake.errors.size(), 1);
    QVERIFY2(f.fake.errors[0].contains("printer"), qPrintable(f.fake.errors[0]));
    QVERIFY(w->isVisible());
    QCOMPARE(w->grab().toImage(), before);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
}

void PrintTest::printerThatCannotStartReports()
{
    Fixture f;
    // The path is not empty, so a printer is found, but its folder does not exist and the job
    // cannot begin. This must give a different message from having no printer.
    f.fake.printerPdf = f.path("no such folder/page.pdf");
    Form7->ui->Button2->click();
    QCOMPARE(f.fake.errors.size(), 1);
    QVERIFY2(f.fake.errors[0].contains("could not be started"), qPrintable(f.fake.errors[0]));
    QVERIFY(!QFile::exists(f.fake.printerPdf));
}

// Real windows are shown and grabbed, so this needs a full QApplication.
QTEST_MAIN(PrintTest)
#include "tst_print.moc"

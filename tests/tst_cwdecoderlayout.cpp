// The CW Decoder window on the screen, through the real windows: the size it
// opens at on small and large screens, the place and size it is left at kept
// for the next time, its texts whole or shortened with the whole at hand, and
// another decoder's text shown as a table of its own.
#include "Fixture.h"

#include "DecodeThroughMenu.h"

#include "CwDecoderUnit10.h"
#include "CwFrameTable.h"
#include "CwRecording.h"
#include "CwSynth.h"
#include "FittedWindow.h"
#include "FrameHub.h"
#include "QuenlarUnit1.h"
#include "Waterfall.h"
#include "ui_CwDecoderUnit10.h"
#include "ui_QuenlarUnit1.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QtTest>

#include <random>

using namespace quenlar;
using namespace quenlar::test;

namespace {
// A name as long as a station's recorder gives them.
const QString LongName = QStringLiteral(
    "RS-12 pass over Tarrowmere recorded 2023-03-02 from 11-52-30 UTC on the half wave vertical, tape side A.wav");

// Shown as the Decode menu shows it, on the fake screen of the fixture.
TForm10 *shownDecoder()
{
    TForm10 *window = TForm10::instance();
    window->show();
    QCoreApplication::processEvents();
    return window;
}
} // namespace

class CwDecoderLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensToFitTheScreen_data();
    void opensToFitTheScreen();
    void keepsItsPlaceAndSize_data();
    void keepsItsPlaceAndSize();
    void placesOnlyWhereAScreenShows_data();
    void placesOnlyWhereAScreenShows();
    void longNameShortenedWithTheWholeInItsTooltip();
    void waterfallScaleWhole_data();
    void waterfallScaleWhole();
    void importedTextIsATableOfItsOwn();
    void passReadingEndsInView();

private:
    QTemporaryDir m_dir;
    QString m_recording;
};

void CwDecoderLayoutTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_recording = writeRecording(m_dir.filePath(LongName), randomFrames(3, 14));
}

void CwDecoderLayoutTest::opensToFitTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("allColumnsSeen"); // or reached by scrolling
    QTest::newRow("1366 x 768") << QSize(1366, 768) << false;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << true;
}

void CwDecoderLayoutTest::opensToFitTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(bool, allColumnsSeen);
    Fixture f;
    f.fake.screen = screen;
    decodeThroughMenu(f, m_recording);
    QCoreApplication::processEvents();

    // On the screen whole, most of its height, and no smaller than it can be.
    const QRect outer = Form10->frameGeometry();
    QVERIFY2(QRect(QPoint(0, 0), screen).contains(outer),
        qPrintable(
            QStringLiteral("%1,%2 %3 x %4").arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())));
    QVERIFY(Form10->height() >= screen.height() * 2 / 3);
    QVERIFY(Form10->width() >= Form10->minimumSizeHint().width());
    QVERIFY(Form10->height() > 495 && Form10->width() > 796);

    // Every column seen, or brought into view by scrolling.
    QTableView *table = Form10->ui->FramesTable;
    QCOMPARE(table->model()->columnCount(), int(CwFrameTable::ColumnCount));
    QVERIFY(table->model()->rowCount() > 0);
    if (allColumnsSeen)
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    QVERIFY(table->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    // The source's column no narrower than a usual name, the long one whole
    // in its tooltip, where the column shortens it.
    QVERIFY(table->columnWidth(CwFrameTable::SourceColumn)
        >= table->fontMetrics().horizontalAdvance(QStringLiteral("RS12_230302cw.Wav")));
    QCOMPARE(table->model()->index(0, CwFrameTable::SourceColumn).data(Qt::ToolTipRole).toString(), LongName);
    for (int c = 0; c < CwFrameTable::ColumnCount; ++c) {
        const QModelIndex cell = table->model()->index(0, c);
        table->scrollTo(cell);
        const QRect seen = table->visualRect(cell);
        QVERIFY2(table->viewport()->rect().contains(seen) || seen.width() > table->viewport()->width(),
            qPrintable(QStringLiteral("column %1").arg(c)));
    }
}

void CwDecoderLayoutTest::keepsItsPlaceAndSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("leftAt");
    QTest::newRow("1366 x 768") << QSize(1366, 768) << QRect(120, 60, 900, 600);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QRect(700, 300, 1100, 700);
}

void CwDecoderLayoutTest::keepsItsPlaceAndSize()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, leftAt);
    Fixture f;
    f.fake.screen = screen;
    TForm10 *window = shownDecoder();
    window->move(leftAt.topLeft());
    window->resize(leftAt.size());
    const QRect left = window->frameGeometry(); // the frame included
    window->close();
    TForm10::destroyInstance();
    QVERIFY(!Form10);

    // Made anew, as in the program's next run: where and as it was left.
    window = shownDecoder();
    QCOMPARE(window->frameGeometry(), left);

    // Left open as the program ends, it is kept too.
    window->move(left.topLeft() + QPoint(10, 20));
    f.windows.reset();
    f.windows = std::make_unique<WindowSet>();
    QCOMPARE(shownDecoder()->frameGeometry(), left.translated(10, 20));
}

void CwDecoderLayoutTest::placesOnlyWhereAScreenShows_data()
{
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRect>("kept");
    QTest::addColumn<QRect>("expected");
    const QSize wanted(1200, 700);
    const QRect large(0, 0, 1920, 1080), laptop(0, 0, 1366, 768), right(1920, 0, 1280, 1024);
    QTest::newRow("none kept: at the design place") << QList<QRect>{large} << QRect() << QRect(QPoint(20, 40), wanted);
    QTest::newRow("none kept, small screen: bounded by it")
        << QList<QRect>{QRect(0, 0, 1000, 600)} << QRect() << QRect(0, 0, 1000, 600);
    QTest::newRow("kept on the screen") << QList<QRect>{large} << QRect(300, 200, 1000, 600)
                                        << QRect(300, 200, 1000, 600);
    QTest::newRow("kept on the second screen")
        << QList<QRect>{large, right} << QRect(2000, 100, 1000, 600) << QRect(2000, 100, 1000, 600);
    QTest::newRow("second screen gone: at the design place")
        << QList<QRect>{large} << QRect(2000, 100, 1000, 600) << QRect(QPoint(20, 40), wanted);
    QTest::newRow("screen smaller now: moved and shrunk onto it")
        << QList<QRect>{laptop} << QRect(900, 500, 1100, 700) << QRect(266, 68, 1100, 700);
    QTest::newRow("top edge above the screen: at the design place")
        << QList<QRect>{large} << QRect(300, -200, 1000, 600) << QRect(QPoint(20, 40), wanted);
    QTest::newRow("kept smaller than it can be: as small as it can be")
        << QList<QRect>{large} << QRect(300, 200, 400, 300) << QRect(300, 200, 800, 500);
}

void CwDecoderLayoutTest::placesOnlyWhereAScreenShows()
{
    QFETCH(QList<QRect>, areas);
    QFETCH(QRect, kept);
    QFETCH(QRect, expected);
    QCOMPARE(fittedGeometry(areas, kept, QSize(1200, 700), QSize(800, 500), QPoint(20, 40)), expected);
}

void CwDecoderLayoutTest::longNameShortenedWithTheWholeInItsTooltip()
{
    Fixture f;
    f.fake.screen = QSize(1366, 768);
    decodeThroughMenu(f, m_recording);
    QCoreApplication::processEvents();
    const QProgressBar *bar = Form10->ui->Progress;
    // The whole text, name and times, in the tooltip.
    QVERIFY2(bar->toolTip().startsWith(LongName + QStringLiteral(": ")), qPrintable(bar->toolTip()));
    QVERIFY(bar->toolTip().contains(QStringLiteral(" of ")));
    // On the bar one line that fits, its middle left out, its end kept.
    const QString shown = bar->text();
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY(!shown.contains(QLatin1Char('\n')));
    QVERIFY(bar->fontMetrics().horizontalAdvance(shown) <= bar->contentsRect().width());
    QVERIFY(shown.startsWith(LongName.left(8)));
    QVERIFY(shown.endsWith(bar->toolTip().right(8)));
    // A wider bar shows more of it again.
    Form10->resize(Form10->width() - 200, Form10->height());
    QCoreApplication::processEvents();
    QVERIFY(bar->fontMetrics().horizontalAdvance(bar->text()) <= bar->contentsRect().width());
    QVERIFY(bar->text().size() < shown.size());
}

void CwDecoderLayoutTest::waterfallScaleWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("atLeast");
    QTest::newRow("narrowest") << 160 << QStringList();
    QTest::newRow("as designed") << 480 << QStringList{"500 Hz", "1500 Hz", "2500 Hz"};
    QTest::newRow("wide") << 1300 << QStringList{"500 Hz", "1000 Hz", "1500 Hz", "2000 Hz", "2500 Hz"};
}

void CwDecoderLayoutTest::waterfallScaleWhole()
{
    QFETCH(int, width);
    QFETCH(QStringList, atLeast);
    Waterfall waterfall;
    waterfall.resize(width, 120);
    // With the decoder's lines and before any came.
    for (const bool withLines : {false, true}) {
        if (withLines)
            waterfall.addLine(cw::SpectrumLine{0, 250, 5, std::vector<float>(460, 0.0f)}, 800);
        QStringList texts;
        int rightOfLast = -1;
        for (const Waterfall::ScaleMark &mark : waterfall.scaleMarks()) {
            QVERIFY2(waterfall.rect().contains(mark.label), qPrintable(mark.text));
            QVERIFY(mark.label.width() >= waterfall.fontMetrics().horizontalAdvance(mark.text));
            QVERIFY(mark.label.left() > rightOfLast); // none over another
            rightOfLast = mark.label.right();
            texts << mark.text;
        }
        for (const QString &text : atLeast)
            QVERIFY2(texts.contains(text), qPrintable(texts.join(", ")));
    }
}

void CwDecoderLayoutTest::importedTextIsATableOfItsOwn()
{
    Fixture f;
    decodeThroughMenu(f, m_recording);
    QCOMPARE(Form10->frames.frames().size(), std::size_t(3));

    // Three frames: the last goes into the panel, the two before into the table.
    QByteArray text;
    for (const std::string &frame : randomFrames(3, 99))
        text += QByteArray::fromStdString(frame) + "\n";
    f.fake.dialogAnswers << f.writeFile(QStringLiteral("decoder_text.txt"), text);
    Form1->ImportDecoderText1Click();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));

    // The decode's rows and text gone: the table and text are the file's.
    const std::vector<FoundFrame> &rows = Form10->frames.frames();
    QCOMPARE(rows.size(), std::size_t(2));
    for (const FoundFrame &found : rows)
        QCOMPARE(found.source, QStringLiteral("decoder_text.txt"));
    const QString shown = Form10->ui->DecodedText->toPlainText();
    QCOMPARE(shown.count(QStringLiteral("Frame from decoder_text.txt: ")), 2);
    QVERIFY(!shown.contains(QStringLiteral("Frame at ")));
    QVERIFY(!shown.contains(LongName));
    // Named as a decode names its recording.
    QCOMPARE(Form10->ui->Progress->toolTip(), QStringLiteral("decoder_text.txt: 2 frames"));
    QCOMPARE(Form10->ui->Progress->value(), Form10->ui->Progress->maximum());

    // Imported again: again a table of its own, not one joined to the last.
    Form1->ImportDecoderText1Click(); // the dialog cancelled: nothing changes
    QCOMPARE(Form10->frames.frames().size(), std::size_t(2));
    f.fake.dialogAnswers << f.path(QStringLiteral("decoder_text.txt"));
    Form1->ImportDecoderText1Click();
    QCOMPARE(Form10->frames.frames().size(), std::size_t(2));
    QCOMPARE(Form10->ui->DecodedText->toPlainText().count(QStringLiteral("Frame from ")), 2);
}

void CwDecoderLayoutTest::passReadingEndsInView()
{
    Fixture f;
    f.fake.screen = QSize(1366, 768);
    TForm10 *window = shownDecoder();
    window->ui->ReadPassTogether->setChecked(true);
    // A small window, so the text is longer than its box.
    window->resize(window->minimumSizeHint());
    decodeThroughMenu(f, m_recording);
    QCoreApplication::processEvents();
    QTextEdit *text = window->ui->DecodedText;
    QVERIFY(text->toPlainText().contains(QStringLiteral("Read with its pass: ")));
    const QScrollBar *bar = text->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // The line itself inside the box.
    QTextBlock line = text->document()->lastBlock();
    while (line.isValid() && !line.text().startsWith(QStringLiteral("Read with its pass")))
        line = line.previous();
    QVERIFY(line.isValid());
    QTextCursor at(line);
    QVERIFY(text->viewport()->rect().contains(text->cursorRect(at)));
}

QTEST_MAIN(CwDecoderLayoutTest)
#include "tst_cwdecoderlayout.moc"

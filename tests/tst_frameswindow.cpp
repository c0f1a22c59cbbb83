// The Frames window through the real windows, offscreen: every record of the
// file read, the panel still at the last; a frame back into the panel; plots;
// CSV and images out through the save dialog.
#include "Controls.h"
#include "Fixture.h"
#include "Panel.h"
#include "SampleFrame.h"

#include "AnswersUnit6.h"
#include "FrameHub.h"
#include "FrameRecord.h"
#include "FramesUnit11.h"
#include "QuenlarUnit1.h"
#include "ui_FramesUnit11.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

namespace {

const QStringList OtherCodes{
    "iis", "inu", "iag", "imo", "niw", "nnr", "nak", "nmd", "ais", "anu", "aag", "amo", "miw", "mnr", "mak", "mmg"};

// Frame n (1, 2, ...) of the test file: the sample frame with channel 1
// reading 10 * n and channel 9 (a temperature) reading 20 + n; every third
// frame has other codes.
QList<QByteArray> frameLines(int n)
{
    QStringList readings = SampleReadings;
    readings[0] = QString::number(10 * n);
    readings[8] = QString::number(20 + n);
    return sampleLines(n % 3 == 0 ? "rs13" : "rs12", n % 3 == 0 ? OtherCodes : SampleCodes, readings);
}

QByteArray fileOf(int frames)
{
    QByteArray bytes;
    for (int n = 1; n <= frames; ++n)
        bytes += joined(frameLines(n), "\r\n");
    return bytes;
}

QString cell(int row, const QString &header)
{
    const QAbstractItemModel &model = Form11->frames;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().replace('\n', ' ') == header)
            return model.data(model.index(row, c), Qt::DisplayRole).toString();
    qFatal("no column %s", qPrintable(header));
}

// Reads the file through "Read" and opens the Frames window on it.
void readAndOpen(Fixture &f, const QString &path)
{
    f.fake.dialogAnswers = {path};
    Form1->Button3Click();
    Form1->Frames1Click();
    QTRY_VERIFY(Form11 && Form11->isVisible() && !Form11->loading());
}

void selectRow(int row)
{
    Form11->ui->FramesTable->selectRow(row);
}

void plotOnly(const QString &title)
{
    QListWidget *list = Form11->ui->Quantities;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(list->item(i)->text() == title ? Qt::Checked : Qt::Unchecked);
}

} // namespace

class TestFramesWindow : public QObject {
    Q_OBJECT
private slots:
    void everyRecordIsARowAndThePanelShowsTheLast()
    {
        Fixture f;
        readAndOpen(f, f.writeFile("pass.txt", fileOf(7)));
        QCOMPARE(Form11->frames.rowCount(), 7);
        QCOMPARE(readingsNow().first(), QStringLiteral("70"));
        QCOMPARE(child<QLabel>(Form1, "Label38")->text(), QStringLiteral("pass.txt"));
        QCOMPARE(Form11->ui->SourceLabel->text(), QStringLiteral("pass.txt: 7 frames"));

        // Each row is what converting its frame shows in the Answers window.
        for (int row : {0, 2, 6}) {
            selectRow(row);
            Form11->ToPanelClick();
            QCOMPARE(cell(row, "Power Supply (Volts)"), child<QLabel>(Form6, "Label7")->text());
            QCOMPARE(cell(row, "Temperature of 10m Tx (Deg C)"), child<QLabel>(Form6, "Label62")->text());
            QCOMPARE(cell(row, "First Memory Board Status"), child<QLabel>(Form6, "Label61")->text());
            QCOMPARE(cell(row, "10m Beacon 1 MIN/MAX"), child<QLabel>(Form6, "Label43")->text());
        }
        QCOMPARE(f.fake.errors, QStringList());
    }

    void toPanelIsReadOfThatRecord()
    {
        Fixture f;
        readAndOpen(f, f.writeFile("pass.txt", fileOf(4)));
        selectRow(2); // frame 3: rs13, other codes
        Form11->ToPanelClick();
        QCOMPARE(codesNow(), OtherCodes);
        QCOMPARE(readingsNow().first(), QStringLiteral("30"));
        QCOMPARE(child<QComboBox>(Form1, "ComboBox17")->currentText(), QStringLiteral("RS 13"));
        QCOMPARE(Form1->conversion.SatelliteNumber, 13.0);
        QCOMPARE(child<QLabel>(Form1, "Label38")->text(), QStringLiteral("pass.txt"));
        QCOMPARE(Form1->lastReadFile, f.path("pass.txt"));
        QVERIFY(Form6->isVisible()); // converted
        QCOMPARE(child<QLabel>(Form6, "Label2")->text(), QStringLiteral("13"));
        // The Frames window still lists the whole file.
        QCOMPARE(Form11->frames.rowCount(), 4);

        // Double-clicking does the same.
        const QModelIndex first = Form11->frames.index(0, 0);
        selectRow(0);
        emit Form11->ui->FramesTable->doubleClicked(first);
        QCOMPARE(readingsNow().first(), QStringLiteral("10"));
        QCOMPARE(child<QComboBox>(Form1, "ComboBox17")->currentText(), QStringLiteral("RS 12"));
    }

    void aFailingReadingMarksItsRowAndStopsOnlyItsConversion()
    {
        Fixture f;
        QList<QByteArray> broken = frameLines(2);
        broken[13] = "4x"; // channel 6's reading
        readAndOpen(f, f.writeFile("pass.txt", joined(frameLines(1)) + joined(broken) + joined(frameLines(3))));
        QCOMPARE(Form11->frames.rowCount(), 3);
        QCOMPARE(cell(1, "Problems"), QStringLiteral("Channel 6 (NN): '4x' is not a valid integer value"));
        QCOMPARE(cell(1, "Special Command AGC Voltage (Volts)"), QString());
        QCOMPARE(cell(1, "Power Supply (Volts)"), QStringLiteral("5.00"));
        const QModelIndex index = Form11->frames.index(1, 0);
        QVERIFY(Form11->frames.data(index, Qt::BackgroundRole).isValid());
        QVERIFY(!Form11->frames.data(Form11->frames.index(0, 0), Qt::BackgroundRole).isValid());

        // Into the panel as it stands; the conversion stops there as usual.
        selectRow(1);
        Form11->ui->ToPanel->click();
        QCOMPARE(Form1->numberField(6)->text(), QStringLiteral("4x"));
        QCOMPARE(f.fake.errors, QStringList{"'4x' is not a valid integer value"});
    }

    void framesFollowTheLastReadAndSurviveAFailedOne()
    {
        Fixture f;
        readAndOpen(f, f.writeFile("first.txt", fileOf(3)));
        f.fake.dialogAnswers = {f.writeFile("second.txt", fileOf(5))};
        Form1->Button3Click();
        QTRY_COMPARE(Form11->frames.rowCount(), 5);
        QTRY_VERIFY(!Form11->loading());
        QCOMPARE(cell(0, "Source"), QStringLiteral("second.txt"));

        // A file that is not read (the dialog cancelled, or missing) changes nothing.
        f.fake.dialogAnswers = {std::nullopt};
        Form1->Button3Click();
        f.fake.dialogAnswers = {f.path("missing.txt")};
        Form1->Button3Click();
        QCOMPARE(f.fake.beeps, 1);
        QVERIFY(!Form11->loading());
        QCOMPARE(Form11->frames.rowCount(), 5);
    }

    void pastedFramesAreListed()
    {
        Fixture f;
        QStringList groups;
        for (int n = 0; n < 16; ++n)
            groups << SampleCodes[n] + SampleReadings[n];
        const QString frame = "rs12 " + groups.join(' ') + " rs12";
        f.fake.clipboard = frame + "\n" + frame + "\n";
        Form1->PasteFrame1Click();
        Form1->Frames1Click();
        QCOMPARE(Form11->frames.rowCount(), 2);
        QCOMPARE(cell(1, "Source"), QStringLiteral("Pasted Text"));
        QCOMPARE(cell(1, "Power Supply (Volts)"), QStringLiteral("20.50"));

        // Decoded frames arrive one at a time while the window is open.
        FrameHub::instance().startFrames("pass.wav");
        cw::Frame heard;
        heard.spacecraft = 13;
        heard.startTime = 75.25;
        for (int n = 0; n < 16; ++n) {
            heard.groups[size_t(n)].present = n != 4;
            for (int c = 0; c < 5; ++c)
                heard.groups[size_t(n)].characters[size_t(c)].value =
                    (SampleCodes[n] + SampleReadings[n]).at(c).toLatin1();
        }
        FrameHub::instance().addFrames({FoundFrame{heard, "pass.wav", f.path("pass.wav"), {}, true}});
        QCOMPARE(Form11->frames.rowCount(), 1);
        QCOMPARE(cell(0, "Time (UTC)"), QStringLiteral("1:15.3"));
        QCOMPARE(cell(0, "Spacecraft"), QStringLiteral("RS 13"));
        QCOMPARE(cell(0, "Problems"), QStringLiteral("Channel 5 (NI): missing"));
        // A time just short of a half tenth shows as the decoder shows it.
        heard.startTime = 1.04951;
        FrameHub::instance().addFrames({FoundFrame{heard, "pass.wav", f.path("pass.wav"), {}, true}});
        QCOMPARE(cell(1, "Time (UTC)"), QString::fromStdString(cw::recordingTimeText(heard.startTime)));
        QCOMPARE(cell(1, "Time (UTC)"), QStringLiteral("0:01.0"));
    }

    // Each header reads whole: broken at blanks into short lines, and in full
    // when pointed at; the time's names its clock.
    void headersReadWhole()
    {
        Fixture f;
        Form1->Frames1Click();
        const QAbstractItemModel &model = Form11->frames;
        for (int c = 0; c < model.columnCount(); ++c) {
            const telemetry::FrameColumn &column = telemetry::frameColumns()[size_t(c)];
            const QString title =
                column.kind == telemetry::FrameColumn::Time ? QStringLiteral("Time (UTC)") : column.title();
            QCOMPARE(model.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(), title);
            const QString shown = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            QCOMPARE(QString(shown).replace('\n', ' '), title);
            for (const QString &line : shown.split('\n'))
                QVERIFY2(line.size() <= 14 || !line.contains(' '), qPrintable(line));
        }
    }

    void aChosenQuantityIsPlotted()
    {
        Fixture f;
        readAndOpen(f, f.writeFile("pass.txt", fileOf(6)));
        FramePlot *plot = Form11->plot();
        QVERIFY(plot);
        plotOnly("Temperature of 10m Tx (Deg C)");
        const std::vector<QPointF> points = plot->drawnPoints(0);
        QCOMPARE(int(points.size()), 6);
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(points[size_t(n - 1)].x(), double(n));
            QCOMPARE(points[size_t(n - 1)].y(), double(20 + n - 10)); // reading less ten
        }
        // Two at once.
        Form11->ui->Quantities->findItems("Power Supply (Volts)", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        QCOMPARE(plot->drawnPoints(0).back().y(), 60 / 4.0);
        QCOMPARE(plot->drawnPoints(1).back().y(), 26 - 10.0);
    }

    void overTimeWhenTheRecordsAreDated()
    {
        Fixture f;
        QByteArray bytes;
        for (int n = 1; n <= 3; ++n) {
            QList<QByteArray> lines = frameLines(n);
            // Out of order in the file; the plot goes by time.
            lines[0] = "Quenlar frame saved 2026-03-02 21:1" + QByteArray::number(5 - n) + ":00";
            bytes += joined(lines);
        }
        readAndOpen(f, f.writeFile("dated.txt", bytes));
        plotOnly("Power Supply (Volts)");
        Form11->ui->PlotOver->setCurrentIndex(1);
        const std::vector<QPointF> points = Form11->plot()->drawnPoints(0);
        QCOMPARE(int(points.size()), 3);
        const qint64 first = QDateTime(QDate(2026, 3, 2), QTime(21, 12)).toMSecsSinceEpoch();
        QCOMPARE(points[0].x(), double(first));
        QCOMPARE(points[0].y(), 30 / 4.0);
        QCOMPARE(points[2].y(), 10 / 4.0);

        // Undated frames offer only their numbers.
        readAndOpen(f, f.writeFile("undated.txt", fileOf(2)));
        QCOMPARE(Form11->ui->PlotOver->currentIndex(), 0);
    }

    void exportsGoThroughTheSaveDialog()
    {
        Fixture f;
        readAndOpen(f, f.writeFile("pass.txt", fileOf(3)));

        f.fake.dialogAnswers = {f.path("out.csv")};
        Form11->ExportCsvClick();
        QCOMPARE(f.fake.dialogsShown.last().fileName, QStringLiteral("pass.csv"));
        QFile csv(f.path("out.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll(), Form11->frames.series().csv());

        f.fake.dialogAnswers = {f.path("plot.png"), f.path("plot.svg"), std::nullopt};
        Form11->ExportPlotClick();
        Form11->ExportPlotClick();
        Form11->ExportPlotClick(); // cancelled: nothing more
        QImage png(f.path("plot.png"));
        QVERIFY(!png.isNull());
        QFile svg(f.path("plot.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<svg"));

        // A folder that cannot take the file: an error, nothing written.
        f.fake.dialogAnswers = {f.path("no such folder/out.csv")};
        Form11->ui->ExportCsv->click();
        QCOMPARE(f.fake.errors.size(), 1);
        QVERIFY(f.fake.errors.first().startsWith("Cannot save \"" + f.path("no such folder/out.csv")));
        QVERIFY(!QFile::exists(f.path("no such folder")));
    }
};

QTEST_MAIN(TestFramesWindow)
#include "tst_frameswindow.moc"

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
#include "FramesPlotPanel.h"
#include "FramesUnit11.h"
#include "QuenlarUnit1.h"
#include "ui_FramesUnit11.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTimeZone>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

namespace {

// One code for each channel, in channel order, with other status letters than a single repeated
// one, so that other meanings are shown.
const QStringList OtherCodes{
    "iis", "inu", "iag", "imo", "niw", "nnr", "nak", "nmd", "ais", "anu", "aag", "amo", "miw", "mnr", "mak", "mmg"};

// Frame n (1, 2, ...) of the test file: the sample frame with channel 1
// reading 10 * n and channel 9 (a temperature) reading 20 + n; every third
// frame has other codes.
QList<QByteArray> frameLines(int n)
{
    // Frame 3, for example, reads 30 on channel 1, which is 30 / 4 = 7.50 volts, and 23 on channel
    // 9, which is 13 degrees. The number of a frame can so be told from its cells.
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

// Reads a cell through the model, as the table view does, with rows counted from 0. Headers are
// broken over lines for display, so the breaks become blanks again before the title is compared.
// Form11 must exist already.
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
    // The fake dialog gives this path as the user's choice, so it must be set before the button is
    // clicked.
    f.fake.dialogAnswers = {path};
    Form1->Button3Click();
    Form1->Frames1Click();
    // Loading may go on after the click returns. The macro keeps the event loop running until the
    // window is up and loading is over; only then are the rows complete.
    QTRY_VERIFY(Form11 && Form11->isVisible() && !Form11->loading());
}

// Rows count from 0, frames of the test file from 1: frame 3 is row 2.
void selectRow(int row)
{
    Form11->ui->FramesTable->selectRow(row);
}

// Unticks all other quantities as well, so the wanted one is the plot's only curve, number 0.
void plotOnly(const QString &title)
{
    QListWidget *list = Form11->ui->Quantities;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(list->item(i)->text() == title ? Qt::Checked : Qt::Unchecked);
}

// Frames n = 1 .. count dated `start` + (n - 1) * 20 s as a record's header
// writes it (local time), each the test file's frame n.
QByteArray datedFrames(const QDateTime &start, int first, int count)
{
    QByteArray bytes;
    for (int n = first; n < first + count; ++n) {
        QList<QByteArray> lines = frameLines(n);
        const QDateTime at = start.addSecs(20 * (n - first)).toLocalTime();
        lines[0] = "Quenlar frame saved " + at.toString("yyyy-MM-dd HH:mm:ss").toLatin1();
        bytes += joined(lines);
    }
    return bytes;
}

// Two passes of ten frames each, a day apart.
QByteArray twoPasses()
{
    const QDateTime first(QDate(2023, 3, 2), QTime(10, 15, 1), QTimeZone::utc());
    return datedFrames(first, 1, 10) + datedFrames(first.addDays(1).addSecs(-600), 11, 10);
}

void plotOver(const QString &item)
{
    QComboBox *over = Form11->ui->PlotOver;
    const int index = over->findText(item);
    QVERIFY2(index >= 0, qPrintable(item));
    over->setCurrentIndex(index);
}

// A decoded frame heard `at` seconds into its recording, reading `supply` on channel 1.
FoundFrame heardAt(double at, int supply, const QString &recording)
{
    cw::Frame heard;
    heard.spacecraft = 12;
    heard.startTime = at;
    for (int n = 0; n < 16; ++n) {
        heard.groups[size_t(n)].present = true;
        const QString group = SampleCodes[n] + (n == 0 ? QString::number(supply) : SampleReadings[n]);
        for (int c = 0; c < 5; ++c)
            heard.groups[size_t(n)].characters[size_t(c)].value = group.at(c).toLatin1();
    }
    return FoundFrame{heard, recording, recording, {}, true};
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
        // The seventh frame reads 10 * 7 on channel 1, so 70 means the panel stands at the last
        // record.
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

    // Sending a row to the panel must leave everything as if that record had just been read:
    // codes, readings, spacecraft, file name and converted answers.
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
        // The panel's label shows the bare file name, while the full path is what is remembered.
        QCOMPARE(Form1->lastReadFile, f.path("pass.txt"));
        QVERIFY(Form6->isVisible()); // converted
        QCOMPARE(child<QLabel>(Form6, "Label2")->text(), QStringLiteral("13"));
        // The Frames window still lists the whole file.
        QCOMPARE(Form11->frames.rowCount(), 4);

        // Double-clicking does the same.
        const QModelIndex first = Form11->frames.index(0, 0);
        selectRow(0);
        // The signal is emitted directly instead of sending mouse events. The row is selected
        // first, as a real double click would do.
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
        // Channel 1 of this frame reads 20, so 20 / 4 = 5.00 is still shown beside the failed
        // channel.
        QCOMPARE(cell(1, "Power Supply (Volts)"), QStringLiteral("5.00"));
        const QModelIndex index = Form11->frames.index(1, 0);
        // A row with problems has a background of its own; a good row returns no value for it and
        // keeps the table's.
        QVERIFY(Form11->frames.data(index, Qt::BackgroundRole).isValid());
        QVERIFY(!Form11->frames.data(Form11->frames.index(0, 0), Qt::BackgroundRole).isValid());

        // Into the panel as it stands; the conversion stops there as usual.
        selectRow(1);
        // Clicks the button itself, so its connection to the handler is tested too.
        Form11->ui->ToPanel->click();
        QCOMPARE(Form1->numberField(6)->text(), QStringLiteral("4x"));
        // The conversion's own error has no channel in it, unlike the text of the Problems column.
        QCOMPARE(f.fake.errors, QStringList{"'4x' is not a valid integer value"});
    }

    // With the window left open, a new read replaces its rows, while a read that comes to nothing
    // leaves them alone.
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
        // The two attempts together give one beep, and the five rows stay.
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
        // Over frame numbers, x starts at 1 and not at the row's 0. Frame 1 reads 21 on channel 9,
        // so its point is (1, 11).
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
        // The axis is in milliseconds since the epoch. The expected value is made from local time,
        // as the headers are.
        const qint64 first = QDateTime(QDate(2026, 3, 2), QTime(21, 12)).toMSecsSinceEpoch();
        QCOMPARE(points[0].x(), double(first));
        // The first point is frame 3 with 30 / 4 = 7.5 volts, the last frame 1 with 10 / 4 = 2.5.
        QCOMPARE(points[0].y(), 30 / 4.0);
        QCOMPARE(points[2].y(), 10 / 4.0);

        // Undated frames offer only their numbers.
        readAndOpen(f, f.writeFile("undated.txt", fileOf(2)));
        // The choice of time made for the dated file must not stay when the new file has none.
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

        // Export Plot asks the size first, then where.
        PlotExportDialog *size = Form11->plotPanel()->exportDialog;
        f.fake.dialogAnswers = {f.path("plot.png"), f.path("plot.svg"), std::nullopt};
        for (int i = 0; i < 3; ++i) {
            Form11->ExportPlotClick();
            QVERIFY(size->isVisible());
            QCOMPARE(QSize(size->width->value(), size->height->value()), Form11->plot()->widget()->size());
            size->exportButton->click(); // the last one cancelled: nothing more
            QVERIFY(!size->isVisible());
        }
        QImage png(f.path("plot.png"));
        QCOMPARE(png.size(), Form11->plot()->widget()->size());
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

    // Each point a frame: the temperature over the supply's voltage.
    void oneQuantityOverAnother()
    {
        Fixture f;
        readAndOpen(f, f.writeFile("pass.txt", twoPasses()));
        plotOnly("Temperature of 10m Tx (Deg C)");
        plotOver("Power Supply (Volts)");
        std::vector<QPointF> points = Form11->plot()->drawnPoints(0);
        std::vector<QPointF> expected;
        for (int n = 1; n <= 20; ++n)
            expected.emplace_back(10 * n / 4.0, 20 + n - 10.0);
        QCOMPARE(points, expected);
        // Points, not a line through them: there is no drawing to choose.
        QCOMPARE(Form11->plot()->drawnRuns(0).size(), size_t(20));
        QVERIFY(!Form11->plotPanel()->style->isEnabled());
        QCOMPARE(Form11->plot()->legendNames(), std::vector<QString>{"Temperature of 10m Tx (Deg C)"});

        // A second quantity, the supply itself: first in the list.
        Form11->ui->Quantities->findItems("Power Supply (Volts)", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        points = Form11->plot()->drawnPoints(0);
        QCOMPARE(points.front(), QPointF(2.5, 2.5));
        QCOMPARE(Form11->plot()->drawnPoints(1), expected);
        QCOMPARE(int(points.size()), 20);
    }

    // Two passes a day apart: a line along each, none across the day between.
    void passesApart()
    {
        Fixture f;
        readAndOpen(f, f.writeFile("passes.txt", twoPasses()));
        plotOnly("Temperature of 10m Tx (Deg C)");
        plotOver("Time");
        const std::vector<std::vector<QPointF>> runs = Form11->plot()->drawnRuns(0);
        QCOMPARE(runs.size(), size_t(2));
        QCOMPARE(runs[0].size(), size_t(10));
        QCOMPARE(runs[1].size(), size_t(10));
        const double pass = QDateTime(QDate(2023, 3, 2), QTime(10, 15, 1), QTimeZone::utc()).toMSecsSinceEpoch();
        QCOMPARE(runs[0].front(), QPointF(pass, 11.0));
        QCOMPARE(runs[1].front(), QPointF(pass + 86400000.0 - 600000, 21.0));
        QCOMPARE(Form11->ui->HoverText->text(), QStringLiteral(" "));

        // Points, or both: the same runs.
        Form11->plotPanel()->style->setCurrentIndex(1);
        QCOMPARE(Form11->plot()->drawnRuns(0).size(), size_t(20));
        Form11->plotPanel()->style->setCurrentIndex(2);
        QCOMPARE(Form11->plot()->drawnRuns(0), runs);
    }

    void aRangeOfOnesOwnAndBackToFit()
    {
        Fixture f;
        readAndOpen(f, f.writeFile("pass.txt", fileOf(6)));
        plotOnly("Temperature of 10m Tx (Deg C)");
        FramesPlotPanel *panel = Form11->plotPanel();
        const std::pair<double, double> fitted = Form11->plot()->yRange();
        QVERIFY(fitted.first <= 11 && fitted.second >= 16);
        QCOMPARE(panel->yFrom->value(), fitted.first); // shown as it is
        QVERIFY(!panel->fitY->isEnabled());
        panel->yFrom->setValue(-50);
        panel->yTo->setValue(50);
        QCOMPARE(Form11->plot()->yRange(), std::make_pair(-50.0, 50.0));
        // Kept when the curves are made again.
        Form11->ui->PlotOver->setCurrentIndex(0);
        Form11->replot();
        QCOMPARE(Form11->plot()->yRange(), std::make_pair(-50.0, 50.0));
        panel->fitY->click();
        QCOMPARE(Form11->plot()->yRange(), fitted);
        QCOMPARE(panel->yTo->value(), fitted.second);
    }

    // "Over: Time" stays while a new decode starts with no frame yet.
    void theAxisStaysAcrossANewDecode()
    {
        Fixture f;
        Form1->Frames1Click();
        FrameHub &hub = FrameHub::instance();
        hub.startFrames("first.wav");
        hub.addFrames({heardAt(5, 20, "first.wav"), heardAt(65, 24, "first.wav")});
        plotOver("Time");
        for (const char *name : {"second.wav", "third.wav"}) {
            hub.startFrames(name);
            QCOMPARE(Form11->ui->PlotOver->currentText(), QStringLiteral("Time"));
            hub.addFrames({heardAt(7, 28, name), heardAt(127, 32, name)});
            QCOMPARE(Form11->ui->PlotOver->currentText(), QStringLiteral("Time"));
        }
        // Over the recording's time, as its table writes it.
        const std::vector<QPointF> points = Form11->plot()->drawnPoints(0);
        QCOMPARE(points, (std::vector<QPointF>{{7, 28 / 4.0}, {127, 32 / 4.0}}));
        QCOMPARE(cell(1, "Time (UTC)"), QStringLiteral("2:07.0"));

        // Frames that tell no time offer only their numbers; the choice comes back with timed ones.
        readAndOpen(f, f.writeFile("undated.txt", fileOf(2)));
        QCOMPARE(Form11->ui->PlotOver->currentText(), QStringLiteral("Frame Number"));
        hub.startFrames("fourth.wav");
        hub.addFrames({heardAt(7, 28, "fourth.wav")});
        QCOMPARE(Form11->ui->PlotOver->currentText(), QStringLiteral("Time"));
    }

    void framesWithoutATimeAreTold()
    {
        Fixture f;
        const QDateTime start(QDate(2023, 3, 2), QTime(10, 15, 1), QTimeZone::utc());
        QByteArray bytes;
        for (int n = 1; n <= 10; ++n)
            bytes += datedFrames(start.addSecs(40 * n), n, 1) + joined(frameLines(n));
        readAndOpen(f, f.writeFile("half.txt", bytes));
        plotOver("Time");
        QCOMPARE(int(Form11->plot()->drawnPoints(0).size()), 10);
        QCOMPARE(
            Form11->ui->HoverText->text(), QStringLiteral("10 of 20 frames have no clock time and are not plotted"));
        plotOver("Frame Number");
        QCOMPARE(int(Form11->plot()->drawnPoints(0).size()), 20);
        QCOMPARE(Form11->ui->HoverText->text(), QStringLiteral(" "));
    }

    void exportAtTheSizeChosenWithATitle()
    {
        Fixture f;
        readAndOpen(f, f.writeFile("passes.txt", twoPasses()));
        plotOnly("Temperature of 10m Tx (Deg C)");
        plotOver("Time");
        PlotExportDialog *size = Form11->plotPanel()->exportDialog;
        Form11->ui->ExportPlot->click();
        size->width->setValue(1600);
        size->height->setValue(900);
        size->scale->setCurrentIndex(2); // 2 x
        f.fake.dialogAnswers = {f.path("season.png")};
        size->exportButton->click();
        QCOMPARE(QImage(f.path("season.png")).size(), QSize(1600, 900));

        // A scale picked sizes it as shown, that much larger.
        Form11->ui->ExportPlot->click();
        size->scale->setCurrentIndex(2);
        emit size->scale->activated(2);
        QCOMPARE(size->width->value(), 2 * Form11->plot()->widget()->width());
        f.fake.dialogAnswers = {f.path("season.svg")};
        size->exportButton->click();
        QFile svg(f.path("season.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(svg.readAll());
        QVERIFY2(
            text.contains(QStringLiteral("Temperature of 10m Tx (Deg C) \u2014 passes.txt \u2014 2023-03-02 10:15:01 "
                                         "\u2013 2023-03-03 10:08:01 UTC")),
            qPrintable(text.left(3000)));
        const QSize shown = Form11->plot()->widget()->size();
        QVERIFY(text.contains(QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(2 * shown.width()).arg(2 * shown.height())));
    }

    // Every quantity's name reads whole in the list and in the legend.
    void namesReadWhole()
    {
        Fixture f;
        readAndOpen(f, f.writeFile("pass.txt", fileOf(3)));
        QListWidget *list = Form11->ui->Quantities;
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem *item = list->item(row);
            const QRect shown = list->visualItemRect(item);
            QVERIFY2(shown.right() < list->viewport()->width()
                    && list->fontMetrics().horizontalAdvance(item->text()) + 20 < shown.width(),
                qPrintable(item->text()));
            item->setCheckState(item->text().startsWith("Information Stored") || item->text().startsWith("10m Tx Power")
                    ? Qt::Checked
                    : Qt::Unchecked);
        }
        std::vector<QString> names = Form11->plot()->legendNames();
        QCOMPARE(int(names.size()), 3);
        for (const QString &name : names)
            QVERIFY2(
                !name.contains(QChar(0x2026)) && list->findItems(name, Qt::MatchExactly).size() == 1, qPrintable(name));
    }

    // Pictures of the window filling the screen, for a person to look at:
    // QUENLAR_FRAMES_PICTURES=FOLDER under a real display (xvfb-run) writes
    // one over another quantity and one over two passes' time.
    void pictures()
    {
        const QString folder = qEnvironmentVariable("QUENLAR_FRAMES_PICTURES");
        if (folder.isEmpty())
            QSKIP("QUENLAR_FRAMES_PICTURES names no folder");
        Fixture f;
        readAndOpen(f, f.writeFile("passes.txt", twoPasses()));
        QScreen *screen = Form11->screen();
        Form11->setGeometry(screen->availableGeometry());
        const QString size = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());
        const auto take = [&](const QString &name) {
            QTest::qWait(300); // the chart lays out on posted events, the X server draws
            QVERIFY(screen->grabWindow(0).save(QDir(folder).filePath(name + "-" + size + ".png")));
        };
        plotOnly("Temperature of 10m Tx (Deg C)");
        Form11->ui->Quantities->findItems("10m Tx Power (Watts)", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        plotOver("Power Supply (Volts)");
        take("frames-xy");
        plotOver("Time");
        Form11->plotPanel()->style->setCurrentIndex(2);
        take("frames-passes");
        // And exported, twice the size with texts twice as large.
        PlotExportDialog *exported = Form11->plotPanel()->exportDialog;
        Form11->ExportPlotClick();
        exported->scale->setCurrentIndex(1);
        emit exported->scale->activated(1);
        f.fake.dialogAnswers = {QDir(folder).filePath("frames-export-" + size + ".png")};
        exported->exportButton->click();
    }
};

// Unlike the guiless variant, this main makes the application object that widgets need.
QTEST_MAIN(TestFramesWindow)
#include "tst_frameswindow.moc"

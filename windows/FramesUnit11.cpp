/*
 * Runs two windows of one class, one for the current source's frames and one for the log, each
 * with a table and a plot. followSource() refills the table, at once from decoded frames, or
 * through a SeriesLoad that ends in loadFinished() for a file or the log. The Frames window also
 * takes decoded frames as they come, in takeAdded(). After rows change, showCount() must run
 * before replot(), since it settles whether time can be the axis. m_stale marks a source not yet
 * read into the table. The lines after a fail() count on it not returning.
 */
#include "FramesUnit11.h"
#include "ui_FramesUnit11.h"

#include "Failure.h"
#include "FileDialog.h"
#include "FrameHub.h"
#include "FrameLogPart.h"
#include "FrameLogger.h"
#include "FramesPlotPanel.h"
#include "HandlerWiring.h"
#include "MadeOnFirstUse.h"
#include "Platform.h"
#include "PlotCurves.h"
#include "SafeSave.h"
#include "WindowList.h"
#include "WindowPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidgetItem>
#include <QStandardItemModel>
#include <QTimer>

using namespace quenlar;

TForm11 *Form11 = nullptr;

namespace {
// Rows the column widths are fitted to: the first screenful, few enough that
// fitting 41 columns costs a few milliseconds.
constexpr int RowsFitted = 16;
} // namespace

TForm11::TForm11(QWidget *parent, Shows shows)
    : QWidget(parent)
    , ui(new Ui::TForm11)
    , m_shows(shows)
    , m_entry(this, QPoint(40, 60))
{
    ui->setupUi(this);
    if (shows == FrameLog) {
        setWindowTitle(QStringLiteral("Frame Log"));
        setAccessibleName(windowTitle());
        // The last month, once the user asks for dates.
        const QDate today = platform().now().date();
        // Set before the date signals are connected further down, so these dates start no reading.
        ui->FromDate->setDate(today.addMonths(-1));
        ui->ToDate->setDate(today);
        ui->FromDate->setEnabled(false);
        ui->ToDate->setEnabled(false);
    } else {
        ui->LogFilters->hide();
    }

    ui->FramesTable->setModel(&frames);
    ui->FramesTable->verticalHeader()->hide();
    // A fixed row height: the view then never measures 100,000 rows.
    ui->FramesTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->FramesTable->verticalHeader()->setDefaultSectionSize(ui->FramesTable->fontMetrics().height() + 6);
    ui->FramesTable->horizontalHeader()->setResizeContentsPrecision(RowsFitted);
    ui->FramesTable->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    ui->Splitter->setStretchFactor(0, 1);
    ui->Splitter->setStretchFactor(1, 1);
    ui->LoadProgress->hide();
    ui->CancelLoad->hide();

    const int firstPlotted = firstPlottedColumn();
    const std::vector<telemetry::FrameColumn> &columns = telemetry::frameColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].plottable)
            continue;
        auto *item = new QListWidgetItem(columns[i].title(), ui->Quantities);
        // The list leaves out columns that cannot be plotted, so its rows do not match theirs and
        // the item carries the column's number. With columns 0 and 2 left out, row 0 would be
        // column 1 and row 1 column 3.
        item->setData(Qt::UserRole, int(i));
        item->setCheckState(int(i) == firstPlotted ? Qt::Checked : Qt::Unchecked);
    }

    m_plotPanel = new FramesPlotPanel(ui->PlotOver, ui->Quantities, ui->PlotControlsLayout, this);
    ui->PlotPanelLayout->setStretch(1, 1); // the room is the plot's
    QString whyNot;
    // Without the module m_plot stays null and the table still works; the methods that draw or
    // export test for that.
    if (PlotModule *module = plotModule(&whyNot)) {
        m_plot = module->makePlot(ui->PlotArea);
        ui->PlotAreaLayout->addWidget(m_plot->widget());
        m_plot->setHoverHandler([this](const QString &text) {
            m_hovered = text;
            showPlotNote();
        });
    } else {
        auto *missing = new QLabel(QStringLiteral("Plots cannot be drawn: %1").arg(whyNot), ui->PlotArea);
        missing->setWordWrap(true);
        ui->PlotAreaLayout->addWidget(missing);
        ui->ResetZoom->setEnabled(false);
        ui->ExportPlot->setEnabled(false);
    }

    onClick(ui->ToPanel, this, [this] { ToPanelClick(); });
    onClick(ui->ExportCsv, this, [this] { ExportCsvClick(); });
    onClick(ui->ExportPlot, this, [this] { ExportPlotClick(); });
    onClick(ui->ResetZoom, this, [this] { ResetZoomClick(); });
    onClick(ui->CancelLoad, this, [this] { CancelLoadClick(); });
    onClick(ui->CloseButton, this, [this] { CloseButtonClick(); });
    onSignal(ui->FramesTable, &QAbstractItemView::doubleClicked, this, [this] { ToPanelClick(); });
    onSignal(ui->Quantities, &QListWidget::itemChanged, this, [this] { replot(); });
    onSignal(m_plotPanel, &FramesPlotPanel::curvesChanged, this, [this] { replot(); });
    onSignal(m_plotPanel, &FramesPlotPanel::optionsChanged, this, [this] { restyle(); });
    onSignal(m_plotPanel->exportDialog, &PlotExportDialog::exportChosen, this, [this] { exportPlot(); });

    m_loadTicker = new QTimer(this);
    m_loadTicker->setInterval(100);
    connect(m_loadTicker, &QTimer::timeout, this, [this] {
        if (m_load)
            ui->LoadProgress->setValue(m_load->permille());
    });

    if (shows == FrameLog) {
        onSignal(ui->Spacecraft, &QComboBox::currentIndexChanged, this, [this] { showLog(); });
        onSignal(ui->Dated, &QCheckBox::toggled, this, [this] {
            ui->FromDate->setEnabled(ui->Dated->isChecked());
            ui->ToDate->setEnabled(ui->Dated->isChecked());
            showLog();
        });
        onSignal(ui->FromDate, &QDateEdit::dateChanged, this, [this] { showLog(); });
        onSignal(ui->ToDate, &QDateEdit::dateChanged, this, [this] { showLog(); });
        // Made in this branch alone, so logPart is null in the Frames window and is tested before
        // use. The return leaves out the hub's signals: this window follows the log, not the
        // current source.
        logPart = new FrameLogPart(*this);
        return;
    }
    FrameHub &hub = FrameHub::instance();
    connect(&hub, &FrameHub::replaced, this, [this] {
        // A hidden window notes the change and leaves the reading to showEvent(), so several files
        // taken meanwhile cost one reading.
        m_stale = true;
        if (isVisible())
            guarded([this] { followSource(); });
    });
    connect(&hub, &FrameHub::framesAdded, this, [this] { guarded([this] { takeAdded(); }); });
}

TForm11::~TForm11()
{
    // A window still open as the program ends opens there next time.
    if (m_placed && isVisible())
        keepPlace(this, placeKey());
    // The reading goes first, as its handlers use the widgets. The plot goes before the widgets it
    // sits in, which the QWidget destructor deletes after this body; delete ui frees the struct of
    // pointers to them.
    m_load.reset(); // stops the reading and waits for it
    m_plot.reset();
    delete ui;
}

namespace {
quenlar::MadeOnFirstUse<TForm11> made(&Form11);
quenlar::MadeOnFirstUse<TForm11> madeLog;
} // namespace

TForm11 *TForm11::logInstance()
{
    return madeLog.get(nullptr, FrameLog);
}

TForm11 *TForm11::instance()
{
    return made.get();
}

void TForm11::destroyInstance()
{
    madeLog.reset();
    made.reset();
}

void TForm11::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        // The place is restored on the first showing; later ones leave the window where it is. The
        // destructor reads this too, so a window not yet shown saves no place.
        m_placed = true;
        restorePlace(this, placeKey(), sideBySide(this, m_shows == FrameLog));
    }
    QWidget::showEvent(event);
    // The log is read afresh each time the window opens: frames were logged meanwhile.
    if (m_stale || m_shows == FrameLog)
        guarded([this] { followSource(); });
}

void TForm11::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    keepPlace(this, placeKey());
    if (logPart)
        logPart->closed();
}

QString TForm11::placeKey() const
{
    return m_shows == FrameLog ? QStringLiteral("FrameLogWindow/place") : QStringLiteral("FramesWindow/place");
}

QString TForm11::shownName() const
{
    return m_shows == FrameLog ? QStringLiteral("Frame Log") : FrameHub::instance().name();
}

void TForm11::showLog()
{
    // A filter changed while the window is hidden needs no reading now, as showEvent() reads the
    // log with the filters set by then.
    if (isVisible())
        followSource();
}

framelog::LogFilter TForm11::logFilter() const
{
    framelog::LogFilter filter;
    // The item's position decides: the second gives 12, the third 13, and other positions 0.
    filter.spacecraft = ui->Spacecraft->currentIndex() == 1 ? 12 : ui->Spacecraft->currentIndex() == 2 ? 13 : 0;
    if (ui->Dated->isChecked()) {
        // Whole days of local time, the last one too.
        filter.fromMs = ui->FromDate->date().startOfDay().toMSecsSinceEpoch();
        // For 1 to 3 May this is the start of 4 May. Asking for a day's start, instead of adding
        // 24 hours, stays right where the clocks change and a day has 23 or 25 hours.
        filter.toMs = ui->ToDate->date().addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    if (logPart)
        logPart->applyTo(filter);
    return filter;
}

void TForm11::framesFollowed()
{
    // The count comes first: it may move the "Over:" choice between Time and Frame Number with
    // signals blocked, and replot() then reads the result.
    showCount();
    fitColumns();
    replot();
}

void TForm11::fitColumns()
{
    ui->FramesTable->resizeColumnsToContents();
}

void TForm11::followSource()
{
    m_stale = false;
    m_load.reset();
    m_loadTicker->stop();
    ui->LoadProgress->hide();
    ui->CancelLoad->hide();
    const FrameHub &hub = FrameHub::instance();
    if (m_shows == FrameLog) {
        const QString path = frameLogPath();
        // Emptied at once, so that rows of the old filter are not taken for those of the new one
        // while the log is read.
        frames.setSeries({});
        if (!QFile::exists(path)) {
            ui->SourceLabel->setText(QStringLiteral("No frame has been logged yet."));
            logPart->loaded({}); // followed from its first frame
            replot();
            return;
        }
        ui->SourceLabel->setText(QStringLiteral("Reading the frame log…"));
        m_load = std::make_unique<SeriesLoad>(path, logFilter());
    } else if (!hub.isFile()) {
        // Decoded frames are already in memory, so they are shown within this call, with no
        // progress bar and no loadFinished().
        telemetry::FrameSeries series;
        appendFrames(series, hub.frames());
        frames.setSeries(std::move(series));
        fitColumns();
        showCount();
        replot();
        return;
    } else {
        frames.setSeries({});
        ui->SourceLabel->setText(QStringLiteral("Reading the frames of %1…").arg(hub.name()));
        m_load = std::make_unique<SeriesLoad>(hub.fileBytes(), hub.name());
    }
    ui->LoadProgress->setValue(0);
    ui->LoadProgress->show();
    ui->CancelLoad->show();
    SeriesLoad *load = m_load.get();
    // The pointer travels with the signal so that loadFinished() can tell this reading from a
    // later one.
    connect(load, &SeriesLoad::finished, this, [this, load] { guarded([this, load] { loadFinished(load); }); });
    m_loadTicker->start();
}

void TForm11::loadFinished(SeriesLoad *load)
{
    // The pointer is compared and not followed, since the object behind it may be gone by now.
    if (m_load.get() != load)
        return; // an earlier reading, replaced since
    // m_load is null from here on, so the Cancel button and the ticker find nothing to act on, and
    // done frees the reading however the method is left.
    const std::unique_ptr<SeriesLoad> done = std::move(m_load);
    m_loadTicker->stop();
    ui->LoadProgress->hide();
    ui->CancelLoad->hide();
    telemetry::FrameSeries series = done->takeSeries();
    if (logPart)
        logPart->loaded(done->takeEntries());
    if (!done->error().isEmpty()) {
        // Replaces the "Reading" text before the error is told; followSource() has emptied the
        // table, so the label says 0 frames.
        showCount();
        fail(QStringLiteral("Cannot show the frames of %1: %2").arg(shownName(), done->error()));
    }
    frames.setSeries(std::move(series));
    fitColumns();
    // A reading stopped by the user is no error: the frames read so far are shown, with this note
    // after the count.
    showCount(done->cancelled() ? QStringLiteral(" (stopped before the end of the %1)")
                                      .arg(m_shows == FrameLog ? QStringLiteral("log") : QStringLiteral("file"))
                                : QString());
    replot();
}

void TForm11::takeAdded()
{
    const FrameHub &hub = FrameHub::instance();
    // A stale table still holds the earlier source; adding here would mix the two, and
    // followSource() will take the hub's frames whole.
    if (m_stale || hub.isFile() || m_shows == FrameLog)
        return;
    // Frames come a few at a time, while a recording decodes or live.
    const bool first = frames.rowCount() < RowsFitted;
    // The table holds the hub's frames in the same order, so its size is where the new ones begin:
    // 40 rows and 43 frames add those at 40, 41 and 42. Told twice of the same frames, it adds
    // nothing.
    frames.appendFrames(hub.frames(), std::size_t(frames.series().size()));
    // Fitted to the first screenful of rows: later ones seldom change the widths.
    if (first)
        fitColumns();
    showCount();
    if (isVisible())
        replot();
}

void TForm11::showCount(const QString &note)
{
    const int count = frames.rowCount();
    if (shownName().isEmpty() && count == 0) {
        ui->SourceLabel->setText(QStringLiteral("No frames yet: read a telemetry file, or decode a recording."));
        return;
    }
    // One arg() call with four texts fills them in a single pass, so a file name that holds %2 is
    // left as it is. One frame from pass.wav reads "pass.wav: 1 frame".
    ui->SourceLabel->setText(QStringLiteral("%1: %2 %3%4")
                                 .arg(shownName(), QLocale().toString(count),
                                     count == 1 ? QStringLiteral("frame") : QStringLiteral("frames"), note));
    // Only frame numbers when no frame tells its time; the choice of time
    // stays for the frames of the next decode.
    m_plotPanel->followTimed(anyTimed(frames.series()), frames.series().size() == 0);
}

void TForm11::replot()
{
    if (!m_plot)
        return;
    std::vector<int> columns;
    for (int row = 0; row < ui->Quantities->count(); ++row) {
        const QListWidgetItem *item = ui->Quantities->item(row);
        if (item->checkState() == Qt::Checked)
            columns.push_back(item->data(Qt::UserRole).toInt());
    }
    const PlotAxis axis = m_plotPanel->axis(frames.series());
    // Options go in before the curves, and the range is read after both, since the Y fields should
    // show what the new curves were fitted to.
    m_plot->setOptions(m_plotPanel->options());
    m_plot->setCurves(plotCurves(frames.series(), axis, columns, m_plotPanel->xColumn()), axis);
    m_plotNote = untimedNote(frames.series(), axis);
    m_plotPanel->showFittedRange(m_plot->yRange());
    showPlotNote();
}

void TForm11::restyle()
{
    if (!m_plot)
        return;
    m_plot->setOptions(m_plotPanel->options());
    m_plotPanel->showFittedRange(m_plot->yRange());
}

void TForm11::showPlotNote()
{
    // What is pointed at, else what the plot leaves out.
    const QString &text = m_hovered.isEmpty() ? m_plotNote : m_hovered;
    // A blank instead of no text keeps the label one line high, so the layout does not shift as
    // the pointer moves on and off a curve.
    ui->HoverText->setText(text.isEmpty() ? QStringLiteral(" ") : text);
}

void TForm11::ToPanelClick()
{
    const QModelIndexList chosen = ui->FramesTable->selectionModel()->selectedRows();
    if (chosen.isEmpty())
        fail(QStringLiteral("Choose a frame in the table first."));
    // A table row is also the frame's place in the series and in hub.frames(), so one number
    // serves the three branches below. With several rows selected, the first one listed is taken.
    const int row = chosen.first().row();
    const FrameHub &hub = FrameHub::instance();
    // Into the panel, then converted.
    if (m_shows == FrameLog) {
        // As a decoded frame is: a record that names a spacecraft.
        hub.toPanel(PanelRequest{frames.series().record(row), frames.series().sourceName(row), {}, false, true});
    } else if (hub.isFile()) {
        // Refused as "Read" refuses it, with its beep and window.
        hub.toPanel(PanelRequest{frames.series().record(row), hub.name(), hub.filePath(), true, true});
    } else {
        const FoundFrame &found = hub.frames().at(size_t(row));
        if (found.frame.partial)
            fail(QStringLiteral("This frame was cut off, so it cannot go into the panel whole."));
        hub.toPanel(PanelRequest{panelRecord(found), found.source, found.sourcePath, false, true});
    }
}

void TForm11::ExportCsvClick()
{
    if (frames.rowCount() == 0)
        fail(QStringLiteral("There are no frames to export."));
    FileDialogSettings settings;
    settings.title = QStringLiteral("Export the Frames as CSV");
    settings.filter = QStringLiteral("CSV Files (*.csv);;All Files (*)");
    settings.defaultSuffix = QStringLiteral("csv");
    // Drops the last suffix alone: pass.wav gives pass.csv, and a.b.wav gives a.b.csv.
    settings.fileName = QFileInfo(shownName()).completeBaseName() + QStringLiteral(".csv");
    const std::optional<QString> path = askSaveFileName(this, settings);
    if (!path)
        return;
    const QByteArray csv = logPart ? logPart->withKinds(frames.series().csv()) : frames.series().csv();
    if (const auto reason = saveFileSafely(*path, csv))
        fail(QStringLiteral("Cannot save \"%1\". %2").arg(*path, *reason));
}

void TForm11::ExportPlotClick()
{
    if (!m_plot)
        return;
    // Opens the dialog and returns; exportPlot() runs later, on exportChosen. The plot may change
    // meanwhile, and the image then shows it as it is at that time.
    m_plotPanel->exportDialog->offer(m_plot->widget()->size());
}

void TForm11::exportPlot()
{
    if (!m_plot)
        return;
    FileDialogSettings settings;
    settings.title = QStringLiteral("Export the Plot");
    settings.filter = QStringLiteral("PNG Image (*.png);;SVG Image (*.svg)");
    settings.defaultSuffix = QStringLiteral("png");
    settings.fileName = QFileInfo(shownName()).completeBaseName() + QStringLiteral(".png");
    const std::optional<QString> path = askSaveFileName(this, settings);
    if (!path)
        return;
    PlotExport spec = m_plotPanel->exportDialog->spec();
    // The path's suffix decides, not the filter picked in the dialog: map.SVG gives svg, while a
    // suffix other than svg gives png.
    spec.format = QFileInfo(*path).suffix().toLower() == QLatin1String("svg") ? "svg" : "png";
    spec.title = m_plotPanel->title(shownName());
    const QByteArray &format = spec.format;
    const QByteArray image = m_plot->exportImage(spec);
    if (image.isEmpty())
        fail(QStringLiteral("The plot could not be drawn as %1.").arg(QString::fromLatin1(format).toUpper()));
    if (const auto reason = saveFileSafely(*path, image))
        fail(QStringLiteral("Cannot save \"%1\". %2").arg(*path, *reason));
}

void TForm11::ResetZoomClick()
{
    if (m_plot)
        m_plot->resetZoom();
}

void TForm11::CancelLoadClick()
{
    // The reading stays in m_load after this; its finished signal brings loadFinished(), which
    // shows the part that was read.
    if (m_load)
        m_load->cancel();
}

void TForm11::CloseButtonClick()
{
    close();
}

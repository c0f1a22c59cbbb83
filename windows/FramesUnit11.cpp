#include "FramesUnit11.h"
#include "ui_FramesUnit11.h"

#include "Failure.h"
#include "FrameSource.h"
#include "HandlerWiring.h"
#include "Platform.h"
#include "QuenlarUnit1.h"
#include "SafeSave.h"
#include "WindowList.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidgetItem>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <numeric>

using namespace quenlar;

TForm11 *Form11 = nullptr;

namespace {
// The quantity plotted when the window first opens.
const QString FirstPlotted = QStringLiteral("Power Supply (Volts)");
// Rows the column widths are fitted to: enough to be right, few enough to be quick.
constexpr int RowsFitted = 64;
} // namespace

// A file's frames read off the GUI thread. The thread writes `series` and
// `error` only; the window reads them once the thread has finished.
struct TForm11::Load {
    quint64 serial = 0; // which reading this is: a replaced one's end is not shown
    std::atomic<bool> cancelled{false};
    std::atomic<int> permille{0};
    telemetry::FrameSeries series;
    QString error;
    std::unique_ptr<QThread> thread;

    ~Load()
    {
        cancelled = true;
        if (thread)
            thread->wait();
    }
};

TForm11::TForm11(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm11)
    , m_entry(this, QPoint(40, 60))
{
    ui->setupUi(this);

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

    const std::vector<telemetry::FrameColumn> &columns = telemetry::frameColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].plottable)
            continue;
        auto *item = new QListWidgetItem(columns[i].title(), ui->Quantities);
        item->setData(Qt::UserRole, int(i));
        item->setCheckState(columns[i].title() == FirstPlotted ? Qt::Checked : Qt::Unchecked);
    }

    QString whyNot;
    if (PlotModule *module = plotModule(&whyNot)) {
        m_plot = module->makePlot(ui->PlotArea);
        ui->PlotAreaLayout->addWidget(m_plot->widget());
        m_plot->setHoverHandler([this](const QString &text) { ui->HoverText->setText(text.isEmpty() ? " " : text); });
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
    onSignal(ui->PlotOver, &QComboBox::currentIndexChanged, this, [this] { replot(); });

    FrameSource &source = FrameSource::instance();
    connect(&source, &FrameSource::replaced, this, [this] {
        m_stale = true;
        if (isVisible())
            guarded([this] { followSource(); });
    });
    connect(&source, &FrameSource::framesAdded, this, [this] { guarded([this] { takeAdded(); }); });
}

TForm11::~TForm11()
{
    m_load.reset(); // stops the reading and waits for it
    m_plot.reset();
    delete ui;
    if (Form11 == this)
        Form11 = nullptr;
}

TForm11 *TForm11::instance()
{
    if (!Form11)
        Form11 = new TForm11;
    return Form11;
}

void TForm11::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        guarded([this] { followSource(); });
}

void TForm11::followSource()
{
    m_stale = false;
    m_load.reset();
    ui->LoadProgress->hide();
    ui->CancelLoad->hide();
    const FrameSource &source = FrameSource::instance();
    if (!source.isFile()) {
        telemetry::FrameSeries series;
        for (const FoundFrame &found : source.frames())
            series.append(FrameSource::recordOf(found), FrameSource::timeOf(found), found.source);
        frames.setSeries(std::move(series));
        showCount();
        replot();
        return;
    }

    frames.setSeries({});
    ui->SourceLabel->setText(QStringLiteral("Reading the frames of %1…").arg(source.name()));
    ui->LoadProgress->setValue(0);
    ui->LoadProgress->show();
    ui->CancelLoad->show();

    m_load = std::make_unique<Load>();
    Load *load = m_load.get();
    load->serial = ++m_loads;
    load->thread.reset(QThread::create([load, bytes = source.fileBytes(), name = source.name()] {
        try {
            load->series = telemetry::FrameSeries::fromFile(bytes, name, [load](double done) {
                load->permille = int(done * 1000);
                return !load->cancelled;
            });
        } catch (const std::exception &e) {
            load->error = QString::fromLocal8Bit(e.what());
        }
    }));
    connect(
        load->thread.get(), &QThread::finished, this,
        [this, serial = load->serial] { guarded([this, serial] { loadFinished(serial); }); }, Qt::QueuedConnection);
    auto *ticker = new QTimer(load->thread.get());
    connect(ticker, &QTimer::timeout, this, [this, load] { ui->LoadProgress->setValue(load->permille); });
    ticker->start(100);
    load->thread->start();
}

void TForm11::loadFinished(quint64 serial)
{
    if (!m_load || m_load->serial != serial)
        return; // an earlier reading, replaced since
    std::unique_ptr<Load> done = std::move(m_load);
    done->thread->wait();
    ui->LoadProgress->hide();
    ui->CancelLoad->hide();
    if (!done->error.isEmpty()) {
        showCount();
        fail(QStringLiteral("Cannot show the frames of %1: %2").arg(FrameSource::instance().name(), done->error));
    }
    frames.setSeries(std::move(done->series));
    ui->FramesTable->resizeColumnsToContents();
    showCount(done->cancelled ? QStringLiteral(" (stopped before the end of the file)") : QString());
    replot();
}

void TForm11::takeAdded()
{
    const FrameSource &source = FrameSource::instance();
    if (m_stale || source.isFile())
        return;
    // Frames come a few at a time, while a recording decodes or live.
    for (int i = frames.series().size(); i < int(source.frames().size()); ++i) {
        const FoundFrame &found = source.frames()[size_t(i)];
        frames.append(FrameSource::recordOf(found), FrameSource::timeOf(found), found.source);
    }
    showCount();
    if (isVisible())
        replot();
}

void TForm11::showCount(const QString &note)
{
    const FrameSource &source = FrameSource::instance();
    const int count = frames.rowCount();
    if (source.name().isEmpty() && count == 0) {
        ui->SourceLabel->setText(QStringLiteral("No frames yet: read a telemetry file, or decode a recording."));
        return;
    }
    ui->SourceLabel->setText(QStringLiteral("%1: %2 %3%4")
                                 .arg(source.name(), QLocale().toString(count),
                                     count == 1 ? QStringLiteral("frame") : QStringLiteral("frames"), note));
    // Only frame numbers when no frame tells its time.
    bool timed = false;
    for (int i = 0; i < count && !timed; ++i)
        timed = frames.series().time(i).kind != telemetry::FrameTime::None;
    if (auto *model = qobject_cast<QStandardItemModel *>(ui->PlotOver->model()))
        model->item(1)->setEnabled(timed);
    if (!timed && ui->PlotOver->currentIndex() == 1)
        ui->PlotOver->setCurrentIndex(0);
}

PlotAxis TForm11::plotAxis() const
{
    if (ui->PlotOver->currentIndex() == 0)
        return PlotAxis::FrameNumber;
    // The kind of time the first timed frame has; frames timed otherwise are left out.
    const telemetry::FrameSeries &series = frames.series();
    for (int i = 0; i < series.size(); ++i) {
        const telemetry::FrameTime t = series.time(i);
        if (t.kind == telemetry::FrameTime::Clock)
            return PlotAxis::ClockTime;
        if (t.kind == telemetry::FrameTime::Recording)
            return PlotAxis::RecordingTime;
    }
    return PlotAxis::FrameNumber;
}

void TForm11::replot()
{
    if (!m_plot)
        return;
    const telemetry::FrameSeries &series = frames.series();
    const PlotAxis axis = plotAxis();
    const telemetry::FrameTime::Kind kind =
        axis == PlotAxis::ClockTime ? telemetry::FrameTime::Clock : telemetry::FrameTime::Recording;

    // The frames in the order of the axis: by number, or by time when a
    // file's records are not in time order.
    std::vector<int> order;
    std::vector<double> x;
    order.reserve(size_t(series.size()));
    x.reserve(size_t(series.size()));
    for (int i = 0; i < series.size(); ++i) {
        if (axis == PlotAxis::FrameNumber) {
            order.push_back(i);
            x.push_back(i + 1);
            continue;
        }
        const telemetry::FrameTime t = series.time(i);
        if (t.kind != kind)
            continue;
        order.push_back(i);
        x.push_back(kind == telemetry::FrameTime::Clock ? double(t.ms) : double(t.ms) / 1000);
    }
    if (!std::is_sorted(x.begin(), x.end())) {
        std::vector<size_t> by(order.size());
        std::iota(by.begin(), by.end(), size_t(0));
        std::stable_sort(by.begin(), by.end(), [&x](size_t a, size_t b) { return x[a] < x[b]; });
        std::vector<int> sortedOrder(order.size());
        std::vector<double> sortedX(x.size());
        for (size_t i = 0; i < by.size(); ++i) {
            sortedOrder[i] = order[by[i]];
            sortedX[i] = x[by[i]];
        }
        order.swap(sortedOrder);
        x.swap(sortedX);
    }

    std::vector<PlotCurve> curves;
    for (int row = 0; row < ui->Quantities->count(); ++row) {
        const QListWidgetItem *item = ui->Quantities->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const telemetry::FrameColumn &column = telemetry::frameColumns()[size_t(item->data(Qt::UserRole).toInt())];
        PlotCurve curve;
        curve.name = column.name;
        curve.unit = column.unit;
        curve.steps = column.steps;
        curve.levels = column.levels;
        curve.x = x;
        curve.y.reserve(order.size());
        curve.frame.reserve(order.size());
        for (int i : order) {
            curve.y.push_back(series.number(i, column));
            curve.frame.push_back(i + 1);
        }
        curves.push_back(std::move(curve));
    }
    m_plot->setCurves(std::move(curves), axis);
}

void TForm11::ToPanelClick()
{
    const QModelIndexList chosen = ui->FramesTable->selectionModel()->selectedRows();
    if (chosen.isEmpty())
        fail(QStringLiteral("Choose a frame in the table first."));
    const int row = chosen.first().row();
    const FrameSource &source = FrameSource::instance();
    if (source.isFile()) {
        if (!Form1->recordToPanel(frames.series().recordBytes(row), source.filePath()))
            return; // refused as "Read" refuses it, with its beep and window
    } else {
        const FoundFrame &found = source.frames().at(size_t(row));
        if (found.frame.partial)
            fail(QStringLiteral("This frame was cut off, so it cannot go into the panel whole."));
        Form1->frameToPanel(found.frame, found.source, found.sourcePath);
    }
    Form1->Button2Click();
}

void TForm11::ExportCsvClick()
{
    if (frames.rowCount() == 0)
        fail(QStringLiteral("There are no frames to export."));
    const FrameSource &source = FrameSource::instance();
    FileDialogSettings settings;
    settings.title = QStringLiteral("Export the Frames as CSV");
    settings.filter = QStringLiteral("CSV Files (*.csv);;All Files (*)");
    settings.defaultSuffix = QStringLiteral("csv");
    settings.fileName = QFileInfo(source.name()).completeBaseName() + QStringLiteral(".csv");
    settings.directory = QDir::homePath();
    const std::optional<QString> path = platform().saveFileName(this, settings);
    if (!path)
        return;
    if (const auto reason = saveFileSafely(*path, frames.series().csv()))
        fail(QStringLiteral("Cannot save \"%1\". %2").arg(*path, *reason));
}

void TForm11::ExportPlotClick()
{
    if (!m_plot)
        return;
    FileDialogSettings settings;
    settings.title = QStringLiteral("Export the Plot");
    settings.filter = QStringLiteral("PNG Image (*.png);;SVG Image (*.svg)");
    settings.defaultSuffix = QStringLiteral("png");
    settings.fileName = QFileInfo(FrameSource::instance().name()).completeBaseName() + QStringLiteral(".png");
    settings.directory = QDir::homePath();
    const std::optional<QString> path = platform().saveFileName(this, settings);
    if (!path)
        return;
    const QByteArray format = QFileInfo(*path).suffix().toLower() == QLatin1String("svg") ? "svg" : "png";
    const QByteArray image = m_plot->exportImage(format);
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
    if (m_load)
        m_load->cancelled = true;
}

void TForm11::CloseButtonClick()
{
    close();
}

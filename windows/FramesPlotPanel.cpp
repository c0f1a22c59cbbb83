/*
 * Turns the plot controls into the axis, options and title the window asks for when it draws, and
 * runs the small dialog that sizes an exported image. Changes go out by two signals: curvesChanged
 * when the curves must be built again, optionsChanged when drawing them anew will do. What the
 * user chose is kept in m_wanted and m_ownRange, apart from what the widgets show, so the panel
 * can write to its own fields with their signals blocked. After drawing, the window hands the
 * fitted Y range back through showFittedRange().
 */
#include "FramesPlotPanel.h"

#include "FrameSeries.h"
#include "PlotCurves.h"
#include "TimeText.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace quenlar {
namespace {
// "Over:" holds "Frame Number", "Time", then the quantities.
constexpr int kFrameNumberItem = 0, kTimeItem = 1, kFirstQuantityItem = 2;
const double kScales[] = {1, 1.5, 2, 3, 4};

// Wide enough for the longest name, so that "Information Stored in Memory
// Board 1" and "… 2" read apart.
void fitWidth(QListWidget *list)
{
    // The width is the widest text plus the check box, both frame edges, room for a scroll bar
    // whether or not one shows, and some slack. Minimum and maximum are then set alike, which
    // fixes it.
    int widest = 0;
    for (int row = 0; row < list->count(); ++row)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(row)->text()));
    const QStyle *style = list->style();
    const int width = widest + style->pixelMetric(QStyle::PM_IndicatorWidth) + 2 * list->frameWidth()
        + style->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;
    list->setMinimumWidth(width);
    list->setMaximumWidth(width);
}
} // namespace

PlotExportDialog::PlotExportDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Export Plot"));
    setAccessibleName(windowTitle());
    auto *form = new QFormLayout(this);
    width = new QSpinBox(this);
    height = new QSpinBox(this);
    for (QSpinBox *each : {width, height}) {
        each->setRange(100, 10000);
        each->setSuffix(QStringLiteral(" px"));
    }
    width->setAccessibleName(QStringLiteral("Width"));
    height->setAccessibleName(QStringLiteral("Height"));
    scale = new QComboBox(this);
    scale->setAccessibleName(QStringLiteral("Scale"));
    for (double each : kScales)
        scale->addItem(QStringLiteral("%1 \u00d7").arg(each));
    form->addRow(QStringLiteral("&Width:"), width);
    form->addRow(QStringLiteral("&Height:"), height);
    form->addRow(QStringLiteral("&Scale:"), scale);
    auto *note = new QLabel(QStringLiteral("The scale draws texts and lines larger, for print."), this);
    note->setWordWrap(true);
    form->addRow(note);
    auto *buttons = new QHBoxLayout;
    exportButton = new QPushButton(QStringLiteral("&Export\u2026"), this);
    exportButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    // A scale picked sizes the image as the plot on screen, that much larger.
    connect(scale, &QComboBox::activated, this, [this](int index) {
        // activated comes from a user's pick and not from setCurrentIndex(), so offer() can reset
        // the scale without running this. A plot 801 wide at 1.5 gives 1201.5, rounded to 1202;
        // 3000 at 4 gives 12000, which the spin box holds to 10000.
        width->setValue(int(std::lround(m_shown.width() * kScales[index])));
        height->setValue(int(std::lround(m_shown.height() * kScales[index])));
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        hide();
        emit exportChosen();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

void PlotExportDialog::offer(QSize shown)
{
    // Kept for the scale handler, which multiplies this size and not the numbers in the fields:
    // picking 2 and then 3 gives three times the plot, not six.
    m_shown = shown;
    scale->setCurrentIndex(0);
    width->setValue(shown.width());
    height->setValue(shown.height());
    show();
    raise();
    activateWindow();
}

PlotExport PlotExportDialog::spec() const
{
    PlotExport spec;
    spec.size = QSize(width->value(), height->value());
    // An index of -1, nothing selected, becomes the first scale. A width typed by hand leaves the
    // scale as picked.
    spec.scale = kScales[std::clamp(scale->currentIndex(), 0, int(std::size(kScales)) - 1)];
    return spec;
}

FramesPlotPanel::FramesPlotPanel(QComboBox *over, QListWidget *quantities, QBoxLayout *controls, QWidget *window)
    : QObject(window)
    , m_over(over)
    , m_quantities(quantities)
{
    // Filled before the connections below, so adding items emits no curvesChanged. The item data
    // is the table column's number, which xColumn() gives back.
    for (int row = 0; row < quantities->count(); ++row)
        over->addItem(quantities->item(row)->text(), quantities->item(row)->data(Qt::UserRole));
    // The list of choices shows the names whole; the box itself stays narrow.
    over->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    over->setMinimumContentsLength(14);
    over->view()->setMinimumWidth(quantities->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 40);
    fitWidth(quantities);

    auto *grid = new QGridLayout;
    auto *styleLabel = new QLabel(QStringLiteral("Dra&w:"), window);
    style = new QComboBox(window);
    style->setAccessibleName(QStringLiteral("Draw as"));
    style->addItems({QStringLiteral("Lines"), QStringLiteral("Points"), QStringLiteral("Lines and Points")});
    styleLabel->setBuddy(style);
    grid->addWidget(styleLabel, 0, 0);
    grid->addWidget(style, 0, 1, 1, 3);
    auto *yLabel = new QLabel(QStringLiteral("&Y from:"), window);
    yFrom = new QDoubleSpinBox(window);
    yTo = new QDoubleSpinBox(window);
    yFrom->setAccessibleName(QStringLiteral("Lowest value shown"));
    yTo->setAccessibleName(QStringLiteral("Highest value shown"));
    for (QDoubleSpinBox *each : {yFrom, yTo}) {
        each->setRange(-1e6, 1e6);
        each->setDecimals(2);
        // valueChanged then waits until the entry is finished; otherwise typing 120 would redraw
        // the plot for 1 and 12 on the way.
        each->setKeyboardTracking(false);
    }
    yLabel->setBuddy(yFrom);
    fitY = new QPushButton(QStringLiteral("&Fit Y"), window);
    fitY->setEnabled(false);
    grid->addWidget(yLabel, 1, 0);
    grid->addWidget(yFrom, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), window), 1, 2);
    grid->addWidget(yTo, 1, 3);
    grid->addWidget(fitY, 2, 1, 1, 3);
    controls->addLayout(grid);
    exportDialog = new PlotExportDialog(window);

    connect(over, &QComboBox::currentIndexChanged, this, [this](int index) {
        // followTimed() blocks this signal when it swaps the item, so m_wanted keeps the user's
        // choice meanwhile.
        m_wanted = index;
        // Over another quantity, each frame is a point: no line to choose.
        style->setEnabled(index < kFirstQuantityItem);
        emit curvesChanged();
    });
    connect(style, &QComboBox::currentIndexChanged, this, &FramesPlotPanel::optionsChanged);
    for (QDoubleSpinBox *each : {yFrom, yTo}) {
        connect(each, &QDoubleSpinBox::valueChanged, this, [this] {
            // A range counts as the user's own when its low end is below its high end: 2 to 8
            // does, 8 to 2 or 5 to 5 does not, and options() then passes no range.
            m_ownRange = yFrom->value() < yTo->value();
            fitY->setEnabled(m_ownRange);
            emit optionsChanged();
        });
    }
    connect(fitY, &QPushButton::clicked, this, [this] {
        m_ownRange = false;
        fitY->setEnabled(false);
        emit optionsChanged();
    });
}

void FramesPlotPanel::followTimed(bool timed, bool empty)
{
    // No frames yet (a decode starting): nothing to choose by, the choice stays.
    if (empty)
        timed = true;
    if (auto *model = qobject_cast<QStandardItemModel *>(m_over->model()))
        model->item(kTimeItem)->setEnabled(timed);
    // Shown as it can be now; the choice itself stays.
    const QSignalBlocker blocker(m_over);
    // With Time chosen and untimed frames loaded, the box goes to Frame Number while m_wanted
    // stays 1; when timed frames return, the other branch puts Time back. No curvesChanged goes
    // out, so the caller must replot afterwards. The style box needs no update, as both items lie
    // below kFirstQuantityItem.
    if (!timed && m_over->currentIndex() == kTimeItem)
        m_over->setCurrentIndex(kFrameNumberItem);
    else if (timed && m_wanted == kTimeItem)
        m_over->setCurrentIndex(kTimeItem);
}

PlotAxis FramesPlotPanel::axis(const telemetry::FrameSeries &series) const
{
    // Read from the box and not from m_wanted, so that untimed frames get an axis they can be
    // drawn on.
    const int index = m_over->currentIndex();
    if (index >= kFirstQuantityItem)
        return PlotAxis::Quantity;
    return index == kTimeItem ? timeAxis(series) : PlotAxis::FrameNumber;
}

int FramesPlotPanel::xColumn() const
{
    const int index = m_over->currentIndex();
    return index >= kFirstQuantityItem ? m_over->itemData(index).toInt() : -1;
}

PlotOptions FramesPlotPanel::options() const
{
    PlotOptions options;
    // The cast relies on PlotStyle's values running in the order of the box's items.
    options.style = PlotStyle(std::clamp(style->currentIndex(), 0, 2));
    options.localTime = cw::shownClockZone() == cw::ClockZone::Local;
    if (m_ownRange)
        options.yRange = std::make_pair(yFrom->value(), yTo->value());
    return options;
}

void FramesPlotPanel::showFittedRange(std::pair<double, double> range)
{
    if (m_ownRange)
        return;
    // Unblocked, setting the fields would count as an entry and turn the fitted range into the
    // user's own.
    const QSignalBlocker from(yFrom), to(yTo);
    yFrom->setValue(range.first);
    yTo->setValue(range.second);
}

QString FramesPlotPanel::title(const QString &source) const
{
    QStringList names;
    for (int row = 0; row < m_quantities->count(); ++row) {
        if (m_quantities->item(row)->checkState() == Qt::Checked)
            names << m_quantities->item(row)->text();
    }
    // Quantities A and B checked, over C, from pass.wav, give "A, B over C — pass.wav".
    QString title = names.join(QStringLiteral(", "));
    if (m_over->currentIndex() >= kFirstQuantityItem)
        title += QStringLiteral(" over ") + m_over->currentText();
    if (!source.isEmpty())
        title += QStringLiteral(" \u2014 ") + source;
    return title;
}

} // namespace quenlar

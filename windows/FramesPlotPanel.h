#pragma once
// The Frames window's plot panel beyond its list and its "Over:" choice:
// what a plot is drawn over (frame number, time, or another quantity), kept
// while a new decode briefly empties the frames; lines, points or both; a Y
// range of one's own and back to fit; and the size an exported plot is
// drawn at, in a small window of its own.

#include "FrameSeries.h"
#include "PlotCurve.h"
#include "PlotModule.h"

#include <QDialog>
#include <QObject>

#include <functional>

class QBoxLayout;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace quenlar {

// "Export Plot": the size and scale of the image, then the save dialog.
class PlotExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlotExportDialog(QWidget *parent);
    // Opens it (not modally) for a plot shown at `shown`.
    void offer(QSize shown);
    PlotExport spec() const;

    QSpinBox *width;
    QSpinBox *height;
    QComboBox *scale;
    QPushButton *exportButton;

signals:
    void exportChosen();

private:
    QSize m_shown;
};

class FramesPlotPanel : public QObject {
    Q_OBJECT
public:
    // Adds its controls to `controls` (below the existing ones), and the
    // quantities to `over` after "Frame Number" and "Time".
    FramesPlotPanel(QComboBox *over, QListWidget *quantities, QBoxLayout *controls, QWidget *window);

    // Offers "Time" only when some frame tells it (or there is none yet);
    // the choice made stays for when timed frames come again.
    void followTimed(bool timed, bool empty);
    // The axis the choice gives for `series`, and the quantity across (Quantity only).
    PlotAxis axis(const telemetry::FrameSeries &series) const;
    int xColumn() const;
    PlotOptions options() const;
    // The range the plot fitted, shown in the Y fields while none of one's own is set.
    void showFittedRange(std::pair<double, double> range);
    // The exported plot's title: the quantities, and the source.
    QString title(const QString &source) const;

    QComboBox *style;
    QDoubleSpinBox *yFrom;
    QDoubleSpinBox *yTo;
    QPushButton *fitY;
    PlotExportDialog *exportDialog;

signals:
    // The axis or which quantities changed: the curves are made again.
    void curvesChanged();
    // Only how they are drawn changed.
    void optionsChanged();

private:
    QComboBox *m_over;
    QListWidget *m_quantities;
    int m_wanted = 0; // the "Over:" item the user chose
    bool m_ownRange = false;
};

} // namespace quenlar

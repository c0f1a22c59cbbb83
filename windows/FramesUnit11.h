#pragma once
// TForm11, "Frames": every frame of the last telemetry file read, recording
// decoded, live session or decoder text, as a table of the translated
// quantities and as plots over time; a frame goes back into the panel, all
// of them out to CSV. Made on first use, not at start-up. A second one,
// "Frame Log", shows the frame log instead: every frame logged, filtered by
// spacecraft and dates.

#include "FrameLog.h"
#include "FramesTableModel.h"
#include "PlotModule.h"
#include "SeriesLoad.h"
#include "WindowList.h"

#include <QWidget>
#include <memory>

class QTimer;
namespace quenlar {
class FrameLogPart;
}

namespace quenlar {
class FramesPlotPanel;
}

namespace Ui {
class TForm11;
}

class TForm11 : public QWidget {
    Q_OBJECT
public:
    enum Shows { LastFrames, FrameLog };
    explicit TForm11(QWidget *parent = nullptr, Shows shows = LastFrames);
    ~TForm11() override;

    // The window, made the first time it is asked for.
    static TForm11 *instance();
    // The Frame Log window, made the first time it is asked for.
    static TForm11 *logInstance();
    // Both windows gone again, if they were made (the window set's end).
    static void destroyInstance();

    // Public so that tests reach the controls.
    Ui::TForm11 *ui;
    quenlar::FramesTableModel frames;
    // The plot, when its module could be loaded.
    quenlar::FramePlot *plot() const { return m_plot.get(); }
    // The plot panel's own controls (how it is drawn, the export's size).
    quenlar::FramesPlotPanel *plotPanel() const { return m_plotPanel; }
    // While a file's frames are being read.
    bool loading() const { return bool(m_load); }

    void ToPanelClick(); // "To Panel", and a double-click on a frame
    void ExportCsvClick();
    void ExportPlotClick();
    void ResetZoomClick();
    void CancelLoadClick();
    void CloseButtonClick();
    // Reads the log again as the filters now say (Frame Log).
    void showLog();
    // The Frame Log's own controls: following the log, Kind, deleting frames.
    quenlar::FrameLogPart *logPart = nullptr;
    // Which of the log's frames the filters let through.
    quenlar::framelog::LogFilter logFilter() const;
    // Frames logged meanwhile joined the table.
    void framesFollowed();

    // Draws the quantities ticked in the list.
    void replot();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followSource();
    void takeAdded();
    void loadFinished(quenlar::SeriesLoad *load);
    void restyle();
    void showPlotNote();
    // Export Plot's save dialog, at the size chosen.
    void exportPlot();
    void showCount(const QString &note = {});
    // The columns as wide as their texts, the Source and Time columns whole.
    void fitColumns();
    // What the window shows: the last file's or decode's name, "Frame Log".
    QString shownName() const;
    // Where the window's size and place are remembered.
    QString placeKey() const;

    const Shows m_shows;
    std::unique_ptr<quenlar::FramePlot> m_plot;
    quenlar::FramesPlotPanel *m_plotPanel = nullptr;
    QString m_hovered;  // the value pointed at
    QString m_plotNote; // the frames a time plot leaves out
    std::unique_ptr<quenlar::SeriesLoad> m_load;
    QTimer *m_loadTicker = nullptr;
    bool m_stale = true; // the source changed while the window was hidden
    bool m_placed = false;
    quenlar::WindowEntry m_entry;
};

extern TForm11 *Form11;

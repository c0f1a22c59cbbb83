#pragma once
// The Frames window's table: one row a frame, one column a quantity, over a
// FrameSeries. Texts are made for the rows on screen only, so a season of
// frames scrolls as smoothly as a pass.

#include "FoundFrame.h"
#include "FrameSeries.h"

#include <QAbstractTableModel>
#include <functional>

namespace quenlar {

class FramesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Its clock times follow the clock the user chose (ShownClock).
    explicit FramesTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const telemetry::FrameSeries &series() const { return m_series; }
    // Everything anew.
    void setSeries(telemetry::FrameSeries series);
    // The frames from `from` on, at the end, as one change.
    void appendFrames(const std::vector<FoundFrame> &frames, std::size_t from);
    // `count` frames that `add` puts at the series' end, as one change.
    void appendWith(int count, const std::function<void(telemetry::FrameSeries &)> &add);
    // One more column after the quantities (the log's Kind): its head, and each row's text.
    void setExtraColumn(const QString &title, std::function<QString(int row)> text);

private:
    telemetry::FrameSeries m_series;
    QString m_extraTitle;
    std::function<QString(int)> m_extraText;
};

} // namespace quenlar

/*
 * Serves a frame series to a table view, making a cell's text when the view asks for it. Columns
 * come from telemetry::frameColumns(), with one extra after them while a text function is set;
 * data() and headerData() know the extra one by its index lying past that list. Rows enter by a
 * whole reset or at the end, and the view is told before and after, so that its row count and the
 * series' stay in step.
 */
#include "FramesTableModel.h"

#include "ShownClock.h"

#include <QStringList>

#include <QBrush>
#include <QColor>

namespace quenlar {

namespace {
// Decides the alignment: such columns go to the right. A State column is among them when its
// levels are empty.
bool isNumeric(const telemetry::FrameColumn &column)
{
    return column.kind == telemetry::FrameColumn::Number || column.kind == telemetry::FrameColumn::Value
        || (column.kind == telemetry::FrameColumn::State && column.levels.empty());
}
} // namespace

namespace {
int timeColumn()
{
    const std::vector<telemetry::FrameColumn> &columns = telemetry::frameColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].kind == telemetry::FrameColumn::Time)
            return int(i);
    return -1;
}
} // namespace

FramesTableModel::FramesTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // A change of clock alters how the times read, not the frames, so the Time heading and column
    // are asked for again. An empty table sends nothing for its cells, as its last row would be
    // -1.
    connect(&ShownClock::instance(), &ShownClock::changed, this, [this] {
        const int time = timeColumn();
        emit headerDataChanged(Qt::Horizontal, time, time);
        if (rowCount() > 0)
            emit dataChanged(index(0, time), index(rowCount() - 1, time));
    });
}

int FramesTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_series.size();
}

int FramesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(telemetry::frameColumns().size()) + (m_extraText ? 1 : 0);
}

QVariant FramesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Reached once setExtraColumn() has given a text function, since columnCount() leaves this
    // column out otherwise.
    if (index.column() >= int(telemetry::frameColumns().size()))
        return role == Qt::DisplayRole ? QVariant(m_extraText(index.row())) : QVariant();
    const telemetry::FrameColumn &column = telemetry::frameColumns()[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return m_series.text(index.row(), column);
    case Qt::ToolTipRole:
        if (column.kind == telemetry::FrameColumn::Problems || column.kind == telemetry::FrameColumn::Source)
            return m_series.text(index.row(), column);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(column) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::BackgroundRole:
        // A frame that could not be wholly translated stands out, and its
        // Problems cell says why.
        if (m_series.hasProblems(index.row()))
            return QBrush(QColor(0xfd, 0xe8, 0xe4));
        return {};
    default:
        return {};
    }
}

namespace {
// A long name broken at its blanks into lines of about this many characters,
// so that the header shows it whole in a column as wide as its numbers.
constexpr int HeaderLine = 14;

QString wrapped(const QString &name)
{
    QStringList lines;
    for (const QString &word : name.split(QLatin1Char(' '))) {
        // The 1 is the blank between. "Information Stored in Memory Board 1" becomes
        // "Information", "Stored in" and "Memory Board 1": Stored would make 18, Memory would make
        // 16, and the last 1 just fits at 14. A word longer than the limit gets a line to itself,
        // uncut.
        if (!lines.isEmpty() && lines.last().size() + 1 + word.size() <= HeaderLine)
            lines.last() += QLatin1Char(' ') + word;
        else
            lines << word;
    }
    return lines.join(QLatin1Char('\n'));
}
} // namespace

QVariant FramesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section >= int(telemetry::frameColumns().size()))
        return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(m_extraTitle) : QVariant();
    const telemetry::FrameColumn &column = telemetry::frameColumns()[size_t(section)];
    // The clock the times are in, named where they are: "Time (UTC)".
    if (column.kind == telemetry::FrameColumn::Time && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return QStringLiteral("%1%2(%3)")
            .arg(column.name, role == Qt::DisplayRole ? QStringLiteral("\n") : QStringLiteral(" "),
                telemetry::timeHead());
    switch (role) {
    case Qt::DisplayRole:
        return column.unit.isEmpty() ? wrapped(column.name)
                                     : QStringLiteral("%1\n(%2)").arg(wrapped(column.name), column.unit);
    case Qt::ToolTipRole:
        return column.title();
    default:
        return QAbstractTableModel::headerData(section, orientation, role);
    }
}

void FramesTableModel::setSeries(telemetry::FrameSeries series)
{
    beginResetModel();
    m_series = std::move(series);
    endResetModel();
}

void FramesTableModel::appendFrames(const std::vector<FoundFrame> &frames, std::size_t from)
{
    if (from >= frames.size())
        return;
    // The view must hear the first and last new row beforehand: with 10 rows held, 13 frames given
    // and from at 10, these are rows 10 to 12. With nothing new the last would come before the
    // first, hence the return above.
    const int row = m_series.size();
    beginInsertRows({}, row, row + int(frames.size() - from) - 1);
    quenlar::appendFrames(m_series, frames, from);
    endInsertRows();
}

void FramesTableModel::appendWith(int count, const std::function<void(telemetry::FrameSeries &)> &add)
{
    if (count <= 0)
        return;
    const int row = m_series.size();
    beginInsertRows({}, row, row + count - 1);
    // add must put exactly count frames at the end, or the rows announced no longer match
    // rowCount().
    add(m_series);
    endInsertRows();
}

void FramesTableModel::setExtraColumn(const QString &title, std::function<QString(int row)> text)
{
    // A reset, because the number of columns changes when the function is set or emptied.
    beginResetModel();
    m_extraTitle = title;
    m_extraText = std::move(text);
    endResetModel();
}

} // namespace quenlar

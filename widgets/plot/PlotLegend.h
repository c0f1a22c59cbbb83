#pragma once
// The plot's head: a title (an exported plot's) and the legend, laid out
// across the chart's width on as many lines as they take, so that no name is
// cut short. Qt Charts' own legend keeps to one line and elides the names
// that do not fit ("10m Tx Powe…").

#include <QColor>
#include <QFont>
#include <QString>

#include <utility>
#include <vector>

class QGraphicsItem;
class QGraphicsRectItem;
class QGraphicsTextItem;

namespace quenlar::plot {

class PlotLegend {
public:
    // Drawn as a child of `parent` (the chart), so it goes wherever the chart is drawn.
    explicit PlotLegend(QGraphicsItem *parent);
    ~PlotLegend();

    void setTitle(const QString &title);
    void setEntries(const std::vector<std::pair<QString, QColor>> &entries);
    // Places the title and the entries across `width` from (left, top); the height taken.
    double layOut(double left, double top, double width);

    // The names as drawn, in order, and the title, for tests.
    std::vector<QString> names() const;
    QString title() const;

private:
    QGraphicsRectItem *m_root;
    QGraphicsTextItem *m_title = nullptr;
    struct Entry {
        QGraphicsRectItem *swatch;
        QGraphicsTextItem *text;
    };
    std::vector<Entry> m_entries;
};

} // namespace quenlar::plot

/*
 * Draws a plot's title and its colour-keyed names as graphics items under one invisible root
 * rectangle. The setters only create, replace or delete child items; layOut gives them their
 * positions, so it has to run again after either setter. m_title is null while there is no title,
 * and the code branches on that. names() and title() read the texts back from the items, which
 * hold the only copy.
 */
#include "PlotLegend.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QPen>
#include <QTextDocument>

#include <algorithm>

namespace quenlar::plot {
namespace {
constexpr double kSwatchWidth = 18, kSwatchHeight = 3;
constexpr double kSwatchGap = 5; // between a swatch and its name
constexpr double kEntryGap = 16; // between one entry and the next
constexpr double kLineGap = 1;
} // namespace

PlotLegend::PlotLegend(QGraphicsItem *parent)
    : m_root(new QGraphicsRectItem(parent))
{
    m_root->setPen(Qt::NoPen);
    m_root->setBrush(Qt::NoBrush);
    m_root->setZValue(20);
}

PlotLegend::~PlotLegend() = default; // the items go with the chart

void PlotLegend::setTitle(const QString &title)
{
    if (title.isEmpty()) {
        delete m_title;
        m_title = nullptr;
        return;
    }
    // The item is made once and then reused, so the 1.15 enlargement is applied once and does not
    // build up with each new title.
    if (!m_title) {
        m_title = new QGraphicsTextItem(m_root);
        QFont font = m_title->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.15);
        m_title->setFont(font);
        m_title->setDefaultTextColor(QColor(0x20, 0x20, 0x20));
    }
    m_title->setPlainText(title);
}

void PlotLegend::setEntries(const std::vector<std::pair<QString, QColor>> &entries)
{
    // Entry holds plain pointers, so clearing the vector alone would leave the old items drawn
    // under the root.
    for (Entry &entry : m_entries) {
        delete entry.swatch;
        delete entry.text;
    }
    m_entries.clear();
    for (const auto &[name, colour] : entries) {
        Entry entry{new QGraphicsRectItem(m_root), new QGraphicsTextItem(m_root)};
        entry.swatch->setPen(Qt::NoPen);
        entry.swatch->setBrush(colour);
        entry.swatch->setRect(0, 0, kSwatchWidth, kSwatchHeight);
        entry.text->setPlainText(name);
        entry.text->setDefaultTextColor(QColor(0x30, 0x30, 0x30));
        entry.text->document()->setDocumentMargin(1);
        m_entries.push_back(entry);
    }
}

double PlotLegend::layOut(double left, double top, double width)
{
    // Only the root carries left and top; everything below is placed relative to it.
    m_root->setPos(left, top);
    double y = 0;
    if (m_title) {
        m_title->setTextWidth(std::max(width, 50.0));
        m_title->setPos(0, 0);
        y = m_title->boundingRect().height() + 2;
    }
    double x = 0, lineHeight = 0;
    for (Entry &entry : m_entries) {
        // A name wider than the whole line wraps within it.
        entry.text->setTextWidth(-1);
        // The wrap width was just cleared, so this measures the name's natural width and not a
        // wrap left by an earlier layout.
        if (kSwatchWidth + kSwatchGap + entry.text->boundingRect().width() > width)
            entry.text->setTextWidth(std::max(width - kSwatchWidth - kSwatchGap, 40.0));
        const QRectF text = entry.text->boundingRect();
        const double entryWidth = kSwatchWidth + kSwatchGap + text.width();
        // The test on x keeps an entry that is already first on its line from moving down again.
        // With a width of 200 and entries 90 wide, the second starts at 106 and ends at 196; the
        // third would start at 212, so it wraps.
        if (x > 0 && x + entryWidth > width) {
            x = 0;
            y += lineHeight + kLineGap;
            lineHeight = 0;
        }
        // The height is capped at 20 so that the swatch of a wrapped name stays beside its first
        // row, not halfway down the block.
        entry.swatch->setPos(x, y + std::min(text.height(), 20.0) / 2 - kSwatchHeight / 2);
        entry.text->setPos(x + kSwatchWidth + kSwatchGap, y);
        x += entryWidth + kEntryGap;
        lineHeight = std::max(lineHeight, text.height());
    }
    return y + lineHeight;
}

std::vector<QString> PlotLegend::names() const
{
    std::vector<QString> names;
    for (const Entry &entry : m_entries)
        names.push_back(entry.text->toPlainText());
    return names;
}

QString PlotLegend::title() const
{
    return m_title ? m_title->toPlainText() : QString();
}

} // namespace quenlar::plot

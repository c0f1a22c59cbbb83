#include "Waterfall.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Colours from the noise floor up: a weak tone a few dB above the noise in
// its bin must stand out from the noise around it.
constexpr float FloorDb = -4;
constexpr float TopDb = 18;

QRgb colourOf(float db)
{
    // Values outside the range take the end colours. 7 dB is 11 of the 22 dB, so t is 0.5, at is 2
    // and the result is plain cyan.
    const float t = std::clamp((db - FloorDb) / (TopDb - FloorDb), 0.0f, 1.0f);
    // black, blue, cyan, yellow, white
    static const QRgb stops[] = {
        qRgb(0, 0, 0), qRgb(0, 0, 160), qRgb(0, 170, 220), qRgb(250, 230, 0), qRgb(255, 255, 255)};
    const float at = t * 4;
    // At the very top at is 4; holding i to 3 makes f 1, which gives white without reading past
    // the last stop.
    const int i = std::min(3, int(at));
    const float f = at - float(i);
    const auto mix = [f](int a, int b) { return int(float(a) + (float(b) - float(a)) * f); };
    return qRgb(mix(qRed(stops[i]), qRed(stops[i + 1])), mix(qGreen(stops[i]), qGreen(stops[i + 1])),
        mix(qBlue(stops[i]), qBlue(stops[i + 1])));
}
} // namespace

Waterfall::Waterfall(QWidget *parent)
    : QWidget(parent)
    , m_tone(Rows, 0.0)
{
    // Qt then skips clearing the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setAccessibleName(QStringLiteral("Waterfall"));
    setAccessibleDescription(QStringLiteral("The audio by frequency over time; click a signal to decode it."));
    setToolTip(QStringLiteral("Click a signal to decode it"));
}

void Waterfall::addLine(const quenlar::cw::SpectrumLine &line, double toneHz)
{
    const int bins = int(line.power.size());
    if (bins == 0)
        return;
    // Rows of another width or frequency scale cannot share one image, so the history starts
    // afresh.
    if (m_image.width() != bins || line.binHz != m_binHz || line.firstHz != m_firstHz) {
        m_image = QImage(bins, Rows, QImage::Format_RGB32);
        m_image.fill(Qt::black);
        std::fill(m_tone.begin(), m_tone.end(), 0.0);
        m_next = 0;
        m_lines = 0;
        m_firstHz = line.firstHz;
        m_binHz = line.binHz;
    }
    auto *row = reinterpret_cast<QRgb *>(m_image.scanLine(m_next));
    for (int b = 0; b < bins; ++b)
        row[b] = colourOf(line.power[std::size_t(b)]);
    m_tone[std::size_t(m_next)] = toneHz;
    // After row 899 comes row 0, where the oldest line is overwritten.
    m_next = (m_next + 1) % Rows;
    // Goes on counting past Rows; paintEvent caps it.
    ++m_lines;
    update();
}

void Waterfall::clear()
{
    // The null image has width 0, so the next line with any bins makes addLine build a new one.
    m_image = QImage();
    std::fill(m_tone.begin(), m_tone.end(), 0.0);
    m_next = 0;
    m_lines = 0;
    update();
}

double Waterfall::frequencyAt(int x) const
{
    // 2300 Hz stands in until a first line brings a bin width. From 250 Hz on a widget 460 wide, a
    // pixel is then 5 Hz and x = 0 gives 252.5, the middle of that pixel.
    const double span = m_binHz > 0 ? m_binHz * m_image.width() : 2300;
    return m_firstHz + (x + 0.5) * span / std::max(1, width());
}

int Waterfall::xOf(double hz) const
{
    const double span = m_binHz > 0 ? m_binHz * m_image.width() : 2300;
    // Not clipped: a frequency outside the span gives an x outside the widget.
    return int(std::lround((hz - m_firstHz) / span * width()));
}

void Waterfall::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    // The newest line at the bottom: the ring's older part first.
    const int shown = std::min(m_lines, Rows);
    const double rowHeight = double(height()) / Rows;
    const double top = height() - shown * rowHeight;
    const int oldest = (m_next - shown + Rows) % Rows;
    const int firstPart = std::min(shown, Rows - oldest);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QRectF(0, top, width(), firstPart * rowHeight), m_image, QRectF(0, oldest, m_image.width(), firstPart));
    if (shown > firstPart)
        painter.drawImage(QRectF(0, top + firstPart * rowHeight, width(), (shown - firstPart) * rowHeight), m_image,
            QRectF(0, 0, m_image.width(), shown - firstPart));

    // The followed tone, as a line beside the trace so the trace stays seen.
    painter.setPen(QPen(QColor(255, 60, 60), 1, Qt::DashLine));
    QPointF last(-1, -1);
    for (int i = 0; i < shown; ++i) {
        const double hz = m_tone[std::size_t((oldest + i) % Rows)];
        if (hz <= 0) {
            last = QPointF(-1, -1);
            continue;
        }
        const QPointF point(xOf(hz) - 6, top + (i + 0.5) * rowHeight);
        if (last.x() >= 0)
            painter.drawLine(last, point);
        last = point;
    }

    // The frequency scale along the top.
    painter.setPen(QColor(220, 220, 220));
    for (const ScaleMark &mark : scaleMarks()) {
        painter.drawLine(mark.x, 0, mark.x, 4);
        painter.drawText(mark.label, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, mark.text);
    }
}

std::vector<Waterfall::ScaleMark> Waterfall::scaleMarks() const
{
    std::vector<ScaleMark> marks;
    const QFontMetrics metrics(font());
    // From the top of the scale down, so that its end keeps its label where
    // two would meet.
    int freeTo = width(); // a label ends left of the one after it
    for (int hz = 2500; hz >= 500; hz -= 500) {
        const int x = xOf(hz);
        if (x < 0 || x >= width())
            continue;
        const QString text = QStringLiteral("%1 Hz").arg(hz);
        const QSize size(metrics.horizontalAdvance(text), metrics.height());
        // Right of its tick, or left of it where the edge would cut it.
        QRect label(QPoint(x + 2, 1), size);
        if (label.right() >= freeTo)
            label.moveRight(x - 2);
        if (label.left() < 0 || label.right() >= freeTo)
            continue; // no room for it whole
        freeTo = label.left() - 6;
        marks.insert(marks.begin(), ScaleMark{x, label, text});
    }
    return marks;
}

void Waterfall::mousePressEvent(QMouseEvent *event)
{
    // Nothing is changed here; the tone drawn over the trace comes in through addLine.
    if (event->button() == Qt::LeftButton)
        emit frequencyClicked(frequencyAt(int(event->position().x())));
}

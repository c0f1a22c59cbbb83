#pragma once
// A waterfall of the audio: frequency across, time running down, the newest
// line at the bottom; the tone the decoder follows drawn over it. A click
// names the frequency under the pointer.

#include "Decoder.h"

#include <QImage>
#include <QWidget>
#include <vector>

class Waterfall : public QWidget {
    Q_OBJECT
public:
    explicit Waterfall(QWidget *parent = nullptr);

    // Lines kept, about a minute at the decoder's fifteen a second.
    static constexpr int Rows = 900;

    // A new line, with the tone followed at its time (0 for none).
    void addLine(const quenlar::cw::SpectrumLine &line, double toneHz);
    void clear();
    int lineCount() const { return m_lines; }
    // The frequency at a point of the widget, and the point's x for one.
    double frequencyAt(int x) const;
    int xOf(double hz) const;

    // The frequency scale's ticks and their labels, each label whole inside
    // the widget; one with no room is left out.
    struct ScaleMark {
        int x;
        QRect label;
        QString text;
    };
    std::vector<ScaleMark> scaleMarks() const;

    QSize sizeHint() const override { return {480, 160}; }
    QSize minimumSizeHint() const override { return {160, 60}; }

signals:
    void frequencyClicked(double hz);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_image;             // Rows high, one pixel a frequency bin, a ring
    std::vector<double> m_tone; // the tone at each row, 0 for none
    int m_next = 0;             // the row the next line goes into
    int m_lines = 0;
    double m_firstHz = 250;
    double m_binHz = 0;
};

/*
 * Shows a row of player buttons with a position readout and steers one wave playback device with
 * them. A click only sends a command to the device. What the bar then shows comes back through the
 * device's modeChanged signal, which sets the usable buttons, rewrites the readout and starts or
 * stops the timer that refreshes it. The device's mode is therefore the one state the bar follows,
 * and the bar keeps no copy of it here.
 */
#include "MediaPlayerBar.h"

#include "HandlerWiring.h"
#include "TimeText.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

using quenlar::WaveAudio;

namespace {

// One button of the bar: a raised face with a glyph, coloured when usable.
class BarButton : public QAbstractButton {
public:
    BarButton(MediaPlayerBar::Button kind, QWidget *parent)
        : QAbstractButton(parent)
        , m_kind(kind)
    {
        // Tab can reach the button, but a mouse click does not take the keyboard focus away from
        // the control that has it.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QStyleOptionButton option;
        option.initFrom(this);
        // initFrom() fills in only general widget state such as enabled and focus, so the pressed
        // or raised look has to be added here.
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);

        p.setRenderHint(QPainter::Antialiasing);
        // The centre is taken in floating point because QRect::center() rounds to whole pixels: a
        // 28 x 25 button gives (14, 12.5). While pressed, the glyph moves one pixel right and down
        // with the face, to (15, 13.5).
        const QPointF centre = QRectF(rect()).center() + (isDown() ? QPointF(1, 1) : QPointF());
        if (isEnabled()) {
            drawGlyph(p, centre, colour());
        } else {
            // Greyed out and etched, the way a disabled toolbar glyph looks.
            drawGlyph(p, centre + QPointF(1, 1), Qt::white);
            // This must come after the white copy: the grey covers it except for a one-pixel edge
            // at the lower right, which makes the etching.
            drawGlyph(p, centre, QColor(128, 128, 128));
        }
    }

private:
    // Used only while the button is enabled. Next, previous, step and back share the blue of the
    // default case.
    QColor colour() const
    {
        switch (m_kind) {
        case MediaPlayerBar::btPlay:
            return QColor(0, 150, 0);
        case MediaPlayerBar::btPause:
            return QColor(200, 160, 0);
        case MediaPlayerBar::btStop:
            return QColor(200, 0, 0);
        case MediaPlayerBar::btRecord:
            return QColor(220, 0, 0);
        case MediaPlayerBar::btEject:
            return QColor(0, 110, 110);
        default:
            return QColor(0, 0, 160);
        }
    }

    // Glyphs are drawn in a box of about 12 x 10 pixels round the centre.
    void drawGlyph(QPainter &p, QPointF c, const QColor &colour) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // `left` is the x of the upright edge and `right` that of the tip, both relative to the
        // centre. Passing left > right turns the arrow round: (5, -3, 5) has its edge at +5 and
        // points left to -3.
        const auto triangle = [&](qreal left, qreal right, qreal halfHeight) {
            QPainterPath path;
            path.moveTo(c.x() + left, c.y() - halfHeight);
            path.lineTo(c.x() + right, c.y());
            path.lineTo(c.x() + left, c.y() + halfHeight);
            path.closeSubpath();
            p.drawPath(path);
        };
        // Unlike the triangle, the second argument is a width, not an end: (1, 3, 5) covers x from
        // 1 to 4 and y from -5 to 5.
        const auto bar = [&](qreal left, qreal width, qreal halfHeight) {
            p.drawRect(QRectF(c.x() + left, c.y() - halfHeight, width, 2 * halfHeight));
        };
        switch (m_kind) {
        case MediaPlayerBar::btPlay:
            triangle(-4, 5, 5);
            break;
        case MediaPlayerBar::btPause:
            bar(-4, 3, 5);
            bar(1, 3, 5);
            break;
        case MediaPlayerBar::btStop:
            bar(-4.5, 9, 4.5);
            break;
        case MediaPlayerBar::btNext:
            triangle(-5, 3, 5);
            bar(3, 2, 5);
            break;
        case MediaPlayerBar::btPrev:
            bar(-5, 2, 5);
            triangle(5, -3, 5);
            break;
        case MediaPlayerBar::btStep:
            triangle(-6, 0, 4);
            triangle(0, 6, 4);
            break;
        case MediaPlayerBar::btBack:
            triangle(0, -6, 4);
            triangle(6, 0, 4);
            break;
        case MediaPlayerBar::btRecord:
            p.drawEllipse(c, 4.5, 4.5);
            break;
        case MediaPlayerBar::btEject: {
            QPainterPath path;
            path.moveTo(c.x() - 5, c.y() + 1);
            path.lineTo(c.x(), c.y() - 5);
            path.lineTo(c.x() + 5, c.y() + 1);
            path.closeSubpath();
            p.drawPath(path);
            p.drawRect(QRectF(c.x() - 5, c.y() + 3, 10, 2));
            break;
        }
        }
    }

    MediaPlayerBar::Button m_kind;
};

constexpr int ButtonWidth = 28;
// How often the position shown follows a playback.
constexpr int PositionEveryMs = 250;

// Dividing as double keeps part seconds, so 22050 frames at 44100 give 0.5, and the rounding is
// left to recordingTimeText(). A rate of zero or less gives time 0 instead of a division by zero.
QString timeOf(qint64 frames, int sampleRate)
{
    return QString::fromStdString(quenlar::cw::recordingTimeText(
        sampleRate > 0 ? double(frames) / sampleRate : 0, quenlar::cw::Precision::Seconds));
}

} // namespace

MediaPlayerBar::MediaPlayerBar(QWidget *parent)
    : QWidget(parent)
{
    // The buttons draw only a glyph: their names say what they do.
    static const char *const names[ButtonCount] = {
        "Play", "Pause", "Stop", "Next", "Previous", "Step", "Back", "Record", "Eject"};
    // Pointed at, they say it too, and what a wave file does with them.
    static const char *const tips[ButtonCount] = {"Play (from the start again once played to the end)", "Pause", "Stop",
        "Next: to the end of the recording", "Previous: back to the start of the recording",
        "Step (not for a recording)", "Back (not for a recording)",
        "Record (not offered: the recording is never written)", "Eject (not for a recording)"};
    // The index becomes the Button value, so names, tips and the table in enableButtons() must all
    // keep the order of that enum.
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new BarButton(Button(i), this);
        b->setAccessibleName(QString::fromLatin1(names[i]));
        b->setToolTip(QString::fromLatin1(tips[i]));
        m_buttons[i] = b;
    }
    setAccessibleName(QStringLiteral("Player"));
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("Position"));
    m_time->setTextFormat(Qt::PlainText);
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setAccessibleName(QStringLiteral("Position"));
    m_time->setToolTip(QStringLiteral("Position / length of the recording"));
    m_timer.setInterval(PositionEveryMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { showPosition(); });
    quenlar::onClick(m_buttons[btPlay], this, [this] {
        // play() reports failure as a non-empty text; an empty one means it worked.
        const QString why = m_device.play();
        if (!why.isEmpty())
            quenlar::fail(why);
    });
    quenlar::onClick(m_buttons[btPause], this, [this] { m_device.pause(); });
    quenlar::onClick(m_buttons[btStop], this, [this] { m_device.stop(); });
    // Next and previous are usable only while stopped, when the timer is not running, so these two
    // handlers refresh the readout themselves.
    quenlar::onClick(m_buttons[btNext], this, [this] {
        m_device.next();
        showPosition();
    });
    quenlar::onClick(m_buttons[btPrev], this, [this] {
        m_device.previous();
        showPosition();
    });
    connect(&m_device, &WaveAudio::modeChanged, this, [this] {
        enableButtons();
        showPosition();
        // The position moves by itself only while it plays.
        if (m_device.mode() == WaveAudio::Mode::Playing)
            m_timer.start();
        else
            m_timer.stop();
    });
    // No mode change has been signalled yet, so the first state is set by hand.
    enableButtons();
    showPosition();
}

MediaPlayerBar::~MediaPlayerBar()
{
    // Closed here, while the label and buttons still exist, because a modeChanged raised by
    // closing would use them.
    m_device.close();
}

QSize MediaPlayerBar::sizeHint() const
{
    return QSize(ButtonCount * ButtonWidth + 1 + timeWidth(), 25);
}

void MediaPlayerBar::open()
{
    const QString why = m_device.open(m_fileName);
    // The readout is refreshed before a failure is reported, so it already matches the device by
    // then.
    showPosition();
    if (!why.isEmpty())
        quenlar::fail(why);
}

void MediaPlayerBar::close()
{
    m_device.close();
    showPosition();
}

QString MediaPlayerBar::positionText() const
{
    // Checked first, so rate, position and length are asked for only when a recording is open.
    if (m_device.mode() == WaveAudio::Mode::NotOpen)
        return QStringLiteral("-:-- / -:--");
    const int rate = m_device.format().sampleRate;
    return timeOf(m_device.positionFrames(), rate) + QStringLiteral(" / ") + timeOf(m_device.lengthFrames(), rate);
}

void MediaPlayerBar::showPosition()
{
    m_time->setText(positionText());
}

// Which buttons suit the device's state. Step, back and eject mean nothing
// for a wave file, and recording is not offered: the file is never written.
void MediaPlayerBar::enableButtons()
{
    // With no recording open all three flags are false, which disables the whole row.
    const WaveAudio::Mode now = m_device.mode();
    const bool stopped = now == WaveAudio::Mode::Stopped;
    const bool playing = now == WaveAudio::Mode::Playing;
    const bool paused = now == WaveAudio::Mode::Paused;
    const std::array<bool, ButtonCount> enabled{stopped || paused, // play (resumes when paused)
        playing,                                                   // pause
        playing || paused,                                         // stop
        stopped,                                                   // next
        stopped,                                                   // previous
        false, false, false, false};
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setEnabled(enabled[i]);
}

int MediaPlayerBar::timeWidth() const
{
    // Room for an hour's recording, so the buttons do not move as it plays.
    return m_time->fontMetrics().horizontalAdvance(QStringLiteral("0:00:00 / 0:00:00")) + 6;
}

void MediaPlayerBar::resizeEvent(QResizeEvent *)
{
    // The position and length at the right; the buttons share the rest, the
    // last one taking what is left over.
    const int timeRoom = std::min(timeWidth(), width() / 3);
    const int buttons = width() - timeRoom;
    const int w = buttons / ButtonCount;
    for (int i = 0; i < ButtonCount; ++i) {
        // With 250 pixels for nine buttons, w is 27: eight take 216 and the last runs from 216 to
        // 250, 34 wide. The row thus ends exactly where the readout begins.
        const int left = i * w;
        const int right = i == ButtonCount - 1 ? buttons : left + w;
        m_buttons[i]->setGeometry(left, 0, right - left, height());
    }
    m_time->setGeometry(buttons, 0, timeRoom, height());
}

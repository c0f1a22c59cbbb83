// The player bar's position and length, and its buttons' tooltips, in the
// Data Sample window, on a fake audio output whose progress the test sets.
#include "Fixture.h"

#include "DataSampUnit2.h"
#include "MediaPlayerBar.h"
#include "WaveAudio.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

namespace {

// The audio the fake output has played since it started.
qint64 playedUSecs = 0;

class FakeOutput : public AudioOutput {
public:
    QString open(const quenlar::PcmFormat &) override { return {}; }
    QString start(QIODevice *) override { return {}; }
    void suspend() override { }
    void resume() override { }
    void stop() override { }
    qint64 processedUSecs() const override { return playedUSecs; }
};

// Every recording opened here plays into a fake output; put in place
// underneath the fixture's own fake platform.
class FakeAudio : public Platform {
public:
    std::unique_ptr<AudioOutput> audioOutput() override { return std::make_unique<FakeOutput>(); }

private:
    ScopedPlatform m_installed{*this};
};

// A silent wave file of this many seconds: 8000 Hz, mono, 16 bits.
QByteArray silentWave(int seconds)
{
    const quint32 data = quint32(seconds) * 8000 * 2;
    QByteArray wave;
    QDataStream out(&wave, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + data);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << data;
    wave.append(QByteArray(int(data), '\0'));
    return wave;
}

MediaPlayerBar *bar()
{
    return Form2->findChild<MediaPlayerBar *>(QStringLiteral("MediaPlayer1"));
}

QString shown()
{
    return bar()->positionLabel()->text();
}
} // namespace

class PlayerBarTest : public QObject {
    Q_OBJECT
private slots:
    void init() { playedUSecs = 0; }
    void positionAndLength();
    void buttonsSayWhatTheyDo();
    void fitsTheDesignedBar();
};

void PlayerBarTest::positionAndLength()
{
    FakeAudio audio;
    Fixture f;
    QCOMPARE(shown(), QStringLiteral("-:-- / -:--")); // nothing open
    f.writeFile(QStringLiteral("RS12_230302cw.Wav"), silentWave(65));
    Form2->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    QCOMPARE(shown(), QStringLiteral("0:00 / 1:05"));

    // Followed while it plays, kept while paused.
    bar()->button(MediaPlayerBar::btPlay)->click();
    QCOMPARE(bar()->mode(), WaveAudio::Mode::Playing);
    playedUSecs = 12'300'000;
    QTRY_COMPARE(shown(), QStringLiteral("0:12 / 1:05"));
    bar()->button(MediaPlayerBar::btPause)->click();
    QCOMPARE(shown(), QStringLiteral("0:12 / 1:05"));
    bar()->button(MediaPlayerBar::btStop)->click();
    QCOMPARE(shown(), QStringLiteral("0:12 / 1:05"));

    // Next and previous, stopped: to the end and back to the start.
    bar()->button(MediaPlayerBar::btNext)->click();
    QCOMPARE(shown(), QStringLiteral("1:05 / 1:05"));
    bar()->button(MediaPlayerBar::btPrev)->click();
    QCOMPARE(shown(), QStringLiteral("0:00 / 1:05"));

    // "Close" closes the device: nothing to tell.
    Form2->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    QCOMPARE(shown(), QStringLiteral("-:-- / -:--"));
}

void PlayerBarTest::buttonsSayWhatTheyDo()
{
    FakeAudio audio;
    Fixture f;
    QSet<QString> tips;
    for (int i = 0; i < MediaPlayerBar::ButtonCount; ++i) {
        const QAbstractButton *button = bar()->button(MediaPlayerBar::Button(i));
        QVERIFY2(button->toolTip().startsWith(button->accessibleName()), qPrintable(button->toolTip()));
        tips.insert(button->toolTip());
    }
    QCOMPARE(tips.size(), MediaPlayerBar::ButtonCount);
    QVERIFY(!bar()->positionLabel()->toolTip().isEmpty());
}

void PlayerBarTest::fitsTheDesignedBar()
{
    FakeAudio audio;
    Fixture f;
    f.writeFile(QStringLiteral("RS12_230302cw.Wav"), silentWave(65));
    Form2->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    Form2->show();
    QCOMPARE(bar()->geometry(), QRect(80, 312, 253, 25));
    // The nine buttons in their order from the left, the time at the right, whole.
    int left = 0;
    for (int i = 0; i < MediaPlayerBar::ButtonCount; ++i) {
        const QRect button = bar()->button(MediaPlayerBar::Button(i))->geometry();
        QCOMPARE(button.left(), left);
        QVERIFY(button.width() >= 16);
        left = button.right() + 1;
    }
    const QLabel *time = bar()->positionLabel();
    QCOMPARE(time->geometry().left(), left);
    QCOMPARE(time->geometry().right(), bar()->width() - 1);
    QVERIFY(time->fontMetrics().horizontalAdvance(QStringLiteral("10:00 / 10:00")) <= time->width());
}

QTEST_MAIN(PlayerBarTest)
#include "tst_playerbar.moc"

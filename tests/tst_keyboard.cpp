// The keyboard order a user meets: which control has the focus when a window
// is shown, and where each press of Tab takes it from there.
#include "Fixture.h"

#include "ApplicationSetUp.h"
#include "DashBoardUnit7.h"
#include "DataSampUnit2.h"
#include "FreqPln2Unit5.h"
#include "FreqPlnUnit4.h"
#include "LegendUnit8.h"
#include "MediaPlayerBar.h"
#include "QuenlarUnit1.h"
#include "WaveAudio.h"
#include "WindowList.h"

#include <QApplication>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

namespace {
// Plays nothing, so the recording opens without a sound server.
class SilentOutput : public AudioOutput {
public:
    // Each override does nothing and returns an empty or zero value, so the played position never
    // moves and playback can't run on by itself while a row is walking the controls.
    QString open(const PcmFormat &) override { return {}; }
    QString start(QIODevice *) override { return {}; }
    void suspend() override { }
    void resume() override { }
    void stop() override { }
    qint64 processedUSecs() const override { return 0; }
};

// Every recording opened here plays into the silent output; the fixtures'
// fake platforms pass sound on to this one.
class SilentAudio : public Platform {
public:
    // The caller owns the output it gets, and each request makes a fresh one, so nothing carries
    // over from one recording to the next.
    std::unique_ptr<AudioOutput> audioOutput() override { return std::make_unique<SilentOutput>(); }

private:
    // Built and destroyed together with the object, so the platform stays installed for exactly as
    // long as silentAudio holds it.
    ScopedPlatform m_installed{*this};
};
// Held by pointer instead of as a plain static object, so that initTestCase() creates it once the
// application exists and cleanupTestCase() destroys it before the application ends.
std::unique_ptr<SilentAudio> silentAudio;

// The table is rebuilt on each call and so reads the form pointers as they are now; a static table
// would keep those of the first call. An unknown name gives a null pointer.
QWidget *windowNamed(const QString &name)
{
    const QHash<QString, QWidget *> windows{
        {"Form1", Form1}, {"Form2", Form2}, {"Form4", Form4}, {"Form5", Form5}, {"Form7", Form7}, {"Form8", Form8}};
    return windows.value(name);
}

// A control by its name; the player bar's buttons by what they do.
QString controlName(QWidget *w)
{
    if (!w)
        return QStringLiteral("(no focus)");
    if (qobject_cast<MediaPlayerBar *>(w->parentWidget()))
        return QStringLiteral("MediaPlayer1.") + w->accessibleName();
    // An inner widget without a name is reported as its nearest named ancestor, so the lists need
    // only the names of whole controls.
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return w ? w->objectName() : QStringLiteral("(unnamed)");
}

// Both ends are included: numbered("Edit", 7, 13) gives the seven names Edit7 to Edit13.
QStringList numbered(const QString &stem, int from, int to)
{
    QStringList names;
    for (int n = from; n <= to; ++n)
        names << stem + QString::number(n);
    return names;
}
} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { silentAudio = std::make_unique<SilentAudio>(); }
    void cleanupTestCase() { silentAudio.reset(); }
    void order_data();
    void order();
};

void KeyboardTest::order_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("before");    // what happens before the window is shown
    QTest::addColumn<QStringList>("order"); // the first focus, then one control per Tab, round to the first

    // The first control is repeated at the end to close the round, so these three entries stand
    // for two presses of Tab.
    const QStringList plan{"Button1", "Button2", "Button1"};
    QTest::newRow("RS 12 plan: Close, RS 13 >>") << "Form4"
                                                 << "" << plan;
    QTest::newRow("RS 13 plan: Close, << RS 12") << "Form5"
                                                 << "" << plan;
    QTest::newRow("RS 13 plan opened from RS 12") << "Form5"
                                                  << "rs13" << plan;

    QTest::newRow("Data Sample, no player bar") << "Form2"
                                                << "" << QStringList{"Button1", "Button2", "Button1"};
    // With no recording the bar's buttons are all disabled: no stop for Tab.
    QTest::newRow("Data Sample, bar without recording") << "Form2"
                                                        << "bar" << QStringList{"Button1", "Button2", "Button1"};
    QTest::newRow("Data Sample, recording open") << "Form2"
                                                 << "recording"
                                                 << QStringList{"Button1", "Button2", "MediaPlayer1.Play",
                                                        "MediaPlayer1.Next", "MediaPlayer1.Previous", "Button1"};
    // While playing, Pause and Stop are the bar's stops for Tab, and Play, Next and Previous drop
    // out.
    QTest::newRow("Data Sample, playing")
        << "Form2"
        << "recording, play" << QStringList{"Button1", "Button2", "MediaPlayer1.Pause", "MediaPlayer1.Stop", "Button1"};
    QTest::newRow("Data Sample, recording open, bar pressed")
        << "Form2"
        << "recording, press Play CW Recording"
        << QStringList{
               "Button1", "Button2", "MediaPlayer1.Play", "MediaPlayer1.Next", "MediaPlayer1.Previous", "Button1"};

    // The round goes down the whole column of code boxes before it enters the number fields, not
    // across row by row. That makes 39 entries, or 38 presses.
    QStringList main{"Button1", "Button2", "Button3"};
    main << numbered("ComboBox", 1, 16) << numbered("Edit", 1, 16) << "Button4"
         << "ComboBox17"
         << "Button7"
         << "Button1";
    QTest::newRow("main window") << "Form1"
                                 << "" << main;

    // Edit15 comes before Edit14, so the tail is written out by hand instead of with numbered().
    QStringList dash{"Button1", "Button2", "Button3"};
    dash << numbered("Edit", 1, 6) << "Button4" << numbered("Edit", 7, 13) << "Edit15"
         << "Edit14"
         << "Button1";
    QTest::newRow("Dashboard") << "Form7"
                               << "" << dash;
    QTest::newRow("Legend") << "Form8"
                            << "" << QStringList{"Button1", "Button2", "Button1"};
}

void KeyboardTest::order()
{
    QFETCH(QString, window);
    QFETCH(QString, before);
    QFETCH(QStringList, order);

    Fixture f(Fixture::LedPictures | Fixture::Recording);
    // These matches are case-sensitive. "recording, press Play CW Recording" contains "recording"
    // and "press" but not "play", so that row opens the recording without starting it.
    if (before.contains(QLatin1String("rs13"))) {
        showWindow(Form4);
        QVERIFY(QTest::qWaitForWindowActive(Form4));
        Form4->Button2Click();
    }
    if (before.contains(QLatin1String("bar"))) {
        // The file has to go before Button1Click() looks for it. remove() returns false for a file
        // that isn't there, so the row also proves that the fixture had supplied one.
        QVERIFY(QFile::remove(f.path(QStringLiteral("RS12_230302cw.Wav"))));
        Form2->Button1Click();
    }
    if (before.contains(QLatin1String("recording")))
        Form2->Button1Click();
    // click() does nothing on a disabled button, so this step must follow the one that opens the
    // recording.
    if (before.contains(QLatin1String("play")))
        Form2->findChild<MediaPlayerBar *>()->button(MediaPlayerBar::btPlay)->click();

    QWidget *shown = windowNamed(window);
    showWindow(shown);
    // Until the window is active, focusWidget() can be null or belong to another window.
    QVERIFY(QTest::qWaitForWindowActive(shown));
    if (before.contains(QLatin1String("press"))) {
        // The user presses the button: focus stays where the press put it.
        QTest::mouseClick(shown->findChild<QWidget *>(QStringLiteral("Button1")), Qt::LeftButton);
        QCOMPARE(controlName(QApplication::focusWidget()), QStringLiteral("Button1"));
    }

    QStringList met{controlName(QApplication::focusWidget())};
    for (int i = 1; i < order.size(); ++i) {
        // The focus is looked up again before each press, because keyClick() sends the key to the
        // widget it is given. If the focus is lost, the failure message lists the controls met so
        // far.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus, qPrintable(met.join(QLatin1String(", "))));
        QTest::keyClick(focus, Qt::Key_Tab);
        met << controlName(QApplication::focusWidget());
    }
    QCOMPARE(met, order);

    // Shift+Tab walks the same way back.
    QStringList back{met.last()};
    // Each control is put in front of the earlier ones, so the list can be compared with the
    // forward order. For the plan windows it grows from Button1 to Button2, Button1 and then
    // Button1, Button2, Button1.
    for (int i = 1; i < order.size(); ++i) {
        // Qt reports Shift+Tab as its own key, Key_Backtab, so Key_Tab with the Shift modifier
        // would not be the same event.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(controlName(QApplication::focusWidget()));
    }
    QCOMPARE(back, order);
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"

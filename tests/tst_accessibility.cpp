// What a screen reader hears: the accessible name of every control, read
// through QAccessible as an assistive technology reads it.
#include "Controls.h"
#include "Fixture.h"

#include "ApplicationSetUp.h"
#include "DashBoardUnit7.h"
#include "DataSampUnit2.h"
#include "LegendUnit8.h"
#include "MediaPlayerBar.h"
#include "PictureBox.h"
#include "QuenlarUnit1.h"
#include "WindowList.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

namespace {
// "Image5" on a window, or "MediaPlayer1.Play" for a button of the player bar.
QWidget *controlAt(const QString &window, const QString &path)
{
    // "Image5" gives one part and skips the button lookup; "MediaPlayer1.Play" gives two, the
    // bar's object name and the button's accessible name.
    const QStringList parts = path.split(QLatin1Char('.'));
    // findChild() searches all levels below the window, so a control nested in a central widget or
    // a frame is found too.
    QWidget *control = windowNamed(window)->findChild<QWidget *>(parts.first());
    if (control && parts.size() == 2) {
        auto *bar = qobject_cast<MediaPlayerBar *>(control);
        // Cleared before the search, so a button name that matches nothing ends in qFatal() below
        // instead of handing back the bar itself. A control that is no MediaPlayerBar ends there
        // as well: bar is null and the loop doesn't run.
        control = nullptr;
        for (int i = 0; bar && i < MediaPlayerBar::ButtonCount; ++i)
            if (bar->button(MediaPlayerBar::Button(i))->accessibleName() == parts.last())
                control = bar->button(MediaPlayerBar::Button(i));
    }
    // qFatal() ends the whole test program, so callers use the result without a null check. It
    // also means that a player button whose name has changed stops the run here, before any
    // comparison.
    if (!control)
        qFatal("no control %s.%s", qPrintable(window), qPrintable(path));
    return control;
}

// The name an assistive technology reads for a control. Qt on Linux names a
// combo box by its current text and reports its edit field as the part that
// has the focus, so an editable combo box is heard by its edit field's name.
QString accessibleName(QWidget *control)
{
    // Qt keeps the interface in its own cache and owns it; it must not be deleted here.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    if (!iface)
        return QStringLiteral("(no accessible interface)");
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->isEditable()) {
        QAccessibleInterface *edit = iface->focusChild();
        return edit ? edit->text(QAccessible::Name) : QStringLiteral("(no edit field)");
    }
    return iface->text(QAccessible::Name);
}

// The controls of a window: what sits directly on it, and the player bar's buttons.
QList<QWidget *> controlsOf(QWidget *window)
{
    // A QMainWindow keeps its controls on the central widget; its own direct children are that
    // widget and the window's furniture. Other windows hold their controls themselves.
    QWidget *surface = window;
    if (auto *main = qobject_cast<QMainWindow *>(window))
        surface = main->centralWidget();
    // Direct children only: a recursive search would also return the inner parts of composite
    // controls, such as the edit field inside a combo box.
    QList<QWidget *> controls = surface->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // The buttons sit below the bar, not on the surface, so the search above misses them. This one
    // is recursive and finds a bar at any depth.
    for (MediaPlayerBar *bar : window->findChildren<MediaPlayerBar *>())
        for (int i = 0; i < MediaPlayerBar::ButtonCount; ++i)
            controls << bar->button(MediaPlayerBar::Button(i));
    return controls;
}

// The Data Sample frame on the panel.
void enterSampleFrame()
{
    // Both lists run by channel from index 0, while codeField() and numberField() count from 1:
    // channel 9 gets codes[8], "aid", and readings[8], "29".
    const QStringList codes{
        "iik", "ink", "iad", "imk", "nid", "nnd", "nad", "nmk", "aid", "ank", "aak", "amk", "mik", "mnk", "mak", "mmd"};
    const QStringList readings{
        "82", "00", "07", "46", "46", "00", "00", "00", "29", "24", "38", "32", "45", "46", "00", "89"};
    for (int n = 1; n <= 16; ++n) {
        Form1->codeField(n)->setEditText(codes[n - 1]);
        Form1->numberField(n)->setText(readings[n - 1]);
    }
    Form1->findChild<QComboBox *>(QStringLiteral("ComboBox17"))->setEditText(QStringLiteral("RS 12"));
    // Set by hand to agree with the "RS 12" text above; whoever changes one of the two must change
    // the other.
    Form1->conversion.SatelliteNumber = 12;
}

// The Dashboard's LEDs, Image1 ... Image19, with the caption of their row.
const QStringList LedCaptions{"10 minutes Telemetry Sampling", "2m RX 20 dB Attenuator",
    "90 minutes Telemetry Sampling", "15m Uplink", "15m RX 10 dB Attenuator", "2m Uplink",
    "Special Command Station Channel", "10m Beacon 1 Output Power", "10m Beacon 2 Output Power", "Memory Board 1",
    "Memory Board 2", "Memory Board 1 Contains Information", "Memory Board 2 Contains Information",
    "Send Memory Data Via Beacon 1", "Send Memory Data Via Beacon 2", "15m Robot Rx -10 dB Attenuator",
    "2m Robot Rx -10 dB Attenuator", "Special Command Channel Output Power", "Over 32 QSOs in Robot Log"};
} // namespace

// names() checks exact names row by row, everyControlHasAName() catches controls that no row
// mentions, and ledNamesFollowTheConversion() checks the names that change while the program runs.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void everyControlHasAName();
    void ledNamesFollowTheConversion();
};

void AccessibilityTest::names_data()
{
    // The column names and types must match the QFETCH lines in names(), or the fetch fails at run
    // time.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    // For n = 3 this adds ComboBox3 as "Channel 3 code" and Edit3 as "Channel 3 reading".
    for (int n = 1; n <= 16; ++n) {
        QTest::addRow("Form1 ComboBox%d", n)
            << "TForm1" << QStringLiteral("ComboBox%1").arg(n) << QStringLiteral("Channel %1 code").arg(n);
        QTest::addRow("Form1 Edit%d", n) << "TForm1" << QStringLiteral("Edit%1").arg(n)
                                         << QStringLiteral("Channel %1 reading").arg(n);
    }
    const char *form1[][2] = {{"ComboBox17", "Spacecraft"}, {"Button1", "Exit"}, {"Button2", "Channel"},
        {"Button3", "Read"}, {"Button4", "Save"}, {"Button7", "Dash"}, {"Label38", "Telemetry Filename"},
        {"Image8", "Quenlar icon"}};
    for (const auto &[control, name] : form1)
        QTest::addRow("Form1 %s", control) << "TForm1" << control << name;

    // Each word serves twice: as the second part of the path, by which controlAt() picks the
    // button, and as the name expected from QAccessible.
    const char *bar[] = {"Play", "Pause", "Stop", "Next", "Previous", "Step", "Back", "Record", "Eject"};
    for (const char *button : bar)
        QTest::addRow("player bar %s", button) << "TForm2" << QStringLiteral("MediaPlayer1.%1").arg(button) << button;
    QTest::newRow("player bar") << "TForm2"
                                << "MediaPlayer1"
                                << "Player";
    // The blank at the end belongs to the expected name; names() compares exactly and trims
    // nothing.
    QTest::newRow("Play CW Recording") << "TForm2"
                                       << "Button1"
                                       << "Play CW Recording ";

    // Image numbers start at 1 and the list at 0, so i = 3 expects "15m Uplink: off" for Image4.
    // No frame has been converted in these rows, hence ": off" throughout.
    for (int i = 0; i < LedCaptions.size(); ++i)
        QTest::addRow("Dashboard Image%d", i + 1)
            << "TForm7" << QStringLiteral("Image%1").arg(i + 1) << LedCaptions[i] + QStringLiteral(": off");
    const char *fields[][2] = {
        {"Edit1", "Power Supply Voltage"},
        {"Edit2", "2m TX Power Output"},
        {"Edit3", "2m RX AGC Voltage"},
        {"Edit4", "15m RX AGC Voltage"},
        {"Edit5", "Special Command AGC Voltage"},
        {"Edit6", "10m TX Power Output"},
        {"Edit7", "Service Command Parameter 1"},
        {"Edit8", "Service Command Parameter 2"},
        {"Edit9", "20 Volt Power Supply Temp."},
        {"Edit10", "10m TX Temperature"},
        {"Edit11", "9 Volt Power Supply Temp."},
        {"Edit12", "2m TX Temperature"},
        {"Edit13", "9 Volt Power Supply Control"},
        {"Edit14", "15m Robot RX AGC Voltage"},
        {"Edit15", "2m Robot RX AGC Voltage"},
    };
    for (const auto &[control, name] : fields)
        QTest::addRow("Dashboard %s", control) << "TForm7" << control << name;
    const char *dashboard[][2] = {{"Button1", "Close"}, {"Button2", "Print"}, {"Button3", "Clipboard"},
        {"Button4", "Legend"}, {"Button5", "Separator"}, {"Button6", "Separator"}, {"Button7", "Separator"},
        {"Label43", "Filename"}};
    for (const auto &[control, name] : dashboard)
        QTest::addRow("Dashboard %s", control) << "TForm7" << control << name;

    // The legend's pictures are named by colour alone, without the on/off ending that the
    // Dashboard's carry.
    const char *legend[][2] = {{"Image1", "green LED"}, {"Image2", "red LED"}, {"Image3", "orange LED"},
        {"Image4", "yellow LED"}, {"Image5", "blue LED"}, {"Image6", "purple LED"}, {"Image7", "grey LED"}};
    for (const auto &[control, name] : legend)
        QTest::addRow("Legend %s", control) << "TForm8" << control << name;
}

void AccessibilityTest::names()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    // A new Fixture for each row, made before the window is looked up.
    Fixture f;
    QCOMPARE(accessibleName(controlAt(window, control)), name);
}

// Gathers the unnamed controls and compares once at the end, so one nameless control doesn't keep
// the remaining windows from being visited.
void AccessibilityTest::everyControlHasAName()
{
    Fixture f;
    Form2->Button1Click(); // the player bar shown
    QStringList unnamed;
    for (QWidget *window : existingWindows()) {
        for (QWidget *control : controlsOf(window)) {
            // isHidden() speaks of the button itself, not of the window around it: buttons in a
            // window that merely isn't open are still checked.
            if (control->isHidden() && control->objectName().startsWith(QLatin1String("Button")))
                continue; // the main window's hidden buttons, which no user reaches
            if (auto *label = qobject_cast<QLabel *>(control); label && label->text().isEmpty())
                continue; // an empty value: nothing to read yet
            // Trimmed, so a name made of blanks counts as none. An entry gives window, control and
            // class, because the object name alone may be empty.
            if (accessibleName(control).trimmed().isEmpty())
                unnamed << window->objectName() + QLatin1Char('.') + control->objectName() + QLatin1Char(' ')
                        + QLatin1String(control->metaObject()->className());
        }
    }
    QCOMPARE(unnamed, QStringList());
}

// Takes the picture on show as the truth and holds the name against it, so no table of which LEDs
// this frame lights is needed.
void AccessibilityTest::ledNamesFollowTheConversion()
{
    Fixture f;
    enterSampleFrame();
    Form1->Button2Click();
    QVERIFY(f.fake.errors.isEmpty());

    // QImage compares by content, so a picture loaded separately still equals this one. Whatever
    // differs from it counts as off.
    const QImage lit = PictureBox::readBitmap(QStringLiteral("GreenLedRound.bmp"));
    int on = 0;
    for (int i = 0; i < LedCaptions.size(); ++i) {
        auto *led = Form7->findChild<PictureBox *>(QStringLiteral("Image%1").arg(i + 1));
        const bool shownLit = led->picture() == lit;
        on += shownLit;
        QCOMPARE(accessibleName(led), LedCaptions[i] + (shownLit ? QStringLiteral(": on") : QStringLiteral(": off")));
    }
    // The sample frame lights some LEDs and leaves others dark.
    QVERIFY(on > 0 && on < LedCaptions.size());

    // Memory Board 1 follows channel 9's status group: the two groups give
    // the two states, and the name says which the picture shows.
    auto *board = Form7->findChild<PictureBox *>(QStringLiteral("Image10"));
    // Only channel 9's code changes between the two rounds; the other fields keep the sample
    // frame, and Button2Click() converts the whole frame again each time.
    QStringList heard;
    for (const char *code : {"aik", "ais"}) {
        Form1->codeField(9)->setEditText(QString::fromLatin1(code));
        Form1->Button2Click();
        QVERIFY(f.fake.errors.isEmpty());
        heard << accessibleName(board);
        QCOMPARE(heard.last(),
            QStringLiteral("Memory Board 1")
                + (board->picture() == lit ? QStringLiteral(": on") : QStringLiteral(": off")));
    }
    // Without this, two codes that both gave the same state would pass the comparison in the loop,
    // and a name that never changes would go unnoticed.
    QVERIFY2(heard.first() != heard.last(), qPrintable(heard.join(QLatin1String(", "))));
}

// Supplies a main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"

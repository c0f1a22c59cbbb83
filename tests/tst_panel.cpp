// The main window's channel entry panel: its design and its change handlers.
#include "Controls.h"
#include "Fixture.h"
#include "SampleFrame.h"

#include "AnswersUnit6.h"
#include "DashBoardUnit7.h"
#include "DataSampUnit2.h"
#include "FreqPlnUnit4.h"
#include "LaunchDUnit3.h"
#include "LegendUnit8.h"
#include "QuenlarUnit1.h"
#include "WindowList.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

namespace {
// Looked up by name at each call, not kept, because the window the pointer belongs to lasts no
// longer than the test that made it.
QComboBox *selector()
{
    return child<QComboBox>(Form1, QStringLiteral("ComboBox17"));
}
QString sourceCaption()
{
    return child<QLabel>(Form1, QStringLiteral("Label38"))->text();
}

// A user's pick from a list: the item becomes current, then "activated".
void pick(QComboBox *combo, int index)
{
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand. The index has to be set first, so that a handler reading the box's current text
    // finds the new item.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// A user's typing: the field's text is selected and typed over.
void type(QComboBox *combo, const QString &text)
{
    // With the old text selected, the first key replaces it. The box passes the keys on to its
    // edit field one at a time, so typing "iik" takes the field through "i" and "ii" before the
    // whole code is there.
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, text);
}
} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name ending
// in _data, running it once per row. Each test, and so each row, makes its own Fixture before it
// touches Form1, since the expected values count on the start state.
class PanelTest : public QObject {
    Q_OBJECT
private slots:
    void startState();
    void design();
    void codeLists_data();
    void codeLists();
    void dropDownLists_data();
    void dropDownLists();
    void focusOrder();
    void menu();
    void userChanges_data();
    void userChanges();
    void commandWritesRunNoCodeHandler();
    void numberFieldChanges();
    void typingInNumberField();
    void clearAllWindows();
    void clearAllWindowsKeepsCaptionWhenAllZero();
    void menuCommandsShowWindows_data();
    void menuCommandsShowWindows();
    void quitEndsProgram();
    void openIsRead();
};

void PanelTest::startState()
{
    // The Fixture has to come first in each test, and it has to outlive the last use of Form1.
    Fixture f;
    for (int n = 1; n <= 16; ++n) {
        // Channels count from 1 while BaseCodes and ChannelCode count from 0, hence n - 1. The
        // field shows the base code, but the stored code is still empty: what is shown and what is
        // converted are separate.
        QCOMPARE(Form1->codeField(n)->currentText(), BaseCodes[n - 1]);
        QCOMPARE(Form1->numberField(n)->text(), QStringLiteral("00"));
        QVERIFY(Form1->conversion.ChannelCode[n - 1].isEmpty());
    }
    QCOMPARE(selector()->currentText(), QStringLiteral("RS 12/13"));
    // The text "RS 12/13" is none of the list's items, so no item is current. A spacecraft number
    // of 0 goes with that: neither 12 nor 13 has been chosen.
    QCOMPARE(selector()->currentIndex(), -1);
    QCOMPARE(sourceCaption(), QStringLiteral("Telemetry Filename"));
    QCOMPARE(Form1->conversion.SatelliteNumber, 0.0);
}

void PanelTest::design()
{
    Fixture f;
    // The window must be shown for the isVisible checks below: a child of a hidden window is never
    // visible, so Button3 would fail and the check on Button5 and Button6 would prove nothing.
    f.windows->showMain();
    // Rows by one rule: channel n at 96 + 24 (n - 1).
    for (int n = 1; n <= 16; ++n) {
        // Channel 1 sits at 96 and channel 16 at 96 + 24 * 15 = 456. The fields are 24 high, so
        // the rows touch without overlapping, and the last one ends at 480, above the buttons at
        // 496.
        const int top = 96 + 24 * (n - 1);
        auto *caption = child<QLabel>(Form1, QStringLiteral("Label%1").arg(n));
        QCOMPARE(caption->text(), QStringLiteral("Channel %1").arg(n));
        QCOMPARE(caption->pos(), QPoint(16, top));
        QCOMPARE(caption->font().pointSize(), 12);
        QCOMPARE(Form1->codeField(n)->geometry(), QRect(160, top, 73, 24));
        QCOMPARE(Form1->numberField(n)->geometry(), QRect(304, top, 57, 24));
        QCOMPARE(Form1->codeField(n)->palette().color(QPalette::Text), QColor(Qt::blue));
        QCOMPARE(Form1->codeField(n)->insertPolicy(), QComboBox::NoInsert);
        // Nine is also the number of items in a code list, so the whole list shows without
        // scrolling.
        QCOMPARE(Form1->codeField(n)->maxVisibleItems(), 9);
    }
    const struct {
        const char *name;
        QString text;
        QPoint pos;
        QColor colour;
    } labels[] = {
        {"Label37", "RS Transponder", {80, 24}, Qt::red},
        {"Label38", "Telemetry Filename", {176, 8}, Qt::red},
        {"Label33", "Alpha Data", {160, 56}, Qt::blue},
        {"Label34", "Data Channel", {16, 72}, Qt::black},
        {"Label35", "3rd Character", {160, 72}, Qt::blue},
        {"Label36", "Numeric Data", {288, 72}, Qt::blue},
    };
    for (const auto &l : labels) {
        auto *label = child<QLabel>(Form1, QString::fromLatin1(l.name));
        QCOMPARE(label->text(), l.text);
        QCOMPARE(label->pos(), l.pos);
        QCOMPARE(label->palette().color(QPalette::WindowText), l.colour);
        QVERIFY(label->font().bold());
    }
    const struct {
        const char *name;
        QString text;
        QRect geometry;
    } buttons[] = {
        {"Button3", "Read", {16, 496, 57, 25}},
        {"Button4", "Save", {88, 496, 51, 25}},
        {"Button7", "Dash", {152, 496, 73, 25}},
        {"Button2", "Channel", {240, 496, 75, 25}},
        {"Button1", "Exit", {328, 496, 57, 25}},
    };
    for (const auto &b : buttons) {
        auto *button = child<QPushButton>(Form1, QString::fromLatin1(b.name));
        QCOMPARE(button->text(), b.text);
        QCOMPARE(button->geometry(), b.geometry);
        QVERIFY(button->isVisible());
    }
    QCOMPARE(
        child<QPushButton>(Form1, QStringLiteral("Button3"))->toolTip(), QStringLiteral("Read a Telemetry Text File"));
    // These two exist in the window but stay hidden; child() still finds them by name.
    for (const char *hidden : {"Button5", "Button6"})
        QVERIFY(!child<QPushButton>(Form1, QString::fromLatin1(hidden))->isVisible());
    QCOMPARE(child(Form1, QStringLiteral("Image8"))->geometry(), QRect(8, 0, 65, 65));
    QCOMPARE(selector()->geometry(), QRect(240, 24, 105, 24));
    QCOMPARE(selector()->palette().color(QPalette::Text), QColor(Qt::red));
}

void PanelTest::codeLists_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("items");
    // Each list is the channel's two-letter base code followed by that code with U, W, R, S, D, G,
    // K and O added. The order matters, since other tests pick by index: 5 is the D code and 7 the
    // K code.
    QTest::newRow("channel 1") << 1 << QStringList{"II", "IIU", "IIW", "IIR", "IIS", "IID", "IIG", "IIK", "IIO"};
    QTest::newRow("channel 10") << 10 << QStringList{"AN", "ANU", "ANW", "ANR", "ANS", "AND", "ANG", "ANK", "ANO"};
    QTest::newRow("channel 16") << 16 << QStringList{"MM", "MMU", "MMW", "MMR", "MMS", "MMD", "MMG", "MMK", "MMO"};
}

void PanelTest::codeLists()
{
    QFETCH(int, channel);
    QFETCH(QStringList, items);
    Fixture f;
    QStringList shown;
    // Read by index, so a wrong order fails as well as a missing item.
    for (int i = 0; i < Form1->codeField(channel)->count(); ++i)
        shown << Form1->codeField(channel)->itemText(i);
    QCOMPARE(shown, items);
    QCOMPARE(selector()->count(), 2);
    QCOMPARE(selector()->itemText(0), QStringLiteral("RS 12"));
    QCOMPARE(selector()->itemText(1), QStringLiteral("RS 13"));
}

void PanelTest::dropDownLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("channel 1") << QStringLiteral("ComboBox1");
    QTest::newRow("channel 16") << QStringLiteral("ComboBox16");
    QTest::newRow("selector") << QStringLiteral("ComboBox17");
}

// A box's edit field and its drop-down list show in the box's font and
// colours, placed and sized as Qt's own editable box with the same font and
// items shows them.
void PanelTest::dropDownLists()
{
    QFETCH(QString, name);
    Fixture f;
    f.windows->showMain();
    auto *combo = child<QComboBox>(Form1, name);
    for (auto role : {QPalette::Text, QPalette::Base, QPalette::Highlight})
        QCOMPARE(combo->lineEdit()->palette().color(role), combo->palette().color(role));

    // A plain Qt box given the same items, font, palette, place and size. Comparing against it
    // keeps the test free of fixed pixel sizes, which change with the platform's style and fonts.
    QComboBox reference;
    reference.setEditable(true);
    for (int i = 0; i < combo->count(); ++i)
        reference.addItem(combo->itemText(i));
    reference.setFont(combo->font());
    reference.setPalette(combo->palette());
    // The same place on the screen gives both lists the same room to open in, and the same width
    // matters because a list takes its width from its box. Either difference could make the list
    // windows' sizes differ.
    reference.move(combo->mapToGlobal(QPoint(0, 0)));
    reference.resize(combo->size());
    // Shown so that Qt lays out the reference's edit field before its geometry is read.
    reference.show();
    QCOMPARE(combo->sizeHint(), reference.sizeHint());
    QCOMPARE(combo->lineEdit()->geometry(), reference.lineEdit()->geometry());

    // A font change before the list first drops down reaches the box's size
    // and field, and then the list.
    QFont larger = combo->font();
    larger.setPointSize(2 * larger.pointSize());
    combo->setFont(larger);
    reference.setFont(larger);
    QCOMPARE(combo->sizeHint(), reference.sizeHint());
    QCOMPARE(combo->lineEdit()->font(), reference.lineEdit()->font());

    combo->showPopup();
    reference.showPopup();
    // Asked for only now because view() creates the list if there is none yet, and the font change
    // above is meant to come before that.
    QAbstractItemView *list = combo->view();
    QVERIFY(list->isVisible());
    // The view sits inside a popup window of its own, so window() here is that popup and not the
    // main window. The popup and the view are checked separately, as each has its own font.
    QCOMPARE(list->window()->font(), combo->font());
    QCOMPARE(list->font(), reference.view()->font());
    QCOMPARE(list->palette().color(QPalette::Text), reference.view()->palette().color(QPalette::Text));
    QCOMPARE(list->model()->rowCount(), combo->count());
    QCOMPARE(list->sizeHintForRow(0), reference.view()->sizeHintForRow(0));
    QCOMPARE(list->window()->size(), reference.view()->window()->size());
    combo->hidePopup();
    reference.hidePopup();
}

void PanelTest::focusOrder()
{
    Fixture f;
    // The tab order is not the order on the screen: three buttons, then all code boxes, then all
    // number fields, then Save, the selector and Dash, 38 controls in all.
    QStringList expected{"Button1", "Button2", "Button3"};
    for (int n = 1; n <= 16; ++n)
        expected << QStringLiteral("ComboBox%1").arg(n);
    for (int n = 1; n <= 16; ++n)
        expected << QStringLiteral("Edit%1").arg(n);
    expected << "Button4"
             << "ComboBox17"
             << "Button7";

    // Walk the focus chain from Button1 and keep the controls that take focus.
    QStringList chain;
    // The focus chain is a ring through all of the window's widgets, labels included. The loop
    // tests its end after the step, since it starts on the very widget it stops at. The count of
    // names found is a second limit.
    QWidget *w = child(Form1, QStringLiteral("Button1"));
    do {
        // Filtering by name also drops inner parts such as the edit field inside a combo box. A
        // listed control that refuses tab focus is left out of the chain, and the comparison then
        // fails.
        if (w->focusPolicy() & Qt::TabFocus && expected.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != child(Form1, QStringLiteral("Button1")) && chain.size() < expected.size());
    QCOMPARE(chain, expected);
}

void PanelTest::menu()
{
    Fixture f;
    QStringList seen;
    // One level is walked: each menu's own entry, then its items in order. Every entry of the bar
    // must have a menu, since menu() is used without a test.
    for (QAction *menuAction : Form1->menuBar()->actions()) {
        seen << menuAction->menu()->objectName() + "=" + menuAction->text();
        for (QAction *item : menuAction->menu()->actions())
            seen << item->objectName() + "=" + item->text();
    }
    // The lone "=" is the separator, which has neither name nor text. Texts are compared exactly,
    // so the blank after "Data Sample" and the "&" in "&Help" count.
    QCOMPARE(seen,
        (QStringList{"Files1=Files", "Open1=Open", "Save1=Save", "Quit1=Quit", "Convert1=Convert",
            "ConvertNow1=Convert Now", "ClearAllWindows1=Clear All Windows", "RS1213Information1=Information",
            "Legend1=Legend", "Launch1=Launch", "FrequencyPlans1=Frequency Plans", "PlayWaveFile1=Play Wave File",
            "DataSample1=Data Sample ", "Frames1=Frames", "FrameLog1=Frame Log", "Decode1=Decode",
            "DecodeRecording1=Decode Recording…", "Listen1=Listen…", "PasteFrame1=Paste Frame",
            "ImportDecoderText1=Import Decoder Text…", "=", "LogEveryFrame1=Log Every Frame",
            "ClockTimesInLocalTime1=Clock Times in Local Time", "Help1=&Help", "QuenlarHelp1=Quenlar Help",
            "AboutQuenlar1=About Quenlar"}));
    QCOMPARE(Form1->menuBar()->objectName(), QStringLiteral("MainMenu1"));
}

void PanelTest::userChanges_data()
{
    QTest::addColumn<QStringList>(
        "steps"); // "pick <channel> <index>" or "type <channel> <text>"; channel 17 is the selector
    // The code stored for channel 1 after the steps, empty if none was ever taken.
    QTest::addColumn<QString>("code1");
    QTest::addColumn<double>("satellite");

    QTest::newRow("pickIIK") << QStringList{"pick 1 7"} << "IIK" << 0.0;
    // Index 0 is the bare base code "II", which is not stored: the code stays as it was, empty
    // here and "IIK" in the next row.
    QTest::newRow("pickBaseCodeKeepsCode") << QStringList{"pick 1 0"} << "" << 0.0;
    QTest::newRow("pickIIKThenBase") << QStringList{"pick 1 7", "pick 1 0"} << "IIK" << 0.0;
    QTest::newRow("typeLowerCaseCodeSelectsItsItem") << QStringList{"type 1 iik"} << "IIK" << 0.0;
    // Index 4 stores "IIS". Neither "iix" nor the partial texts typed on the way to it match a
    // code, so "IIS" stays.
    QTest::newRow("typeUnknownCodeKeepsCode") << QStringList{"pick 1 4", "type 1 iix"} << "IIS" << 0.0;
    QTest::newRow("pickRS13") << QStringList{"pick 17 1"} << "" << 13.0;
    QTest::newRow("pickRS13ThenRS12") << QStringList{"pick 17 1", "pick 17 0"} << "" << 12.0;
    QTest::newRow("typeRS13") << QStringList{"type 17 RS 13"} << "" << 13.0;
    QTest::newRow("typeOtherTextKeepsSpacecraft") << QStringList{"pick 17 1", "type 17 RS 14"} << "" << 13.0;
}

void PanelTest::userChanges()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, code1);
    QFETCH(double, satellite);
    Fixture f;
    f.windows->showMain();
    QString lastTyped;
    int lastChannel = 0;
    for (const QString &step : steps) {
        // "type 17 RS 13" splits into four parts, so the text is put together again from the third
        // part on, giving "RS 13".
        const QStringList parts = step.split(' ');
        const int channel = parts[1].toInt();
        QComboBox *combo = channel == 17 ? selector() : Form1->codeField(channel);
        if (parts[0] == "pick") {
            pick(combo, parts[2].toInt());
            lastTyped = combo->itemText(parts[2].toInt());
        } else {
            lastTyped = parts.mid(2).join(' ');
            type(combo, lastTyped);
        }
        lastChannel = channel;
    }
    // Holds for every row, even where the pick or the text changed nothing that is stored:
    // touching a field is enough to make the data a manual entry.
    QCOMPARE(sourceCaption(), QStringLiteral("Manual Entry"));
    QCOMPARE(Form1->conversion.ChannelCode[0], code1);
    QCOMPARE(Form1->conversion.SatelliteNumber, satellite);
    // What the user typed or picked is what the field shows.
    QCOMPARE((lastChannel == 17 ? selector() : Form1->codeField(lastChannel))->currentText(), lastTyped);
}

void PanelTest::commandWritesRunNoCodeHandler()
{
    Fixture f;
    // Three ways for the program to write a box, none of which sends the signals of a user's pick
    // or typing. Reading or clearing relies on this: filling the boxes must not store codes or
    // change the caption.
    Form1->codeField(1)->setEditText(QStringLiteral("IIK"));
    Form1->codeField(2)->setCurrentIndex(7);
    selector()->setCurrentText(QStringLiteral("RS 13"));
    selector()->setCurrentIndex(1);
    QCOMPARE(sourceCaption(), QStringLiteral("Telemetry Filename"));
    QCOMPARE(Form1->conversion.ChannelCode[0], QString());
    QCOMPARE(Form1->conversion.ChannelCode[1], QString());
    QCOMPARE(Form1->conversion.SatelliteNumber, 0.0);
}

void PanelTest::numberFieldChanges()
{
    Fixture f;
    Form1->numberField(5)->setText(QStringLiteral("00")); // the same text: no change
    QCOMPARE(sourceCaption(), QStringLiteral("Telemetry Filename"));
    // Unlike the code boxes, a number field reacts to any new text, whoever writes it. A command
    // that fills the numbers and names a source therefore has to set the caption after the
    // numbers.
    Form1->numberField(5)->setText(QStringLiteral("82")); // a command's write of a new text
    QCOMPARE(sourceCaption(), QStringLiteral("Manual Entry"));
}

void PanelTest::typingInNumberField()
{
    Fixture f;
    f.windows->showMain();
    Form1->numberField(16)->setFocus();
    // Plain setFocus() leaves the text unselected with the cursor at its end, so Backspace takes
    // one character and "00" becomes "0". Were the text selected, the field would end up empty.
    QTest::keyClick(Form1->numberField(16), Qt::Key_Backspace);
    QCOMPARE(Form1->numberField(16)->text(), QStringLiteral("0"));
    QCOMPARE(sourceCaption(), QStringLiteral("Manual Entry"));
}

void PanelTest::clearAllWindows()
{
    Fixture f;
    // A whole frame: a header line, the spacecraft, then a code and a number for each channel, 11
    // for channel 1 up to 26 for channel 16, and the spacecraft again.
    const QString path = f.writeFile(QStringLiteral("frame.txt"), [] {
        QByteArray b("header\nrs13\n");
        for (int n = 1; n <= 16; ++n)
            b += "xxk\n" + QByteArray::number(10 + n) + "\n";
        return b + "rs13\n";
    }());
    // The answer is queued before the click because the file dialog is answered from this list
    // while Button3Click runs.
    f.fake.dialogAnswers << path;
    Form1->Button3Click();
    // Channel 3's item 5 is "IAD". It is stored as a user's pick, which lets the checks below tell
    // a stored code from a shown one.
    pick(Form1->codeField(3), 5);
    Form1->numberField(1)->setText(QStringLiteral("99"));
    showWindow(Form6);
    const QString dashSource = Form7->findChild<QLabel *>(QStringLiteral("Label43"))
        ? Form7->findChild<QLabel *>(QStringLiteral("Label43"))->text()
        : QString();

    // Resets only what the 32 channel fields show. The selector, the spacecraft number, the stored
    // codes and the other windows stay, as the checks below confirm one by one.
    Form1->ClearAllWindows1Click();

    for (int n = 1; n <= 16; ++n) {
        QCOMPARE(Form1->codeField(n)->currentText(), BaseCodes[n - 1]);
        QCOMPARE(Form1->numberField(n)->text(), QStringLiteral("00"));
    }
    QCOMPARE(sourceCaption(), QStringLiteral("Manual Entry"));
    QCOMPARE(selector()->currentText(), QStringLiteral("RS 13"));
    QCOMPARE(Form1->conversion.SatelliteNumber, 13.0);
    // Still the picked code, though field 3 shows its base code again.
    QCOMPARE(Form1->conversion.ChannelCode[2], QStringLiteral("IAD"));
    QVERIFY(Form6->isVisible());
    if (auto *label = Form7->findChild<QLabel *>(QStringLiteral("Label43")))
        QCOMPARE(label->text(), dashSource);
}

void PanelTest::clearAllWindowsKeepsCaptionWhenAllZero()
{
    Fixture f;
    QByteArray b("header\nrs12\n");
    // All numbers are "00" already, so clearing writes the same text and no number field reports a
    // change. The code boxes do change, but a program's write to them leaves the caption alone,
    // and the file's name stays.
    for (int n = 1; n <= 16; ++n)
        b += "iik\n00\n";
    f.fake.dialogAnswers << f.writeFile(QStringLiteral("zeros.txt"), b);
    Form1->Button3Click();
    QCOMPARE(sourceCaption(), QStringLiteral("zeros.txt"));
    Form1->ClearAllWindows1Click();
    QCOMPARE(sourceCaption(), QStringLiteral("zeros.txt"));
    QCOMPARE(Form1->codeField(1)->currentText(), QStringLiteral("II"));
}

void PanelTest::menuCommandsShowWindows_data()
{
    QTest::addColumn<QString>("action");
    // Counted from 1, so Launch's 3 is entry 2 of existingWindows(). Data Sample and Play Wave
    // File open the same window.
    QTest::addColumn<int>("window"); // index in the window set
    QTest::newRow("Launch") << "Launch1" << 3;
    QTest::newRow("Frequency Plans") << "FrequencyPlans1" << 4;
    QTest::newRow("Data Sample ") << "DataSample1" << 2;
    QTest::newRow("Play Wave File") << "PlayWaveFile1" << 2;
    QTest::newRow("Legend") << "Legend1" << 8;
}

void PanelTest::menuCommandsShowWindows()
{
    QFETCH(QString, action);
    QFETCH(int, window);
    Fixture f;
    f.windows->showMain();
    child<QAction>(Form1, action)->trigger();
    QWidget *shown = existingWindows().at(window - 1);
    QVERIFY(shown->isVisible());
    // The count is nine after the command too, so a command shows the window that exists and does
    // not add another.
    QCOMPARE(existingWindows().size(), 9);
    // Showing it again only brings it to the front.
    child<QAction>(Form1, action)->trigger();
    QVERIFY(shown->isVisible());
}

void PanelTest::quitEndsProgram()
{
    Fixture f;
    child<QAction>(Form1, QStringLiteral("Quit1"))->trigger();
    QCOMPARE(f.fake.endedWith, std::optional<int>(0));
    // Cleared between the two, or the 0 left by the menu's Quit would pass for the button's
    // result.
    f.fake.endedWith.reset();
    child<QPushButton>(Form1, QStringLiteral("Button1"))->click();
    QCOMPARE(f.fake.endedWith, std::optional<int>(0));
}

void PanelTest::openIsRead()
{
    Fixture f;
    // One channel is enough here: "iik" and "82" are the first pair and land in channel 1.
    QByteArray b("header\nrs12\niik\n82\n");
    f.fake.dialogAnswers << f.writeFile(QStringLiteral("open.txt"), b);
    child<QAction>(Form1, QStringLiteral("Open1"))->trigger();
    QCOMPARE(f.fake.dialogsShown.size(), 1);
    QCOMPARE(f.fake.dialogsShown[0].title, QStringLiteral("Open a Radio Sputnik Telemetry File. *.txt"));
    QCOMPARE(Form1->numberField(1)->text(), QStringLiteral("82"));
    // Writing 82 over "00" counts as a manual entry by itself, so this also checks that the file's
    // name is what remains in the caption once the read is done.
    QCOMPARE(sourceCaption(), QStringLiteral("open.txt"));
}

// Creates the QApplication that widgets need. The .moc file has to be included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(PanelTest)
#include "tst_panel.moc"

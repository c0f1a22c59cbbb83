/*
 * Checks the dashboard window, Form7, against fixed texts, places, fonts and pictures, then works
 * its buttons and fields as a user would. Each test builds its own Fixture before it reaches for
 * Form7, and error messages are read back from that fixture's fake. The table-driven label and
 * field tests find controls by object name, the others mostly through the ui pointers, so renaming
 * a control touches both the tables and the code. Painting is judged on images grabbed from the
 * window.
 */
#include "Fixture.h"

#include "DashBoardUnit7.h"
#include "LegendUnit8.h"
#include "PictureBox.h"
#include "WindowList.h"
#include "ui_DashBoardUnit7.h"

#include <QClipboard>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

// Qt Test runs the slots in the order declared here, so longFileNamePushesDateAside runs last
// although it is defined first.
class DashboardTest : public QObject {
    Q_OBJECT
private slots:
    void initialLabels_data();
    void initialLabels();
    void labelStyles_data();
    void labelStyles();
    void valueFields_data();
    void valueFields();
    void ledBoxesHoldEmbeddedRedLed();
    void ledDrawnStretchedWithTransparentCorner_data();
    void ledDrawnStretchedWithTransparentCorner();
    void separatorBarsAreInert();
    void buttonsAndTabOrder();
    void typedTextStays();
    void closeHidesAndKeepsContent();
    void legendShowsOneLegendWindow();
    void clipboardHoldsDashboardImage();
    void longFileNamePushesDateAside();
};

// Label43 holds the file name and Label44 the date on the same line. The test lengthens and then
// shortens the name and watches where the date goes.
void DashboardTest::longFileNamePushesDateAside()
{
    Fixture f;
    showWindow(Form7); // a hidden window's controls learn their new size when it is shown
    Form7->ui->Label43->setText("rstelem_a_rather_long_name_2002.txt");
    QCOMPARE(Form7->ui->Label43->x(), 88);
    // right() is the last pixel column inside the label, so a larger x means the two do not
    // overlap.
    QVERIFY(Form7->ui->Label44->x() > Form7->ui->Label43->geometry().right());
    Form7->ui->Label43->setText("rs.txt");
    // With a short name the date goes back to its initial place at 200 and does not close up to
    // the name's end.
    QCOMPARE(Form7->ui->Label44->pos(), QPoint(200, 0));
}

void DashboardTest::initialLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("pos");
    // These are 28 of the window's 44 labels, with the text and place they have before any data is
    // shown. A label added to the form changes the total in initialLabels() even if it gets no row
    // here.
    const struct {
        const char *name, *text;
        int left, top;
    } rows[] = {
        {"Label42", "Filename", 32, 0},
        {"Label43", "Filename", 88, 0},
        {"Label44", "File Date", 200, 0},
        {"Label11", "Spacecraft Status", 32, 16},
        {"Label41", "SPACECRAFT MODE", 40, 48},
        {"Label16", "10 minutes", 40, 72},
        {"Label10", "Telemetry Sampling", 120, 72},
        {"Label15", "90 minutes", 40, 96},
        {"Label5", "Telemetry Sampling", 120, 96},
        {"Label3", "Special Command Channel Output Power", 40, 144},
        {"Label28", "Memory Board 1", 368, 8},
        {"Label33", "Contains Information", 520, 32},
        {"Label36", "Send Memory Data Via Beacon 1", 368, 56},
        {"Label27", "10m Beacon 2 Output Power", 368, 128},
        {"Label7", "Power Supply Voltage", 368, 152},
        {"Label23", "Special Command AGC Voltage", 16, 176},
        {"Label9", "RX", 304, 264},
        {"Label24", "TX", 368, 264},
        {"Label8", "2m RX 20 dB Attenuator", 40, 296},
        {"Label12", "15m RX AGC Voltage", 40, 392},
        {"Label17", "2m TX Power Output", 416, 288},
        {"Label31", "10m TX Temperature", 416, 384},
        {"Label40", "Robot", 320, 424},
        {"Label6", "Over 32 QSOs in Robot Log", 40, 440},
        {"Label2", "2m Robot Rx -10 dB Attenuator", 40, 464},
        {"Label1", "15m Robot Rx -10 dB Attenuator", 40, 488},
        {"Label38", "2m Robot RX AGC Voltage", 384, 456},
        {"Label39", "15m Robot RX AGC Voltage", 384, 488},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.text) << QPoint(r.left, r.top);
}

void DashboardTest::initialLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, pos);
    Fixture f;
    // findChildren searches the whole widget tree, so a label added or removed anywhere in the
    // window fails here.
    QCOMPARE(Form7->findChildren<QLabel *>().size(), 44);
    auto *l = Form7->findChild<QLabel *>(name);
    // findChild returns null for an unknown name; stopping here keeps the lines below from
    // following a null pointer.
    QVERIFY(l);
    QCOMPARE(l->text(), text);
    QCOMPARE(l->pos(), pos);
    // The label must be at least as wide as its text in its own font, or the text would be cut
    // off.
    QVERIFY(l->width() >= l->fontMetrics().horizontalAdvance(text));
    QVERIFY(!l->autoFillBackground()); // drawn on the black background
}

void DashboardTest::labelStyles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");
    const QColor yellow(255, 255, 0), lime(0, 255, 0), aqua(0, 255, 255);
    // Each row takes one label as the sample of a style; other labels of that style are not
    // checked.
    QTest::newRow("title") << "Label11"
                           << "Arial" << 18 << true << lime;
    QTest::newRow("heading Robot") << "Label40"
                                   << "Arial" << 18 << true << lime;
    QTest::newRow("mode") << "Label41"
                          << "Arial" << 12 << true << aqua;
    QTest::newRow("caption") << "Label22"
                             << "Arial" << 10 << true << yellow;
    QTest::newRow("sampling caption") << "Label16"
                                      << "MS Sans Serif" << 10 << true << yellow;
    QTest::newRow("file line") << "Label44"
                               << "Arial" << 8 << false << yellow;
}

void DashboardTest::labelStyles()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);
    Fixture f;
    auto *l = Form7->findChild<QLabel *>(name);
    // family() gives the family asked for, not the one the system substitutes, so this holds on
    // machines without Arial or MS Sans Serif.
    QCOMPARE(l->font().family(), family);
    // pointSize() is -1 for a font sized in pixels, so the form has to set its sizes in points.
    QCOMPARE(l->font().pointSize(), pointSize);
    QCOMPARE(l->font().bold(), bold);
    QCOMPARE(l->palette().color(QPalette::WindowText), colour);
}

void DashboardTest::valueFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("pos");
    // Before any conversion a field holds only a unit or a word such as "Command". Seven of the 15
    // fields are listed.
    QTest::newRow("Edit1") << "Edit1"
                           << "Volts" << QPoint(584, 144);
    QTest::newRow("Edit9") << "Edit9"
                           << "Deg C" << QPoint(584, 168);
    QTest::newRow("Edit7") << "Edit7"
                           << "Command" << QPoint(240, 192);
    QTest::newRow("Edit3") << "Edit3"
                           << "Volts" << QPoint(240, 312);
    QTest::newRow("Edit2") << "Edit2"
                           << "Watts" << QPoint(584, 280);
    QTest::newRow("Edit15") << "Edit15"
                            << "Volts" << QPoint(584, 448);
    QTest::newRow("Edit14") << "Edit14"
                            << "Volts" << QPoint(584, 480);
}

void DashboardTest::valueFields()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, pos);
    Fixture f;
    QCOMPARE(Form7->findChildren<QLineEdit *>().size(), 15);
    auto *e = Form7->findChild<QLineEdit *>(name);
    QCOMPARE(e->text(), text);
    // The rows give only the corner, because the fields checked share one size, 97 by 27.
    QCOMPARE(e->geometry(), QRect(pos, QSize(97, 27)));
    QCOMPARE(e->font().family(), QString("Arial"));
    QCOMPARE(e->font().pointSize(), 12);
    QVERIFY(e->font().bold());
    // The fields stay editable, which typedTextStays() relies on.
    QVERIFY(!e->isReadOnly());
    QCOMPARE(e->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(e->palette().color(QPalette::Base), QColor(Qt::white));
}

void DashboardTest::ledBoxesHoldEmbeddedRedLed()
{
    Fixture f;
    const QImage embedded(":/assets/led_red.bmp");
    // A missing resource would load as a null image of size 0 by 0 and fail here, before the boxes
    // are compared with it.
    QCOMPARE(embedded.size(), QSize(25, 25));
    const auto boxes = Form7->findChildren<PictureBox *>();
    QCOMPARE(boxes.size(), 19);
    for (PictureBox *box : boxes) {
        QCOMPARE(box->size(), QSize(17, 17));
        // The picture is 25 pixels wide and the box 17, so without stretching part of the LED
        // would be cut off.
        QVERIFY(box->stretch());
        QVERIFY(box->transparent());
        QCOMPARE(box->picture(), embedded);
    }
    // The places of three boxes are checked as samples; the loop above covers only size, flags and
    // picture.
    QCOMPARE(Form7->ui->Image18->pos(), QPoint(16, 144));
    QCOMPARE(Form7->ui->Image12->pos(), QPoint(496, 8));
    QCOMPARE(Form7->ui->Image16->pos(), QPoint(16, 488));
}

void DashboardTest::ledDrawnStretchedWithTransparentCorner_data()
{
    QTest::addColumn<QString>("picture");
    QTest::newRow("embedded red") << QString();
    QTest::newRow("loaded green") << "GreenLedRound.bmp";
    QTest::newRow("loaded red") << "RedLedRound.bmp";
}

void DashboardTest::ledDrawnStretchedWithTransparentCorner()
{
    QFETCH(QString, picture);
    Fixture f;
    PictureBox *box = Form7->ui->Image7;
    // The row without a file name keeps the picture the box starts with. The other two replace it
    // before the source is read below, so the expected colour comes from the picture in use.
    if (!picture.isEmpty())
        box->loadFromFile(picture);
    const QImage source = box->picture();
    // grab() paints the window into an image even while it is hidden. Using widget positions as
    // pixel positions holds at a device pixel ratio of 1.
    const QImage shot = Form7->grab().toImage();
    const QPoint corner = box->pos();
    const QPoint centre = box->geometry().center();
    // The picture's white (or other bottom-left) background lets the black window through.
    QCOMPARE(QColor(shot.pixel(corner)), QColor(Qt::black));
    // The box is 17 pixels wide, so offset 16 is its last column and row: the opposite corner must
    // be see-through too.
    QCOMPARE(QColor(shot.pixel(corner + QPoint(16, 16))), QColor(Qt::black));
    // The LED itself fills the box: its centre shows the picture's centre colour.
    const QColor expected(source.pixel(source.width() / 2, source.height() / 2));
    // The box's centre lies at offset 8 of 17, the picture's at 12 of 25. Scaling can mix or shift
    // neighbouring pixels, so each colour channel may be up to 39 off.
    const QColor seen(shot.pixel(centre));
    QVERIFY2(qAbs(seen.red() - expected.red()) < 40 && qAbs(seen.green() - expected.green()) < 40
            && qAbs(seen.blue() - expected.blue()) < 40,
        qPrintable(QStringLiteral("centre %1, picture %2").arg(seen.name(), expected.name())));
    // For a picture with a dark centre the tolerance alone would accept the black background; this
    // makes sure something was painted.
    QVERIFY(seen != QColor(Qt::black));
}

void DashboardTest::separatorBarsAreInert()
{
    Fixture f;
    // The bars are push buttons used as lines, 9 pixels thick, so they have to be kept from acting
    // as buttons.
    const struct {
        QPushButton *bar;
        QRect place;
    } bars[] = {
        {Form7->ui->Button5, {8, 248, 689, 9}},
        {Form7->ui->Button6, {352, 256, 9, 161}},
        {Form7->ui->Button7, {6, 416, 689, 9}},
    };
    for (const auto &b : bars) {
        QCOMPARE(b.bar->geometry(), b.place);
        QVERIFY(b.bar->text().isEmpty());
        QVERIFY(!b.bar->isEnabled());
        // Without focus they also stay out of the Tab order that buttonsAndTabOrder() lists.
        QCOMPARE(b.bar->focusPolicy(), Qt::NoFocus);
    }
    showWindow(Form7);
    // A disabled button emits no click, so there must be no error message and the window must stay
    // open.
    QTest::mouseClick(Form7->ui->Button5, Qt::LeftButton);
    QVERIFY(f.fake.errors.isEmpty());
    QVERIFY(Form7->isVisible());
}

void DashboardTest::buttonsAndTabOrder()
{
    Fixture f;
    const Ui::TForm7 &u = *Form7->ui;
    // The buttons are listed from left to right, which is not their Tab order: Close is the
    // rightmost and comes first there.
    const struct {
        QPushButton *button;
        const char *caption;
        int left;
    } buttons[] = {
        {u.Button4, "Legend", 16}, {u.Button2, "Print", 224}, {u.Button3, "Clipboard", 424}, {u.Button1, "Close", 608}};
    for (const auto &b : buttons) {
        QCOMPARE(b.button->text(), QString(b.caption));
        QCOMPARE(b.button->geometry(), QRect(b.left, 520, 75, 25));
        QCOMPARE(b.button->font().pointSize(), 10);
        QVERIFY(b.button->font().bold());
    }
    // The 4 buttons and 15 fields in Tab order. It is not plain numbering: Legend comes between
    // Edit6 and Edit7, and Edit15 before Edit14.
    const QList<QWidget *> expected{u.Button1, u.Button2, u.Button3, u.Edit1, u.Edit2, u.Edit3, u.Edit4, u.Edit5,
        u.Edit6, u.Button4, u.Edit7, u.Edit8, u.Edit9, u.Edit10, u.Edit11, u.Edit12, u.Edit13, u.Edit15, u.Edit14};
    QList<QWidget *> chain;
    QWidget *w = u.Button1;
    // The focus chain is a ring, so the walk starts at Button1 and ends on coming back to it.
    // Testing at the end lets the first step leave the start.
    do {
        // The ring also holds widgets that Tab skips, such as labels, so only those accepting Tab
        // focus are kept.
        if (w->focusPolicy() & Qt::TabFocus)
            chain.append(w);
        w = w->nextInFocusChain();
    } while (w != u.Button1);
    QCOMPARE(chain, expected);
}

void DashboardTest::typedTextStays()
{
    Fixture f;
    showWindow(Form7);
    // The field is emptied first, or the typed text would be added to what it already shows.
    Form7->ui->Edit5->clear();
    QTest::keyClicks(Form7->ui->Edit5, "hello");
    Form7->ui->Button1->click();
    showWindow(Form7);
    QCOMPARE(Form7->ui->Edit5->text(), QString("hello"));
}

void DashboardTest::closeHidesAndKeepsContent()
{
    Fixture f;
    showWindow(Form7);
    Form7->ui->Label41->setText("MODE A, 2m Up, 10m Down.");
    Form7->ui->Image1->loadFromFile("GreenLedRound.bmp");
    Form7->ui->Button1->click();
    QVERIFY(!Form7->isVisible());
    // The controls must still exist after closing: the window is hidden and not destroyed, so
    // Form7 can be shown again.
    QVERIFY(Form7->findChildren<QWidget *>().size() > 0);
    showWindow(Form7);
    QCOMPARE(Form7->ui->Label41->text(), QString("MODE A, 2m Up, 10m Down."));
    // The same file is read separately for comparison, so the box must still hold the loaded green
    // picture and not the embedded red one.
    QCOMPARE(Form7->ui->Image1->picture(), PictureBox::readBitmap("GreenLedRound.bmp"));
}

void DashboardTest::legendShowsOneLegendWindow()
{
    Fixture f;
    showWindow(Form7);
    // topLevelWidgets() includes hidden windows, so the legend window is already counted if it
    // exists by now. A new window made by either click would raise the number.
    const int windows = QApplication::topLevelWidgets().size();
    Form7->ui->Button4->click();
    QVERIFY(Form8->isVisible());
    QVERIFY(Form7->isVisible());
    // The second click comes while the legend is open and must leave that same window showing.
    Form7->ui->Button4->click();
    QVERIFY(Form8->isVisible());
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QVERIFY(f.fake.errors.isEmpty());
}

void DashboardTest::clipboardHoldsDashboardImage()
{
    Fixture f;
    // The text is changed first, so the copied image has to show the window's present content and
    // not its initial state.
    Form7->ui->Label41->setText("MODE T, 15m Up, 2m Down.");
    Form7->ui->Button3->click();
    QVERIFY(f.fake.errors.isEmpty());
    const QImage copied = QGuiApplication::clipboard()->image();
    const QImage shot = Form7->grab().toImage();
    QCOMPARE(copied.size(), QSize(728, 592));
    // Images of different pixel formats can compare unequal even when they look the same, and the
    // clipboard may hand back another format. Both are therefore brought to RGB32 first.
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), shot.convertToFormat(QImage::Format_RGB32));
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(DashboardTest)
#include "tst_dashboard.moc"

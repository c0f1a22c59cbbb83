/*
 * Checks the colour legend window against its design and against what it really paints. One data
 * row describes a picture and its caption, and the row test compares first the widgets' properties
 * and then the pixels of a grabbed window. Two smaller tests cover the buttons with their focus
 * order, and opening and closing the window. Each test builds its own Fixture before it touches a
 * form.
 */
#include "Fixture.h"

#include "DashBoardUnit7.h"
#include "LegendUnit8.h"
#include "PictureBox.h"
#include "WindowList.h"
#include "ui_LegendUnit8.h"

#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

class LegendTest : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void buttonsAndTabOrder();
    void closeHides();
};

void LegendTest::rows_data()
{
    // The numbers in the object names don't always pair up: Image5 belongs to Label3 and Image3 to
    // Label5, so each row names both. Tops step by 32 within a pair and by 40 to the next pair, as
    // in 8, 40, 80.
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("top");
    QTest::newRow("ON") << "Image1"
                        << "legend_green"
                        << "Label1"
                        << "ON" << 8;
    QTest::newRow("OFF") << "Image2"
                         << "legend_red"
                         << "Label2"
                         << "OFF" << 40;
    QTest::newRow("HIGH") << "Image4"
                          << "legend_yellow"
                          << "Label4"
                          << "HIGH" << 80;
    QTest::newRow("LOW") << "Image5"
                         << "legend_blue"
                         << "Label3"
                         << "LOW" << 112;
    QTest::newRow("YES") << "Image3"
                         << "legend_orange"
                         << "Label5"
                         << "YES" << 152;
    QTest::newRow("NO") << "Image6"
                        << "legend_purple"
                        << "Label6"
                        << "NO" << 184;
    QTest::newRow("LED OFF") << "Image7"
                             << "legend_grey"
                             << "Label7"
                             << "LED OFF" << 224;
}

void LegendTest::rows()
{
    QFETCH(QString, image);
    QFETCH(QString, resource);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(int, top);
    Fixture f;
    auto *box = Form8->findChild<PictureBox *>(image);
    auto *text = Form8->findChild<QLabel *>(label);
    // findChild() returns null for a wrong name, so this must come before either pointer is used.
    QVERIFY(box && text);
    QCOMPARE(box->geometry(), QRect(24, top, 25, 25));
    QVERIFY(!box->stretch());
    QVERIFY(box->transparent());
    const QImage picture(":/assets/" + resource + ".bmp");
    QVERIFY(!picture.isNull());
    QCOMPARE(box->picture(), picture);
    QCOMPARE(text->text(), caption);
    QCOMPARE(text->pos(), QPoint(64, top));
    QCOMPARE(text->font().pointSize(), 12);
    QVERIFY(text->font().bold());
    QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Drawn at its own size from the box's corner: the background colour
    // (white, or black for the grey LED) is transparent, the LED's centre shows.
    const QImage shot = Form8->grab().toImage();
    // The box is 25 pixels high, so top and top + 24 are the first and last rows of its left edge.
    QCOMPARE(QColor(shot.pixel(24, top)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(24, top + 24)), QColor(Qt::black));
    const QPoint centre(picture.width() / 2, picture.height() / 2);
    // Skips a picture whose centre falls outside the box: at 50 pixels wide the centre is at x =
    // 25, one past the last column.
    if (centre.x() < 25 && centre.y() < 25)
        QCOMPARE(QColor(shot.pixel(QPoint(24, top) + centre)), QColor(picture.pixel(centre)));
    // Nothing is drawn beyond the box, also for pictures wider or taller than 25.
    QCOMPARE(QColor(shot.pixel(24 + 25, top + 12)), QColor(Qt::black));
}

void LegendTest::buttonsAndTabOrder()
{
    Fixture f;
    QCOMPARE(Form8->ui->Button2->text(), QString("Print"));
    QCOMPARE(Form8->ui->Button2->geometry(), QRect(24, 264, 105, 33));
    QCOMPARE(Form8->ui->Button1->text(), QString("Close"));
    QCOMPARE(Form8->ui->Button1->geometry(), QRect(24, 304, 105, 33));
    QCOMPARE(Form8->ui->Button1->nextInFocusChain(), Form8->ui->Button2);
}

void LegendTest::closeHides()
{
    Fixture f;
    Form7->Button4Click();
    // Shows that the Dashboard's button really opened the legend; otherwise the check after Close
    // would pass on a window that was never shown.
    QVERIFY(Form8->isVisible());
    Form8->ui->Button1->click();
    QVERIFY(!Form8->isVisible());
    QVERIFY(f.fake.errors.isEmpty());
}

QTEST_MAIN(LegendTest)
#include "tst_legend.moc"

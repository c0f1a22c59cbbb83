// The conversion run ("Channel") on the real windows with real picture
// files in the working directory: what the Answers window and the Dashboard
// show, and where a failing run stops.
#include "AnswersUnit6.h"
#include "AutoLabel.h"
#include "DashBoardUnit7.h"
#include "Fixture.h"
#include "HandlerWiring.h"
#include "PictureBox.h"
#include "QuenlarUnit1.h"
#include "ui_DashBoardUnit7.h"
#include "ui_QuenlarUnit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using quenlar::test::Fixture;

namespace {

// Other stands for a missing picture or any colour that is neither clearly red nor green, so such
// a picture fails a comparison with either LED.
enum class Led { Red, Green, Other };

// The colour of a picture box's picture at its centre.
Led ledColour(const PictureBox *box)
{
    const QImage &picture = box->picture();
    // A null image has no centre pixel to read, so it has to be ruled out first.
    if (picture.isNull())
        return Led::Other;
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    // Green must exceed twice each other channel: (0, 255, 0) passes, while a grey of (128, 128,
    // 128) fails because 128 is not above 256, and ends as Other.
    if (c.green() > 2 * c.red() && c.green() > 2 * c.blue())
        return Led::Green;
    if (c.red() > 2 * c.green() && c.red() > 2 * c.blue())
        return Led::Red;
    return Led::Other;
}

// The lookup goes by object name and gives null for an unknown number, which ledColour would
// dereference; the tests stay within 1 to 19.
PictureBox *image(int n)
{
    return Form7->findChild<PictureBox *>(QStringLiteral("Image%1").arg(n));
}

QString answer(int n)
{
    return Form6->findChild<AutoLabel *>(QStringLiteral("Label%1").arg(n))->text();
}

QString dashField(int n)
{
    return Form7->findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(n))->text();
}

// A null reading, the default, leaves the channel's edit field as it is; an empty but non-null
// string would clear it.
void setChannel(int channel, const QString &code, const QString &reading = QString())
{
    Form1->findChild<QComboBox *>(QStringLiteral("ComboBox%1").arg(channel))->setCurrentText(code);
    if (!reading.isNull())
        Form1->findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(channel))->setText(reading);
}

// Runs "Channel" as a click does and gives the error box's message, if any.
QString convert(Fixture &f)
{
    // Messages of an earlier run are dropped, so the result describes this run alone.
    f.fake.errors.clear();
    quenlar::guarded([] { Form1->Button2Click(); });
    // Several messages are joined, so an unexpected second error spoils the comparison instead of
    // going unnoticed.
    return f.fake.errors.isEmpty() ? QString() : f.fake.errors.join(u'|');
}

// A one-colour 24-bit BMP.
void writeBitmap(const QString &path, QColor colour)
{
    // With 21 pixels a side the centre is at 21 / 2 = 10, the pixel that runRereadsThePictures
    // reads.
    QImage picture(21, 21, QImage::Format_RGB888);
    picture.fill(colour);
    // A failed QVERIFY returns from this helper only; the failure is recorded, but the calling
    // test goes on.
    QVERIFY(picture.save(path, "BMP"));
}

} // namespace

// Qt Test runs each slot as a test, once per row where a slot of the same name ending in _data
// supplies rows. Each test builds its own Fixture before touching the forms.
class ConversionWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startFrameOnTheWindows();
    void modesOnTheWindows_data();
    void modesOnTheWindows();
    void spacecraftThirteen();
    void beaconOneLevels_data();
    void beaconOneLevels();
    void robotLogOnTheWindows_data();
    void robotLogOnTheWindows();
    void rememberedStateAfterBareLetters();
    void runRereadsThePictures();
    void badReadingStopsTheRun();
    void missingRedPictureStopsAtImage1();
    void greenPictureNotABitmap();
    void missingGreenPictureNotNeeded();
    void longValueShowsFromItsStart();
};

void ConversionWindowsTest::initTestCase()
{
    // Expected texts such as "214,748,364.70 Watts" depend on the grouping and decimal signs, so
    // the locale is fixed before any test runs, whatever the machine uses.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void ConversionWindowsTest::startFrameOnTheWindows()
{
    Fixture f;
    f.windows->showMain();
    QCOMPARE(convert(f), QString());

    // Label4 reads "00" until a run writes it, as missingRedPictureStopsAtImage1 shows, so "0"
    // here also proves that the run got that far.
    for (int label : {4, 10, 16, 83})
        QCOMPARE(answer(label), "0");
    for (int label : {7, 13, 19, 25, 30, 35, 40, 56, 85, 91, 97, 38, 54})
        QCOMPARE(answer(label), "0.00");
    for (int label : {62, 67, 73, 79})
        QCOMPARE(answer(label), "-10.00");
    for (int label : {22, 27, 33, 61, 66})
        QCOMPARE(answer(label), "OFF");
    for (int label : {43, 58, 101})
        QCOMPARE(answer(label), "MIN");
    for (int label : {72, 78})
        QCOMPARE(answer(label), "NO");
    for (int label : {89, 95})
        QCOMPARE(answer(label), "-10");
    QCOMPARE(answer(103), "Less Than 32 Robot QSOs Logged");
    QCOMPARE(answer(2), "0");

    // Entry 0 is an empty filler, so that the index equals the number in the edit field's name.
    const QString fields[16] = {{}, "0.00 Volts", "0.00 Watts", "0.00 Volts", "0.00 Volts", "0.00 Volts", "0.00 Watts",
        "0.00 Code", "0.00 Code", "-10.00 Deg C", "-10.00 Deg C", "-10.00 Deg C", "-10.00 Deg C", "0.00 Volts",
        "0.00 Volts", "0.00 Volts"};
    for (int edit = 1; edit <= 15; ++edit)
        QCOMPARE(dashField(edit), fields[edit]);
    QCOMPARE(Form7->ui->Label11->text(), "Spacecraft RS 0 Status");
    QCOMPARE(Form7->ui->Label41->text(), "MODE N/A, Comms Not Available.");
    QCOMPARE(Form7->ui->Label43->text(), "Manual Data Entry");

    for (int n = 1; n <= 19; ++n)
        QCOMPARE(ledColour(image(n)), n == 16 || n == 17 ? Led::Green : Led::Red);
    // The pictures came from the files, not the built-in LED.
    QCOMPARE(image(1)->picture(), PictureBox::readBitmap(f.path("RedLedRound.bmp")));
    QCOMPARE(image(16)->picture(), PictureBox::readBitmap(f.path("GreenLedRound.bmp")));

    QVERIFY(Form6->isVisible());
    QVERIFY(!Form7->isVisible());
}

void ConversionWindowsTest::modesOnTheWindows_data()
{
    QTest::addColumn<QStringList>("changes"); // "channel:code:reading"
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<int>>("greenLeds");
    // "5:NIK:00" sets channel 5 to code NIK with reading 00, which turns Image6 green. IMS on
    // channel 4 leaves Image4 red, where IMK in the other rows turns it green.
    QTest::newRow("A") << QStringList{"5:NIK:00", "4:IMS:00", "3:IA:25"} << "MODE A, 2m Up, 10m Down."
                       << QList<int>{6, 16, 17};
    QTest::newRow("K") << QStringList{"5:NIK:00", "4:IMK:00", "3:IA:25", "2:IN:00"} << "MODE K, 15m Up, 10m Down."
                       << QList<int>{4, 6, 16, 17};
    QTest::newRow("T") << QStringList{"4:IMK:00", "2:IN:30", "3:IA:00", "5:NIS:00"} << "MODE T, 15m Up, 2m Down."
                       << QList<int>{4, 16, 17};
    // Codes and LEDs are those of row K; only channel 3's reading differs, 00 instead of 25. The
    // mode therefore depends on readings as well as on codes.
    QTest::newRow("N/A") << QStringList{"4:IMK:00", "5:NIK:00", "2:IN:00", "3:IA:00"}
                         << "MODE N/A, Comms Not Available." << QList<int>{4, 6, 16, 17};
}

void ConversionWindowsTest::modesOnTheWindows()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, mode);
    QFETCH(QList<int>, greenLeds);
    Fixture f;
    for (const QString &change : changes) {
        // All three parts are used unchecked, so every change needs both colons.
        const QStringList parts = change.split(u':');
        setChannel(parts[0].toInt(), parts[1], parts[2]);
    }
    QCOMPARE(convert(f), QString());
    QCOMPARE(Form7->ui->Label41->text(), mode);
    // All nineteen are checked, so an LED that turns green by mistake fails the row too.
    for (int n = 1; n <= 19; ++n)
        QCOMPARE(ledColour(image(n)), greenLeds.contains(n) ? Led::Green : Led::Red);
}

void ConversionWindowsTest::spacecraftThirteen()
{
    Fixture f;
    Form1->conversion.SatelliteNumber = 13;
    QCOMPARE(convert(f), QString());
    QCOMPARE(answer(2), "13");
    QCOMPARE(Form7->ui->Label11->text(), "Spacecraft RS 13 Status");
}

void ConversionWindowsTest::beaconOneLevels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("colour");
    // Both rows use the reading 1, so the differences in power, level and LED come from the code
    // alone. The colour travels as an int, which needs no metatype declaration for Led.
    QTest::newRow("NAS") << "NAS"
                         << "1.20"
                         << "MAX" << int(Led::Green);
    QTest::newRow("NAU") << "NAU"
                         << "0.45"
                         << "MIN" << int(Led::Red);
}

void ConversionWindowsTest::beaconOneLevels()
{
    QFETCH(QString, code);
    QFETCH(QString, power);
    QFETCH(QString, level);
    QFETCH(int, colour);
    Fixture f;
    setChannel(7, code, "1");
    QCOMPARE(convert(f), QString());
    QCOMPARE(answer(38), power);
    QCOMPARE(answer(43), level);
    QCOMPARE(answer(40), "0.33");
    QCOMPARE(dashField(7), "0.33 Code");
    QCOMPARE(int(ledColour(image(8))), colour);
}

void ConversionWindowsTest::robotLogOnTheWindows_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("colour");
    // 80 and 81 lie on either side of the switch. Only the log text and Image19 follow the
    // reading; "MAX" and a green Image18 hold in both rows.
    QTest::newRow("80") << "80"
                        << "Less Than 32 Robot QSOs Logged" << int(Led::Red);
    QTest::newRow("81") << "81"
                        << "More Than 32 Robot QSOs Logged" << int(Led::Green);
}

void ConversionWindowsTest::robotLogOnTheWindows()
{
    QFETCH(QString, reading);
    QFETCH(QString, log);
    QFETCH(int, colour);
    Fixture f;
    setChannel(16, "MMS", reading);
    QCOMPARE(convert(f), QString());
    QCOMPARE(answer(103), log);
    QCOMPARE(answer(101), "MAX");
    QCOMPARE(ledColour(image(18)), Led::Green);
    QCOMPARE(int(ledColour(image(19))), colour);
}

void ConversionWindowsTest::rememberedStateAfterBareLetters()
{
    Fixture f;
    setChannel(1, "IIS");
    QCOMPARE(convert(f), QString());
    QCOMPARE(answer(4), "90");
    // Without its third letter the code leaves the earlier state standing: Label4 stays at 90,
    // whereas a fresh start with "II" gives 0. Both runs must therefore share one Fixture.
    setChannel(1, "II");
    QCOMPARE(convert(f), QString());
    QCOMPARE(Form1->conversion.ChannelCode[0], "II");
    QCOMPARE(answer(4), "90");
    QCOMPARE(ledColour(image(3)), Led::Green);
    QCOMPARE(ledColour(image(1)), Led::Red);
}

void ConversionWindowsTest::runRereadsThePictures()
{
    Fixture f;
    QCOMPARE(convert(f), QString());
    // Blue is neither LED colour, so finding it after the second run shows that the file was read
    // again and not kept from the first.
    writeBitmap(f.path("RedLedRound.bmp"), Qt::blue);
    QCOMPARE(convert(f), QString());
    QCOMPARE(image(1)->picture().pixelColor(10, 10), QColor(Qt::blue));
}

void ConversionWindowsTest::badReadingStopsTheRun()
{
    Fixture f;
    QCOMPARE(convert(f), QString());
    // The first run opened this window; closing it lets the last check tell whether the failing
    // run opened it again.
    Form6->close();
    const QString before30 = answer(30);
    const QString beforeEdit3 = dashField(3);
    // "8.2" is no integer, so the run fails within channel 5. The new channel 6 entry and
    // spacecraft number are there to show that nothing after that point was carried out.
    setChannel(5, "NIK", "8.2");
    setChannel(6, "NNK", "50");
    Form1->conversion.SatelliteNumber = 12;

    QCOMPARE(convert(f), "'8.2' is not a valid integer value");
    // Channel 5 is left half done: its code, uplink flag and LED are already updated when the
    // reading fails, but its labels and dashboard field keep their old values.
    QCOMPARE(Form1->conversion.ChannelCode[4], "NIK");
    QCOMPARE(Form1->conversion.Rx2mUplink, 1);
    QCOMPARE(ledColour(image(6)), Led::Green);
    QCOMPARE(answer(27), "OFF");
    QCOMPARE(answer(30), before30);
    QCOMPARE(dashField(3), beforeEdit3);
    QCOMPARE(ledColour(image(7)), Led::Red); // channel 6 untouched
    QCOMPARE(answer(33), "OFF");
    QCOMPARE(answer(2), "0");
    QCOMPARE(Form7->ui->Label11->text(), "Spacecraft RS 0 Status");
    QVERIFY(!Form6->isVisible());
}

void ConversionWindowsTest::missingRedPictureStopsAtImage1()
{
    Fixture f;
    QVERIFY(QFile::remove(f.path("RedLedRound.bmp")));
    // Taken before the run, to show that a failed load leaves the box's picture in place.
    const QImage builtIn = image(1)->picture();
    QCOMPARE(convert(f),
        QStringLiteral("Cannot open file \"%1\". No such file or directory")
            .arg(QFileInfo(f.path("RedLedRound.bmp")).absoluteFilePath()));
    QCOMPARE(image(1)->picture(), builtIn);
    // The code is stored before the picture is loaded, and the answer is written after it, so
    // Label4 still has its initial "00".
    QCOMPARE(Form1->conversion.ChannelCode[0], "II");
    QCOMPARE(answer(4), "00");
    QCOMPARE(Form7->ui->Label43->text(), "Manual Data Entry");
    QVERIFY(!Form6->isVisible());
}

void ConversionWindowsTest::greenPictureNotABitmap()
{
    Fixture f;
    f.writeFile("GreenLedRound.bmp", "not a picture at all");
    // Image16 is the first box to need the green picture in the start frame, so the run gets
    // through the earlier channels before it fails.
    const QImage before = image(16)->picture();
    QCOMPARE(convert(f), "Bitmap image is not valid");
    QCOMPARE(image(16)->picture(), before);
    QCOMPARE(ledColour(image(15)), Led::Red); // channels before 14 ran
    QCOMPARE(answer(89), "00");
    QVERIFY(!Form6->isVisible());
}

void ConversionWindowsTest::missingGreenPictureNotNeeded()
{
    Fixture f;
    QVERIFY(QFile::remove(f.path("GreenLedRound.bmp")));
    // In the start frame only Image16 and Image17 are green. These two codes turn them red, so the
    // run succeeds without the green file; "mak" also shows that lower case is accepted.
    setChannel(14, "MNU");
    setChannel(15, "mak");
    QCOMPARE(convert(f), QString());
    for (int n = 1; n <= 19; ++n)
        QCOMPARE(ledColour(image(n)), Led::Red);
    QCOMPARE(answer(89), "0");
    QVERIFY(Form6->isVisible());
}

void ConversionWindowsTest::longValueShowsFromItsStart()
{
    Fixture f;
    f.windows->showMain();
    // The largest 32-bit signed integer; the field shows a tenth of it, 214,748,364.70.
    Form1->ui->Edit2->setText("2147483647");
    QCOMPARE(convert(f), QString());
    QLineEdit *field = Form7->ui->Edit2;
    QCOMPARE(field->text(), "214,748,364.70 Watts");
    // Setting a line edit's text leaves the cursor at the end, which would scroll a long value's
    // first digits out of view.
    QCOMPARE(field->cursorPosition(), 0);
}

// The forms are widgets and need the QApplication that this macro creates.
QTEST_MAIN(ConversionWindowsTest)
#include "tst_conversion_windows.moc"

// The conversion run: first its steps on a recording target (the order of
// every write), then on the real windows with real picture files.
#include "Conversion.h"
#include "DateTimeText.h"

#include "AnswersUnit6.h"
#include "AutoLabel.h"
#include "DashBoardUnit7.h"
#include "Failure.h"
#include "Fixture.h"
#include "PictureBox.h"
#include "QuenlarUnit1.h"
#include "ui_AnswersUnit6.h"
#include "ui_DashBoardUnit7.h"
#include "ui_QuenlarUnit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace telemetry;
using quenlar::test::Fixture;

namespace {

// A panel frame and a log of what the run does with it.
class Recorder : public ConversionTarget {
public:
    Recorder()
    {
        for (int ch = 1; ch <= ChannelCount; ++ch) {
            codes << channelLetters(ch);
            readings << QStringLiteral("00");
        }
    }
    QString channelCode(int channel) override
    {
        log << QStringLiteral("code %1").arg(channel);
        return codes[channel - 1];
    }
    QString channelReading(int channel) override
    {
        log << QStringLiteral("reading %1").arg(channel);
        return readings[channel - 1];
    }
    void setLed(int image, bool green) override
    {
        log << QStringLiteral("Image%1 %2").arg(image).arg(green ? "green" : "red");
        leds[image] = green;
    }
    void setAnswer(int label, const QString &text) override
    {
        log << QStringLiteral("answers Label%1 %2").arg(label).arg(text);
        answers[label] = text;
    }
    void setDashboardField(int edit, const QString &text) override
    {
        log << QStringLiteral("dash Edit%1 %2").arg(edit).arg(text);
        fields[edit] = text;
    }
    void setDashboardLabel(int label, const QString &text) override
    {
        log << QStringLiteral("dash Label%1 %2").arg(label).arg(text);
        labels[label] = text;
    }

    QStringList codes, readings, log;
    QMap<int, bool> leds;
    QMap<int, QString> answers, fields, labels;
};

} // namespace

class ConversionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void startFrameWritesInOrder();
    void sourceLine_data();
    void sourceLine();
    void modes_data();
    void modes();
    void readingFailureStopsAfterTheLeds();
    void channelSixteen_data();
    void channelSixteen();
    void spacecraftText_data();
    void spacecraftText();

    void dateTimeText_data();
    void dateTimeText();

    // On the real windows.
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

void ConversionTest::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void ConversionTest::startFrameWritesInOrder()
{
    ConversionState state;
    Recorder r;
    runConversion(state, QStringLiteral("Telemetry Filename"), r);
    const QStringList expectedStart{
        "dash Label43 Manual Data Entry",
        "code 1", "Image1 red", "Image3 red", "reading 1", "answers Label4 0", "answers Label7 0.00",
        "dash Edit1 0.00 Volts",
        "code 2", "Image2 red", "reading 2", "answers Label10 0", "answers Label13 0.00", "dash Edit2 0.00 Watts",
        "code 3", "Image5 red", "reading 3", "answers Label16 0", "answers Label19 0.00", "dash Edit6 0.00 Watts",
    };
    QCOMPARE(r.log.mid(0, expectedStart.size()), expectedStart);
    const QStringList expectedChannel7{"code 7", "Image8 red", "reading 7", "answers Label38 0.00",
                                       "answers Label43 MIN", "answers Label40 0.00", "dash Edit7 0.00 Code"};
    QCOMPARE(r.log.mid(r.log.indexOf("code 7"), expectedChannel7.size()), expectedChannel7);
    const QStringList expectedEnd{
        "code 16", "Image18 red", "reading 16", "answers Label101 MIN",
        "answers Label103 Less Than 32 Robot QSOs Logged", "Image19 red",
        "answers Label2 0", "dash Label11 Spacecraft RS 0 Status",
        "dash Label41 MODE N/A, Comms Not Available.",
    };
    QCOMPARE(r.log.mid(r.log.size() - expectedEnd.size()), expectedEnd);

    // Every LED once, only the two robot attenuator LEDs green.
    QCOMPARE(r.leds.size(), 19);
    for (auto it = r.leds.cbegin(); it != r.leds.cend(); ++it)
        QCOMPARE(it.value(), it.key() == 16 || it.key() == 17);
    QCOMPARE(r.fields.size(), 15);
    QCOMPARE(r.fields[10], "-10.00 Deg C");
    for (int label : {62, 67, 73, 79})
        QCOMPARE(r.answers[label], "-10.00");
    QCOMPARE(r.answers[54], "0.00");
    QCOMPARE(r.answers[89], "-10");
    QCOMPARE(r.answers[72], "NO");
    QCOMPARE(r.answers[22], "OFF");
}

void ConversionTest::sourceLine_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("writesManual");
    QTest::newRow("start") << "Telemetry Filename" << true;
    QTest::newRow("manual") << "Manual Entry" << true;
    QTest::newRow("file") << "rstelem1.txt" << false;
    QTest::newRow("manual, other case") << "manual entry" << false;
}

void ConversionTest::sourceLine()
{
    QFETCH(QString, caption);
    QFETCH(bool, writesManual);
    ConversionState state;
    Recorder r;
    runConversion(state, caption, r);
    QCOMPARE(r.labels.contains(43), writesManual);
    if (writesManual)
        QCOMPARE(r.log.first(), "dash Label43 Manual Data Entry");
}

void ConversionTest::modes_data()
{
    QTest::addColumn<QStringList>("changes"); // "channel:code:reading"
    QTest::addColumn<QString>("mode");
    QTest::newRow("A") << QStringList{"5:NIK:00", "4:IMS:00", "3:IAS:25"} << "MODE A, 2m Up, 10m Down.";
    QTest::newRow("K") << QStringList{"5:NIK:00", "4:IMK:00", "3:IAS:25", "2:IN:00"} << "MODE K, 15m Up, 10m Down.";
    QTest::newRow("T") << QStringList{"4:IMK:00", "2:IN:30", "3:IA:25", "5:NIK:00"} << "MODE T, 15m Up, 2m Down.";
    QTest::newRow("N/A, powers zero") << QStringList{"4:IMK:00", "5:NIK:00"} << "MODE N/A, Comms Not Available.";
    QTest::newRow("N/A, negative power") << QStringList{"4:IMK:00", "5:NIK:00", "2:IN:-5", "3:IA:-1"}
                                         << "MODE N/A, Comms Not Available.";
    QTest::newRow("N/A, no uplink") << QStringList{"2:IN:30", "3:IA:25"} << "MODE N/A, Comms Not Available.";
}

void ConversionTest::modes()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, mode);
    ConversionState state;
    Recorder r;
    for (const QString &change : changes) {
        const QStringList parts = change.split(u':');
        r.codes[parts[0].toInt() - 1] = parts[1];
        r.readings[parts[0].toInt() - 1] = parts[2];
    }
    runConversion(state, QStringLiteral("Manual Entry"), r);
    QCOMPARE(r.labels[41], mode);
    QCOMPARE(modeText(state), mode);
}

void ConversionTest::readingFailureStopsAfterTheLeds()
{
    ConversionState state;
    Recorder r;
    r.codes[4] = QStringLiteral("NIK");
    r.readings[4] = QStringLiteral("8.2");
    try {
        runConversion(state, QStringLiteral("Telemetry Filename"), r);
        QFAIL("ran to its end");
    } catch (const ConversionError &error) {
        QCOMPARE(error.message(), "'8.2' is not a valid integer value");
    }
    QCOMPARE(r.log.mid(r.log.size() - 3), (QStringList{"code 5", "Image6 green", "reading 5"}));
    QCOMPARE(state.ChannelCode[4], "NIK");
    QCOMPARE(state.Rx2mUplink, 1);
    QVERIFY(state.ChannelCode[5].isEmpty());
}

void ConversionTest::channelSixteen_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("green");
    QTest::newRow("80") << "80" << "Less Than 32 Robot QSOs Logged" << false;
    QTest::newRow("81") << "81" << "More Than 32 Robot QSOs Logged" << true;
    QTest::newRow("-81") << "-81" << "Less Than 32 Robot QSOs Logged" << false;
}

void ConversionTest::channelSixteen()
{
    QFETCH(QString, reading);
    QFETCH(QString, log);
    QFETCH(bool, green);
    ConversionState state;
    Recorder r;
    r.readings[15] = reading;
    runConversion(state, QStringLiteral("Manual Entry"), r);
    QCOMPARE(r.answers[103], log);
    QCOMPARE(r.leds[19], green);
    QCOMPARE(state.ChannelReading[15], reading.toDouble());
}

void ConversionTest::spacecraftText_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0.0 << "0";
    QTest::newRow("12") << 12.0 << "12";
    QTest::newRow("13") << 13.0 << "13";
}

void ConversionTest::spacecraftText()
{
    QFETCH(double, number);
    QFETCH(QString, text);
    QCOMPARE(telemetry::spacecraftText(number), text);
}

void ConversionTest::dateTimeText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    QTest::newRow("English afternoon") << us << QDateTime(QDate(2023, 3, 2), QTime(15, 4, 5)) << "3/2/23 3:04:05 PM";
    QTest::newRow("English midnight") << us << QDateTime(QDate(2023, 3, 2), QTime(0, 0)) << "3/2/23";
    QTest::newRow("one second past") << us << QDateTime(QDate(2023, 3, 2), QTime(0, 0, 1)) << "3/2/23 12:00:01 AM";
    QTest::newRow("German") << de << QDateTime(QDate(2002, 12, 24), QTime(9, 30, 0)) << "24.12.02 09:30:00";
    QTest::newRow("German midnight") << de << QDateTime(QDate(2002, 12, 24), QTime(0, 0)) << "24.12.02";
}

void ConversionTest::dateTimeText()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(telemetry::dateTimeText(when, locale), text);
}

namespace {

enum class Led { Red, Green, Other };

// The colour of a picture box's picture at its centre.
Led ledColour(const PictureBox *box)
{
    const QImage &picture = box->picture();
    if (picture.isNull())
        return Led::Other;
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    if (c.green() > 2 * c.red() && c.green() > 2 * c.blue())
        return Led::Green;
    if (c.red() > 2 * c.green() && c.red() > 2 * c.blue())
        return Led::Red;
    return Led::Other;
}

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

void setChannel(int channel, const QString &code, const QString &reading = QString())
{
    Form1->findChild<QComboBox *>(QStringLiteral("ComboBox%1").arg(channel))->setCurrentText(code);
    if (!reading.isNull())
        Form1->findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(channel))->setText(reading);
}

// Runs "Channel" as a click does and gives the error box's message, if any.
QString convert(Fixture &f)
{
    f.fake.errors.clear();
    quenlar::guarded([] { Form1->Button2Click(); });
    return f.fake.errors.isEmpty() ? QString() : f.fake.errors.join(u'|');
}

// A one-colour 24-bit BMP.
void writeBitmap(const QString &path, QColor colour)
{
    QImage picture(21, 21, QImage::Format_RGB888);
    picture.fill(colour);
    QVERIFY(picture.save(path, "BMP"));
}

} // namespace

void ConversionTest::startFrameOnTheWindows()
{
    Fixture f;
    f.windows->showMain();
    QCOMPARE(convert(f), QString());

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

    const QString fields[16] = {{}, "0.00 Volts", "0.00 Watts", "0.00 Volts", "0.00 Volts", "0.00 Volts",
                                "0.00 Watts", "0.00 Code", "0.00 Code", "-10.00 Deg C", "-10.00 Deg C",
                                "-10.00 Deg C", "-10.00 Deg C", "0.00 Volts", "0.00 Volts", "0.00 Volts"};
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

void ConversionTest::modesOnTheWindows_data()
{
    QTest::addColumn<QStringList>("changes"); // "channel:code:reading"
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<int>>("greenLeds");
    QTest::newRow("A") << QStringList{"5:NIK:00", "4:IMS:00", "3:IA:25"} << "MODE A, 2m Up, 10m Down."
                       << QList<int>{6, 16, 17};
    QTest::newRow("K") << QStringList{"5:NIK:00", "4:IMK:00", "3:IA:25", "2:IN:00"}
                       << "MODE K, 15m Up, 10m Down." << QList<int>{4, 6, 16, 17};
    QTest::newRow("T") << QStringList{"4:IMK:00", "2:IN:30", "3:IA:00", "5:NIS:00"}
                       << "MODE T, 15m Up, 2m Down." << QList<int>{4, 16, 17};
    QTest::newRow("N/A") << QStringList{"4:IMK:00", "5:NIK:00", "2:IN:00", "3:IA:00"}
                         << "MODE N/A, Comms Not Available." << QList<int>{4, 6, 16, 17};
}

void ConversionTest::modesOnTheWindows()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, mode);
    QFETCH(QList<int>, greenLeds);
    Fixture f;
    for (const QString &change : changes) {
        const QStringList parts = change.split(u':');
        setChannel(parts[0].toInt(), parts[1], parts[2]);
    }
    QCOMPARE(convert(f), QString());
    QCOMPARE(Form7->ui->Label41->text(), mode);
    for (int n = 1; n <= 19; ++n)
        QCOMPARE(ledColour(image(n)), greenLeds.contains(n) ? Led::Green : Led::Red);
}

void ConversionTest::spacecraftThirteen()
{
    Fixture f;
    Form1->conversion.SatelliteNumber = 13;
    QCOMPARE(convert(f), QString());
    QCOMPARE(answer(2), "13");
    QCOMPARE(Form7->ui->Label11->text(), "Spacecraft RS 13 Status");
}

void ConversionTest::beaconOneLevels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("colour");
    QTest::newRow("NAS") << "NAS" << "1.20" << "MAX" << int(Led::Green);
    QTest::newRow("NAU") << "NAU" << "0.45" << "MIN" << int(Led::Red);
}

void ConversionTest::beaconOneLevels()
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

void ConversionTest::robotLogOnTheWindows_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("colour");
    QTest::newRow("80") << "80" << "Less Than 32 Robot QSOs Logged" << int(Led::Red);
    QTest::newRow("81") << "81" << "More Than 32 Robot QSOs Logged" << int(Led::Green);
}

void ConversionTest::robotLogOnTheWindows()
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

void ConversionTest::rememberedStateAfterBareLetters()
{
    Fixture f;
    setChannel(1, "IIS");
    QCOMPARE(convert(f), QString());
    QCOMPARE(answer(4), "90");
    setChannel(1, "II");
    QCOMPARE(convert(f), QString());
    QCOMPARE(Form1->conversion.ChannelCode[0], "II");
    QCOMPARE(answer(4), "90");
    QCOMPARE(ledColour(image(3)), Led::Green);
    QCOMPARE(ledColour(image(1)), Led::Red);
}

void ConversionTest::runRereadsThePictures()
{
    Fixture f;
    QCOMPARE(convert(f), QString());
    writeBitmap(f.path("RedLedRound.bmp"), Qt::blue);
    QCOMPARE(convert(f), QString());
    QCOMPARE(image(1)->picture().pixelColor(10, 10), QColor(Qt::blue));
}

void ConversionTest::badReadingStopsTheRun()
{
    Fixture f;
    QCOMPARE(convert(f), QString());
    Form6->close();
    const QString before30 = answer(30);
    const QString beforeEdit3 = dashField(3);
    setChannel(5, "NIK", "8.2");
    setChannel(6, "NNK", "50");
    Form1->conversion.SatelliteNumber = 12;

    QCOMPARE(convert(f), "'8.2' is not a valid integer value");
    QCOMPARE(Form1->conversion.ChannelCode[4], "NIK");
    QCOMPARE(Form1->conversion.Rx2mUplink, 1);
    QCOMPARE(ledColour(image(6)), Led::Green);
    QCOMPARE(answer(27), "OFF");
    QCOMPARE(answer(30), before30);
    QCOMPARE(dashField(3), beforeEdit3);
    QCOMPARE(ledColour(image(7)), Led::Red);   // channel 6 untouched
    QCOMPARE(answer(33), "OFF");
    QCOMPARE(answer(2), "0");
    QCOMPARE(Form7->ui->Label11->text(), "Spacecraft RS 0 Status");
    QVERIFY(!Form6->isVisible());
}

void ConversionTest::missingRedPictureStopsAtImage1()
{
    Fixture f;
    QVERIFY(QFile::remove(f.path("RedLedRound.bmp")));
    const QImage builtIn = image(1)->picture();
    QCOMPARE(convert(f), QStringLiteral("Cannot open file \"%1\". No such file or directory")
                             .arg(QFileInfo(f.path("RedLedRound.bmp")).absoluteFilePath()));
    QCOMPARE(image(1)->picture(), builtIn);
    QCOMPARE(Form1->conversion.ChannelCode[0], "II");
    QCOMPARE(answer(4), "00");
    QCOMPARE(Form7->ui->Label43->text(), "Manual Data Entry");
    QVERIFY(!Form6->isVisible());
}

void ConversionTest::greenPictureNotABitmap()
{
    Fixture f;
    f.writeFile("GreenLedRound.bmp", "not a picture at all");
    const QImage before = image(16)->picture();
    QCOMPARE(convert(f), "Bitmap image is not valid");
    QCOMPARE(image(16)->picture(), before);
    QCOMPARE(ledColour(image(15)), Led::Red); // channels before 14 ran
    QCOMPARE(answer(89), "00");
    QVERIFY(!Form6->isVisible());
}

void ConversionTest::missingGreenPictureNotNeeded()
{
    Fixture f;
    QVERIFY(QFile::remove(f.path("GreenLedRound.bmp")));
    setChannel(14, "MNU");
    setChannel(15, "mak");
    QCOMPARE(convert(f), QString());
    for (int n = 1; n <= 19; ++n)
        QCOMPARE(ledColour(image(n)), Led::Red);
    QCOMPARE(answer(89), "0");
    QVERIFY(Form6->isVisible());
}

void ConversionTest::longValueShowsFromItsStart()
{
    Fixture f;
    f.windows->showMain();
    Form1->ui->Edit2->setText("2147483647");
    QCOMPARE(convert(f), QString());
    QLineEdit *field = Form7->ui->Edit2;
    QCOMPARE(field->text(), "214,748,364.70 Watts");
    QCOMPARE(field->cursorPosition(), 0);
}

QTEST_MAIN(ConversionTest)
#include "tst_conversion.moc"

// The conversion run's steps on a recording target, without any window:
// the order of every write and what each shows. tst_conversion_windows runs
// the same on the real windows.
#include "Conversion.h"
#include "ConversionRecorder.h"
#include "DateTimeText.h"

#include <QtTest>

using namespace telemetry;

using Recorder = quenlar::test::ConversionRecorder;

// Runs runConversion against a recorder that supplies codes and readings and notes each write,
// both in one ordered log and in maps by control number. A test first changes the recorder's input
// where it needs to, then runs the conversion once, then compares the log, the maps and the
// ConversionState left behind. Channels are numbered from 1 in the log but from 0 in the code and
// reading arrays. Two text helpers, for the spacecraft number and for date and time, are checked
// directly.
class ConversionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void startFrameWritesInOrder();
    void runWritesTheListedControls();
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
};

void ConversionTest::initTestCase()
{
    // The dashboard texts are formatted with the default locale; this fixes the decimal point in
    // texts such as "0.00 Volts".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void ConversionTest::startFrameWritesInOrder()
{
    ConversionState state;
    Recorder r;
    runConversion(state, QStringLiteral("Telemetry Filename"), r);
    // Pins the order within a channel: code, LEDs, reading, state text, value, dashboard field.
    // The LEDs come before the reading is fetched, which readingFailureStopsAfterTheLeds depends
    // on.
    const QStringList expectedStart{
        "dash Label43 Manual Data Entry",
        "code 1",
        "Image1 red",
        "Image3 red",
        "reading 1",
        "answers Label4 0",
        "answers Label7 0.00",
        "dash Edit1 0.00 Volts",
        "code 2",
        "Image2 red",
        "reading 2",
        "answers Label10 0",
        "answers Label13 0.00",
        "dash Edit2 0.00 Watts",
        "code 3",
        "Image5 red",
        "reading 3",
        "answers Label16 0",
        "answers Label19 0.00",
        "dash Edit6 0.00 Watts",
    };
    QCOMPARE(r.log.mid(0, expectedStart.size()), expectedStart);
    // Channel 7 has two state texts, so it writes three answer labels. Its Label43 is on the
    // answers side and is not the dashboard's Label43 with the source line.
    const QStringList expectedChannel7{"code 7", "Image8 red", "reading 7", "answers Label38 0.00",
        "answers Label43 MIN", "answers Label40 0.00", "dash Edit7 0.00 Code"};
    QCOMPARE(r.log.mid(r.log.indexOf("code 7"), expectedChannel7.size()), expectedChannel7);
    // Channel 16 writes no dashboard field; it has the robot log text and a second LED instead.
    // The spacecraft number and the mode come after the last channel.
    const QStringList expectedEnd{
        "code 16",
        "Image18 red",
        "reading 16",
        "answers Label101 MIN",
        "answers Label103 Less Than 32 Robot QSOs Logged",
        "Image19 red",
        "answers Label2 0",
        "dash Label11 Spacecraft RS 0 Status",
        "dash Label41 MODE N/A, Comms Not Available.",
    };
    QCOMPARE(r.log.mid(r.log.size() - expectedEnd.size()), expectedEnd);

    // Every LED once, only the two robot attenuator LEDs green.
    QCOMPARE(r.leds.size(), 19);
    // True stands for green. LED numbers are not channel numbers: channel 1 has LEDs 1 and 3,
    // channel 16 has 18 and 19.
    for (auto it = r.leds.cbegin(); it != r.leds.cend(); ++it)
        QCOMPARE(it.value(), it.key() == 16 || it.key() == 17);
    QCOMPARE(r.fields.size(), 15);
    QCOMPARE(r.fields[10], "-10.00 Deg C");
    // A reading of 0 becomes -10.00 where the conversion subtracts 10.
    for (int label : {62, 67, 73, 79})
        QCOMPARE(r.answers[label], "-10.00");
    QCOMPARE(r.answers[54], "0.00");
    // This -10 without decimals is a state text, shown for a state of 0, and not a computed value
    // like the -10.00 above.
    QCOMPARE(r.answers[89], "-10");
    QCOMPARE(r.answers[72], "NO");
    QCOMPARE(r.answers[22], "OFF");
}

void ConversionTest::runWritesTheListedControls()
{
    ConversionState state;
    Recorder r;
    // The caption matters: with a file name the run would not write Label43, and the comparison
    // with dashboardLabels would fail.
    runConversion(state, QStringLiteral("Manual Entry"), r);
    // 35 labels: two for each of the 16 channels, one more on channels 7 and 8 for MIN or MAX, and
    // Label2 for the spacecraft. They stand in ascending order because the recorder's map returns
    // its keys sorted.
    const QList<int> answers{2, 4, 7, 10, 13, 16, 19, 22, 25, 27, 30, 33, 35, 38, 40, 43, 54, 56, 58, 61, 62, 66, 67,
        72, 73, 78, 79, 83, 85, 89, 91, 95, 97, 101, 103};
    QCOMPARE(answerLabels(), answers);
    QCOMPARE(r.answers.keys(), answers);
    QCOMPARE(dashboardLabels(), (QList<int>{11, 41, 43}));
    QCOMPARE(r.labels.keys(), dashboardLabels());
    // The keys are distinct whole numbers, so the right count together with first key 1 and last
    // key LedCount leaves no gap. The fields below are checked the same way.
    QCOMPARE(r.leds.size(), LedCount);
    QCOMPARE(r.leds.firstKey(), 1);
    QCOMPARE(r.leds.lastKey(), LedCount);
    QCOMPARE(r.fields.size(), DashboardFieldCount);
    QCOMPARE(r.fields.firstKey(), 1);
    QCOMPARE(r.fields.lastKey(), DashboardFieldCount);
}

void ConversionTest::sourceLine_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("writesManual");
    QTest::newRow("start") << "Telemetry Filename" << true;
    QTest::newRow("manual") << "Manual Entry" << true;
    QTest::newRow("file") << "rstelem1.txt" << false;
    // The caption is compared with case, so this one is treated like a file name and the source
    // line stays unwritten.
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
    // When the line is written, it comes before anything of channel 1.
    if (writesManual)
        QCOMPARE(r.log.first(), "dash Label43 Manual Data Entry");
}

void ConversionTest::modes_data()
{
    QTest::addColumn<QStringList>("changes"); // "channel:code:reading"
    QTest::addColumn<QString>("mode");
    // NIK on channel 5 turns the 2m uplink on, IMS on channel 4 leaves the 15m uplink off, and 25
    // on channel 3 gives 2.50 Watts.
    QTest::newRow("A") << QStringList{"5:NIK:00", "4:IMS:00", "3:IAS:25"} << "MODE A, 2m Up, 10m Down.";
    // Both uplinks are on here, so the conditions of mode A hold as well, and K must win. In the
    // next row power on channel 2 makes T win over K.
    QTest::newRow("K") << QStringList{"5:NIK:00", "4:IMK:00", "3:IAS:25", "2:IN:00"} << "MODE K, 15m Up, 10m Down.";
    QTest::newRow("T") << QStringList{"4:IMK:00", "2:IN:30", "3:IA:25", "5:NIK:00"} << "MODE T, 15m Up, 2m Down.";
    QTest::newRow("N/A, powers zero") << QStringList{"4:IMK:00", "5:NIK:00"} << "MODE N/A, Comms Not Available.";
    // Power has to be above zero: -5 and -1 become -0.5 and -0.1 Watts and count as none, although
    // both uplinks are on.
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
    // The parts are channel, code and reading; the channel number is lowered by one to index the
    // arrays. The order of the changes has no effect, as they are in place before the run starts.
    for (const QString &change : changes) {
        const QStringList parts = change.split(u':');
        r.codes[parts[0].toInt() - 1] = parts[1];
        r.readings[parts[0].toInt() - 1] = parts[2];
    }
    runConversion(state, QStringLiteral("Manual Entry"), r);
    QCOMPARE(r.labels[41], mode);
    // The mode can be worked out again from the state alone and must match what the run wrote.
    QCOMPARE(modeText(state), mode);
}

void ConversionTest::readingFailureStopsAfterTheLeds()
{
    ConversionState state;
    Recorder r;
    // Index 4 is channel 5. Its code is good and its reading is not, which shows how far a channel
    // gets before the run breaks off.
    r.codes[4] = QStringLiteral("NIK");
    r.readings[4] = QStringLiteral("8.2");
    try {
        runConversion(state, QStringLiteral("Telemetry Filename"), r);
        QFAIL("ran to its end");
    } catch (const ConversionError &error) {
        QCOMPARE(error.message(), "'8.2' is not a valid integer value");
    }
    // Nothing is written after the failed reading, but what came before remains: the green LED,
    // the stored code and the uplink state of 1. No rollback takes place.
    QCOMPARE(r.log.mid(r.log.size() - 3), (QStringList{"code 5", "Image6 green", "reading 5"}));
    QCOMPARE(state.ChannelCode[4], "NIK");
    QCOMPARE(state.Rx2mUplink, 1);
    // Index 5 is channel 6, whose code was never fetched.
    QVERIFY(state.ChannelCode[5].isEmpty());
}

void ConversionTest::channelSixteen_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("green");
    QTest::newRow("80") << "80"
                        << "Less Than 32 Robot QSOs Logged" << false;
    QTest::newRow("81") << "81"
                        << "More Than 32 Robot QSOs Logged" << true;
    // The sign counts: -81 is below the limit even though its size is above it.
    QTest::newRow("-81") << "-81"
                         << "Less Than 32 Robot QSOs Logged" << false;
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
    // LED 19 and the log text must switch together, both at 81.
    QCOMPARE(r.leds[19], green);
    // The state keeps the reading itself as a number, not the text derived from it.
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
    // The namespace is needed because this test method has the same name and would hide the
    // function. The same holds for dateTimeText below.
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
    // At exactly midnight the time is left out and the date stands alone. One second later the
    // full time is back, as the next row shows.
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

// As no real window is involved, an application object without a GUI is enough.
QTEST_GUILESS_MAIN(ConversionTest)
#include "tst_conversion.moc"

// The channel catalogue without any window: status letters, readings,
// values, texts and the display format.
#include "Catalogue.h"
#include "SampleFrame.h"

#include <QtTest>

using namespace telemetry;

// Checks the catalogue's free functions with Qt Test tables, where each _data method fills rows
// and the method of the same name then runs once per row and fetches the columns by name. Status
// codes go through decodeStatus into a ConversionState and come back through stateOf or
// stateTexts; readings go through tryConvertReading, computeValue and formatDisplay. States are
// built afresh per row, so rows do not depend on each other. The default locale is shared by the
// whole process, and the expected texts with a point for decimals and commas for thousands rely on
// initTestCase having set it first.
class CatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void everyCodeSetsItsGroupValue_data();
    void everyCodeSetsItsGroupValue();
    void unknownCodesKeepTheState_data();
    void unknownCodesKeepTheState();
    void stateTextsAtStart_data();
    void stateTextsAtStart();
    void stateTextsOfDecodedStates_data();
    void stateTextsOfDecodedStates();

    void readingsThatConvert_data();
    void readingsThatConvert();
    void readingsThatFail_data();
    void readingsThatFail();

    void values_data();
    void values();
    void robotLog_data();
    void robotLog();
    void displayFormat_data();
    void displayFormat();
    void displayFormatFollowsLocale_data();
    void displayFormatFollowsLocale();
};

namespace {

// Group values: S, D, R, G give the first, U, K, W, O the second.
const double GroupValues[ChannelCount][2] = {{90, 10}, {20, 0}, {10, 0}, {0, 1}, {0, 1}, {0, 1}, {1.2, 0.45},
    {1.2, 0.45}, {0, 1}, {0, 1}, {1, 0}, {1, 0}, {2, 1}, {0, 1}, {0, 1}, {1, 0}};

// A state that differs from both group values, so every match shows.
ConversionState primedState()
{
    // Sets one field per channel, 16 in all. -7 occurs nowhere in GroupValues, while the zero of a
    // fresh state does: channel 4 with S expects 0, so a decode that wrote nothing would pass
    // unnoticed on a default state.
    ConversionState s;
    s.SamplingPeriod = s.Rx2mAttenuator = s.Rx15mAttenuator = s.Rx15mUplink = s.Rx2mUplink = -7;
    s.CommandStationChannel = s.MemoryBoard1Status = s.MemoryBoard2Status = s.MemoryBoard1Info = -7;
    s.MemoryBoard2Info = s.MemorySendBeacon = s.Robot15mAttenuatorFlag = s.Robot2mAttenuatorFlag = -7;
    s.CommandOutputPower = -7;
    s.Beacon1Power = s.Beacon2Power = -7;
    return s;
}

} // namespace

void CatalogueTest::initTestCase()
{
    // formatDisplay without a locale argument uses the default one. Without this line the
    // machine's own settings would decide whether 1234.5 shows as 1,234.50 or 1.234,50.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void CatalogueTest::everyCodeSetsItsGroupValue_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("expected");
    // Builds 16 channels x 2 groups x 4 status letters x 2 spellings = 256 rows. Channel 1 with U,
    // for example, gives the rows IIU and iiu, both expecting GroupValues[0][1], which is 10.
    for (int ch = 1; ch <= ChannelCount; ++ch) {
        const QString letters = quenlar::test::BaseCodes[ch - 1];
        for (int group = 0; group < 2; ++group) {
            for (QChar status : QString::fromLatin1(group == 0 ? "SDRG" : "UKWO")) {
                // A code counts when it is wholly upper or wholly lower case, so just these two
                // spellings are made here. Mixed spellings belong to unknownCodesKeepTheState.
                for (const QString &code : {letters + status, (letters + status).toLower()})
                    QTest::addRow("ch%d %s", ch, qPrintable(code)) << ch << code << GroupValues[ch - 1][group];
            }
        }
    }
}

void CatalogueTest::everyCodeSetsItsGroupValue()
{
    QFETCH(int, channel);
    QFETCH(QString, code);
    QFETCH(double, expected);
    // Ties the catalogue's own letters to the sample table the rows were built from. If the two
    // drifted apart, this would report it before the decode below fails for a less obvious reason.
    QCOMPARE(channelLetters(channel), quenlar::test::BaseCodes[channel - 1]);
    ConversionState state = primedState();
    decodeStatus(state, channel, code);
    QCOMPARE(stateOf(state, channel), expected);
    // The same match on a file's bytes.
    QCOMPARE(groupState(channel, statusGroup(channel, code.toLatin1())), expected);
    // The two-step way, statusGroup on bytes followed by setGroupState, has to land on the same
    // number as decodeStatus on text. It starts from its own primed state so that the first decode
    // cannot supply the answer.
    ConversionState byGroup = primedState();
    setGroupState(byGroup, channel, statusGroup(channel, code.toLatin1()));
    QCOMPARE(stateOf(byGroup, channel), expected);
    // No other channel moves.
    const ConversionState untouched = primedState();
    // A decode that wrote to a neighbouring field would still pass the checks above. Here the
    // other 15 channels must still hold -7.
    for (int other = 1; other <= ChannelCount; ++other)
        if (other != channel)
            QCOMPARE(stateOf(state, other), stateOf(untouched, other));
}

void CatalogueTest::unknownCodesKeepTheState_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("known");
    QTest::addColumn<QString>("unknown");
    QTest::addColumn<double>("kept");
    // The two letters alone are no code; a status letter has to follow. The 90 set by IIS
    // therefore stays.
    QTest::newRow("bare letters") << 1 << "IIS"
                                  << "II" << 90.0;
    QTest::newRow("mixed case") << 1 << "IIS"
                                << "Iis" << 90.0;
    QTest::newRow("trailing blank") << 1 << "IIS"
                                    << "IIS " << 90.0;
    QTest::newRow("leading blank") << 1 << "IIK"
                                   << " IIK" << 10.0;
    QTest::newRow("other letter") << 1 << "IIS"
                                  << "IIX" << 90.0;
    // Had case been ignored, IIs would count as S and turn the 10 into 90.
    QTest::newRow("upper letters, lower status") << 1 << "IIK"
                                                 << "IIs" << 10.0;
    // NMU is a good code for channel 8, where it means 0.45. On channel 7 the letters do not fit,
    // so the 1.2 from NAS stays.
    QTest::newRow("another channel's code") << 7 << "NAS"
                                            << "NMU" << 1.2;
    QTest::newRow("empty") << 16 << "MMS"
                           << "" << 1.0;
    // The empty first code matches nothing either, so the state still holds its initial 0 when MIX
    // arrives.
    QTest::newRow("never known stays zero") << 13 << ""
                                            << "MIX" << 0.0;
}

void CatalogueTest::unknownCodesKeepTheState()
{
    QFETCH(int, channel);
    QFETCH(QString, known);
    QFETCH(QString, unknown);
    QFETCH(double, kept);
    // Starts from a default state, not the primed one, because the last row expects the initial
    // zero.
    ConversionState state;
    decodeStatus(state, channel, known);
    decodeStatus(state, channel, unknown);
    QCOMPARE(stateOf(state, channel), kept);
    // The kept number alone cannot prove a rejection: were "IIS " trimmed and accepted, channel 1
    // would still read 90. Asking for the group shows that the code was not recognised.
    QCOMPARE(statusGroup(channel, unknown.toLatin1()), StatusGroup::Unknown);
}

void CatalogueTest::stateTextsAtStart_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("texts");
    // One list per channel, in channel order. Channels 7 and 8 give two texts, the number and then
    // MIN or MAX. On channels 14 and 15 a state of 0 reads as -10, not as 0.
    const QStringList expected[ChannelCount] = {{"0"}, {"0"}, {"0"}, {"OFF"}, {"OFF"}, {"OFF"}, {"0.00", "MIN"},
        {"0.00", "MIN"}, {"OFF"}, {"OFF"}, {"NO"}, {"NO"}, {"0"}, {"-10"}, {"-10"}, {"MIN"}};
    for (int ch = 1; ch <= ChannelCount; ++ch)
        QTest::addRow("ch%d", ch) << ch << expected[ch - 1];
}

void CatalogueTest::stateTextsAtStart()
{
    QFETCH(int, channel);
    QFETCH(QStringList, texts);
    QCOMPARE(stateTexts(ConversionState(), channel), texts);
}

void CatalogueTest::stateTextsOfDecodedStates_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("IIS") << 1 << "IIS" << QStringList{"90"};
    QTest::newRow("iik") << 1 << "iik" << QStringList{"10"};
    QTest::newRow("INS") << 2 << "INS" << QStringList{"20"};
    QTest::newRow("IAG") << 3 << "IAG" << QStringList{"10"};
    QTest::newRow("IMK") << 4 << "IMK" << QStringList{"ON"};
    QTest::newRow("NAS") << 7 << "NAS" << QStringList{"1.20", "MAX"};
    // MIN accompanies 0.45 here and 0.00 in a fresh state, while 1.20 goes with MAX.
    QTest::newRow("NAU") << 7 << "NAU" << QStringList{"0.45", "MIN"};
    QTest::newRow("nmd") << 8 << "nmd" << QStringList{"1.20", "MAX"};
    QTest::newRow("AAS") << 11 << "AAS" << QStringList{"YES"};
    QTest::newRow("MIS") << 13 << "MIS" << QStringList{"2"};
    QTest::newRow("MIU") << 13 << "MIU" << QStringList{"1"};
    // The text is not the stored number. S stores 0 on channel 14 and shows -10, whereas U stores
    // 1 and shows 0.
    QTest::newRow("MNS") << 14 << "MNS" << QStringList{"-10"};
    QTest::newRow("MNU") << 14 << "MNU" << QStringList{"0"};
    QTest::newRow("MMR") << 16 << "MMR" << QStringList{"MAX"};
    QTest::newRow("mmw") << 16 << "mmw" << QStringList{"MIN"};
}

void CatalogueTest::stateTextsOfDecodedStates()
{
    QFETCH(int, channel);
    QFETCH(QString, code);
    QFETCH(QStringList, texts);
    ConversionState state;
    decodeStatus(state, channel, code);
    QCOMPARE(stateTexts(state, channel), texts);
}

void CatalogueTest::readingsThatConvert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("82") << "82" << 82;
    QTest::newRow("00") << "00" << 0;
    // Blanks are skipped in front only; the same blank behind the digits is among the failing
    // readings.
    QTest::newRow("leading blank") << " 82" << 82;
    QTest::newRow("leading blanks") << "   7" << 7;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("minus") << "-4" << -4;
    QTest::newRow("blank then sign") << "  -4" << -4;
    QTest::newRow("$FF") << "$FF" << 255;
    QTest::newRow("0x1f") << "0x1f" << 31;
    QTest::newRow("0X1F") << "0X1F" << 31;
    QTest::newRow("x10") << "x10" << 16;
    QTest::newRow("X10") << "X10" << 16;
    // The sign comes before the hex prefix. The other order, $-1 or 0x-1, has to fail.
    QTest::newRow("-$10") << "-$10" << -16;
    // Hex digits fill a 32-bit pattern that is then read as signed, so eight F digits give -1 and
    // the minus sign in the next row turns that into 1. Decimal text gets no such wrap: 2147483648
    // fails.
    QTest::newRow("$FFFFFFFF") << "$FFFFFFFF" << -1;
    QTest::newRow("-$FFFFFFFF") << "-$FFFFFFFF" << 1;
    QTest::newRow("$80000000") << "$80000000" << int(0x80000000u);
    QTest::newRow("$7FFFFFFF") << "$7FFFFFFF" << 2147483647;
    QTest::newRow("min") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("max") << "2147483647" << 2147483647;
    // The limit is on the value, not on the number of digits: fifteen characters still convert to
    // 82.
    QTest::newRow("leading zeros") << "000000000000082" << 82;
    QTest::newRow("minus zero") << "-0" << 0;
}

void CatalogueTest::readingsThatConvert()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(tryConvertReading(text), std::optional<qint32>(number));
    // The byte version must agree with the text version. The array from toLatin1 is a temporary
    // that the view does not own, but it lives until the whole comparison has ended.
    QCOMPARE(tryConvertReading(QByteArrayView(text.toLatin1())), std::optional<qint32>(number));
    QCOMPARE(convertReading(text), number);
}

void CatalogueTest::readingsThatFail_data()
{
    QTest::addColumn<QString>("text");
    // Covers empty and sign-only texts, prefixes without digits, values just outside 32 bits,
    // blanks or control characters in the wrong place, and a digit that is not ASCII. The replace
    // calls affect just the row names, so a tab or line break stays readable in the test log.
    for (const char *text : {"", " ", "82 ", "8.2", "8a", "-", "+", "0x", "$", "x", "-$", "99999999999", "2147483648",
             "-2147483649", "$100000000", "0x123456789", "$FG", "+-4", "- 4", "\t82", "8 2", "1e3", "82\n", "0x-1",
             "$-1", "\xd9\xa3"}) // last: Arabic-Indic three
        QTest::addRow("'%s'", qPrintable(QString::fromUtf8(text).replace('\n', "\\n").replace('\t', "\\t")))
            << QString::fromUtf8(text);
}

void CatalogueTest::readingsThatFail()
{
    QFETCH(QString, text);
    QCOMPARE(tryConvertReading(text), std::nullopt);
    QCOMPARE(tryConvertReading(QByteArrayView(text.toLatin1())), std::nullopt);
    try {
        convertReading(text);
        // Reached only if convertReading returned instead of throwing, which would otherwise let
        // the row pass without checking anything.
        QFAIL("converted");
    } catch (const ConversionError &error) {
        // The message quotes the reading exactly as it came in, blanks and control characters
        // included.
        QCOMPARE(error.message(), QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
    }
}

void CatalogueTest::values_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("reading");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("unit");
    // The expected results follow a scale per channel: 82 / 4 = 20.50 here, a tenth on channels 2
    // and 3, a fifth on channels 4, 13 and 15, a third on channels 7 and 8. Channels 9 and 12
    // subtract 10 instead.
    QTest::newRow("82 on ch1") << 1 << 82.0 << "20.50"
                               << " Volts";
    QTest::newRow("-4 on ch1") << 1 << -4.0 << "-1.00"
                               << " Volts";
    QTest::newRow("12345 on ch2") << 2 << 12345.0 << "1,234.50"
                                  << " Watts";
    QTest::newRow("25 on ch3") << 3 << 25.0 << "2.50"
                               << " Watts";
    QTest::newRow("7 on ch4") << 4 << 7.0 << "1.40"
                              << " Volts";
    QTest::newRow("1 on ch7") << 7 << 1.0 << "0.33"
                              << " Code";
    QTest::newRow("2 on ch7") << 7 << 2.0 << "0.67"
                              << " Code";
    QTest::newRow("-1 on ch8") << 8 << -1.0 << "-0.33"
                               << " Code";
    QTest::newRow("00 on ch9") << 9 << 0.0 << "-10.00"
                               << " Deg C";
    QTest::newRow("55 on ch12") << 12 << 55.0 << "45.00"
                                << " Deg C";
    QTest::newRow("60 on ch13") << 13 << 60.0 << "12.00"
                                << " Volts";
    QTest::newRow("99 on ch15") << 15 << 99.0 << "19.80"
                                << " Volts";
    QTest::newRow("max on ch2") << 2 << 2147483647.0 << "214,748,364.70"
                                << " Watts";
    // The smallest 32-bit reading minus 10 no longer fits into 32 bits, so the computation has to
    // be done in double.
    QTest::newRow("min on ch9") << 9 << -2147483648.0 << "-2,147,483,658.00"
                                << " Deg C";
}

void CatalogueTest::values()
{
    QFETCH(int, channel);
    QFETCH(double, reading);
    QFETCH(QString, shown);
    QFETCH(QString, unit);
    ConversionState state;
    const double value = computeValue(channel, reading);
    // The value takes the same way as in a run, stored in the state and read back, and must come
    // back unchanged before its text is compared.
    storeValue(state, channel, value);
    QCOMPARE(valueOf(state, channel), value);
    QCOMPARE(formatDisplay(value), shown);
    // The unit begins with a blank, so it can be appended directly to the number, as in "20.50
    // Volts".
    QCOMPARE(unitSuffix(channel), unit);
}

void CatalogueTest::robotLog_data()
{
    QTest::addColumn<double>("reading");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "Less Than 32 Robot QSOs Logged";
    QTest::newRow("32") << 32.0 << "Less Than 32 Robot QSOs Logged";
    // The text changes between 80 and 81, although it speaks of 32. These two rows hold both sides
    // of that step.
    QTest::newRow("80") << 80.0 << "Less Than 32 Robot QSOs Logged";
    QTest::newRow("81") << 81.0 << "More Than 32 Robot QSOs Logged";
}

void CatalogueTest::robotLog()
{
    QFETCH(double, reading);
    QFETCH(QString, text);
    QCOMPARE(robotLogText(reading), text);
}

void CatalogueTest::displayFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << 0.0 << "0.00";
    // A result that rounds to zero shows no minus sign, whether it started as -0.0 or as -0.001.
    QTest::newRow("minus zero") << -0.0 << "0.00";
    QTest::newRow("tiny negative rounds to zero") << -0.001 << "0.00";
    QTest::newRow("-1") << -1.0 << "-1.00";
    QTest::newRow("-10") << -10.0 << "-10.00";
    QTest::newRow("half cent up") << 0.005 << "0.01";
    // 0.125 is exact in binary and so a true tie. It goes away from zero, to 0.13 and -0.13;
    // rounding ties to even would give 0.12.
    QTest::newRow("exact tie 0.125") << 0.125 << "0.13";
    QTest::newRow("exact tie -0.125") << -0.125 << "-0.13";
    QTest::newRow("exact tie 2.375") << 2.375 << "2.38";
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00. The expected 1.01 comes from rounding the number as it is written in decimal.
    QTest::newRow("1.005 written") << 1.005 << "1.01";
    QTest::newRow("2.675 written") << 2.675 << "2.68";
    QTest::newRow("-2.675 written") << -2.675 << "-2.68";
    // Guards against rounding twice: 1.0049 taken to three places first would be 1.005 and then
    // 1.01.
    QTest::newRow("1.0049 written") << 1.0049 << "1.00";
    QTest::newRow("below a cent") << 0.0049 << "0.00";
    // Rounding lengthens the number to four digits before the point, so the thousands are grouped
    // after rounding.
    QTest::newRow("carry into thousands") << 999.995 << "1,000.00";
    QTest::newRow("999.99") << 999.99 << "999.99";
    QTest::newRow("1000") << 1000.0 << "1,000.00";
    QTest::newRow("million") << 1234567.891 << "1,234,567.89";
    QTest::newRow("negative thousands") << -1234.5 << "-1,234.50";
}

void CatalogueTest::displayFormat()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(formatDisplay(value), shown);
}

void CatalogueTest::displayFormatFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << 1234.5 << "1,234.50";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << 1234.5 << "1.234,50";
    QTest::newRow("German negative") << QLocale(QLocale::German, QLocale::Germany) << -10.0 << "-10,00";
    // The French group separator is asked of QLocale and not typed in, because it is a special
    // space that depends on the locale data.
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << 1234567.5
                            << QString("1") + QLocale(QLocale::French).groupSeparator() + "234"
            + QLocale(QLocale::French).groupSeparator() + "567,50";
    // Qt's C locale leaves out group separators by default, yet the display is expected to group
    // its thousands here too.
    QTest::newRow("C") << QLocale::c() << 1234.5 << "1,234.50";
}

void CatalogueTest::displayFormatFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(formatDisplay(value, locale), shown);
    // The default locale is what the program uses.
    const QLocale previous;
    QLocale::setDefault(locale);
    QCOMPARE(formatDisplay(value), shown);
    // The state texts take no locale argument, so they must follow the default as well. NAS on
    // channel 7 stores 1.2, and the first of its two texts is the number: 1,20 in German.
    QCOMPARE(stateTexts(
                 [] {
                     ConversionState s;
                     decodeStatus(s, 7, "NAS");
                     return s;
                 }(),
                 7)
                 .first(),
        formatDisplay(1.2, locale));
    // Puts back the locale that initTestCase chose, since the default outlives this row.
    QLocale::setDefault(previous);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include follows because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CatalogueTest)
#include "tst_catalogue.moc"

// Frames in another decoder's text: each text with the frames it must give.
#include "DecoderText.h"

#include <QtTest>

using namespace quenlar::cw;

namespace {

// The Data Sample window's frame, channel 1 first.
const QStringList Sample{"iik82", "ink00", "iad07", "imk46", "nid46", "nnd00", "nad00", "nmk00", "aid29", "ank24",
    "aak38", "amk32", "mik45", "mnk46", "mak00", "mmd89"};
// Another frame, for texts of several frames.
const QStringList Other{"iis90", "inu01", "iag12", "imo34", "niw56", "nnr78", "nak99", "nmd10", "ais11", "anu22",
    "aag33", "amo44", "miw55", "mnr66", "mak77", "mmg88"};

// A frame as the test expects it: spacecraft, complete or partial, and the
// sixteen groups with "-----" for one that could not be placed.
QString describe(const TextFrame &f)
{
    QStringList parts{QString::number(f.frame.spacecraft), f.complete() ? "complete" : "partial"};
    for (const FrameGroup &g : f.frame.groups)
        parts << (g.present ? QString::fromStdString(g.text()) : QStringLiteral("-----"));
    return parts.join(u' ');
}

// Builds by hand the string that describe() makes of a found frame, so the two can be compared as
// text. `groups` is taken by value, so blanking an entry leaves Sample and Other as they are.
QString expect(int spacecraft, bool complete, QStringList groups, const QList<int> &unplaced = {})
{
    // Channels are counted from 1: 7 replaces groups[6], which is "nad00" in Sample. A number
    // outside 1 to 16 would index past the list.
    for (int n : unplaced)
        groups[n - 1] = QStringLiteral("-----");
    return QStringList{QString::number(spacecraft), complete ? "complete" : "partial", groups.join(u' ')}.join(u' ');
}

// Puts nothing before the first group or after the last, so rows that add a call must bring their
// own blank.
QByteArray joinedGroups(const QStringList &groups, const char *between = " ")
{
    return groups.join(QLatin1String(between)).toLatin1();
}

} // namespace

// Qt Test runs frames() once for each row of frames_data(), pairing the two by the "_data" suffix.
// The round trip test has no table and runs once.
class DecoderTextTest : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void frameWrittenOutReadsBack();
};

void DecoderTextTest::frames_data()
{
    // The column names and types must match the QFETCH lines in frames(), and each row streams its
    // values in this order.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("frames");
    // Index from 0 into the expected frames, or -1 when none of them is complete.
    QTest::addColumn<int>("lastComplete");

    const QByteArray sample = joinedGroups(Sample);
    const QByteArray other = joinedGroups(Other);
    const QString whole12 = expect(12, true, Sample);

    // As the Data Sample window shows it, each line with its trailing blank.
    QTest::newRow("dataSampleAsShown") << QByteArray("rs12 \n"
                                                     "iik82 ink00 iad07 imk46 \n"
                                                     "nid46 nnd00 nad00 nmk00 \n"
                                                     "aid29 ank24 aak38 amk32 \n"
                                                     "mik45 mnk46 mak00 mmd89 \n"
                                                     "rs12 \n")
                                       << QStringList{whole12} << 0;
    QTest::newRow("oneLine") << "rs12 " + sample + " rs12" << QStringList{whole12} << 0;
    QTest::newRow("upperCase") << ("RS12 " + sample + " RS12").toUpper() << QStringList{whole12} << 0;
    // The copy is needed because replace() changes the array it is called on, and `sample` serves
    // the other rows too.
    QTest::newRow("mixedCaseRs13") << "Rs13 " + QByteArray(sample).replace("iik", "IiK") + " rS13"
                                   << QStringList{expect(13, true, Sample)} << 0;
    QTest::newRow("runTogether") << "rs12" + joinedGroups(Sample, "") + "rs12" << QStringList{whole12} << 0;
    // Breaks fall inside calls and groups as well as between them, as "\n", "\r\n" and an empty
    // line: "iik8\n2" must still read as iik82.
    QTest::newRow("splitAcrossLines") << QByteArray("rs1\n2 iik8\n2 in\r\nk00 iad07 imk4\n6 nid46 nnd00 nad00 nmk00 "
                                                    "aid29\n\nank24 aak38 amk32 mik45 mnk46 mak0\n0 mmd89 r\ns12")
                                      << QStringList{whole12} << 0;
    QTest::newRow("noiseBetweenGroups") << QByteArray(
        "vvv de rs12 ? iik82 e ink00 tt iad07, imk46 5 nid46 nnd00 ***nad00 nmk00 e aid29 ank24 "
        "i aak38 amk32 eish5 mik45 mnk46 mak00 mmd89 rs12 ar sk")
                                        << QStringList{whole12} << 0;
    // Spacecraft 0 means that the calls did not settle which one it is. The frame still counts as
    // complete.
    QTest::newRow("withoutCall") << sample << QStringList{expect(0, true, Sample)} << 0;
    QTest::newRow("garbledCalls") << "r?12 " + sample + " rs1e" << QStringList{expect(0, true, Sample)} << 0;
    QTest::newRow("closingCallOnly") << "e " + sample + " rs13" << QStringList{expect(13, true, Sample)} << 0;
    // Two readable calls that contradict each other give 0, where a single readable one, as in the
    // row above, is enough.
    QTest::newRow("callsDisagree") << "rs12 " + sample + " rs13" << QStringList{expect(0, true, Sample)} << 0;
    QTest::newRow("garbledGroup") << "rs12 " + QByteArray(sample).replace("nad00", "nad?0") + " rs12"
                                  << QStringList{expect(12, true, Sample, {7})} << 0;
    QTest::newRow("garbledStatusLetter") << "rs12 " + QByteArray(sample).replace("iik82", "iie82") + " rs12"
                                         << QStringList{expect(12, true, Sample, {1})} << 0;
    // A group that reads as another channel's does not cut its frame.
    QTest::newRow("groupUnderWrongLetters") << "rs12 " + QByteArray(sample).replace("imk46", "nmk46") + " rs12"
                                            << QStringList{expect(12, true, Sample, {4})} << 0;
    // "mm" are the letters of channel 16, so this group must not be taken for the end of a frame
    // before it has begun.
    QTest::newRow("firstGroupUnderLastLetters") << "rs12 " + QByteArray(sample).replace("iik82", "mmk82") + " rs12"
                                                << QStringList{expect(12, true, Sample, {1})} << 0;
    // "ii" are the letters of channel 1, yet the group must not open a second frame: one frame is
    // expected, with channel 16 blank.
    QTest::newRow("lastGroupUnderFirstLetters") << "rs12 " + QByteArray(sample).replace("mmd89", "iid89") + " rs12"
                                                << QStringList{expect(12, true, Sample, {16})} << 0;
    // Groups go by their letters and not by their position: with channel 10 gone, aak38 still
    // lands in channel 11.
    QTest::newRow("groupsMissing") << "rs12 " + QByteArray(sample).replace("ank24 ", "").replace("nnd00", "") + " rs12"
                                   << QStringList{expect(12, true, Sample, {6, 10})} << 0;
    QTest::newRow("halfMissingIsPartial")
        << "rs12 " + joinedGroups(Sample.mid(0, 7)) + " rs12"
        << QStringList{expect(12, false, Sample, {8, 9, 10, 11, 12, 13, 14, 15, 16})} << -1;

    QTest::newRow("twoFrames") << "rs12 " + sample + " rs12\nrs13 " + other + " rs13"
                               << QStringList{whole12, expect(13, true, Other)} << 1;
    // With neither calls nor blanks, only the channel letters starting over, from mmd89 to iis90,
    // show where the second frame begins.
    QTest::newRow("twoFramesRunTogether") << joinedGroups(Sample, "") + joinedGroups(Other, "")
                                          << QStringList{expect(0, true, Sample), expect(0, true, Other)} << 1;
    // The one call in the middle closes the first frame and opens the second, so both get
    // spacecraft 12.
    QTest::newRow("oneCallBetweenFrames")
        << "rs12 " + sample + " rs12 " + other << QStringList{whole12, expect(12, true, Other)} << 1;
    // The text starts in one frame and ends in another: the stray end of the
    // first is too short to be a frame, the start of the last is partial.
    QTest::newRow("cutAtBothEnds") << "mak00 mmd89 rs12 rs12 " + sample + " rs12 rs12 iik82 ink00 iad07 imk46"
                                   << QStringList{whole12,
                                          expect(12, false, Sample, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})}
                                   << 0;
    // Twelve groups of sixteen make a partial frame here, while the thirteen of the next row make
    // a complete one. The last complete frame therefore stays at index 0.
    QTest::newRow("lastFrameCutShort") << other + " " + joinedGroups(Sample.mid(0, 12))
                                       << QStringList{expect(0, true, Other),
                                              expect(0, false, Sample, {13, 14, 15, 16})}
                                       << 0;
    QTest::newRow("onlyFrameCutIsComplete")
        << joinedGroups(Sample.mid(3)) << QStringList{expect(0, true, Sample, {1, 2, 3})} << 0;

    QTest::newRow("empty") << QByteArray() << QStringList{} << -1;
    // "said 12" and "and 45" look like groups of channels 9 and 10 (aid12, and45) once blanks are
    // ignored, but must not add up to a frame.
    QTest::newRow("prose") << QByteArray("Hello, I said 12 times: no frame here, and 45 men ran.\n") << QStringList{}
                           << -1;
    QTest::newRow("callsOnly") << QByteArray("rs12 rs12 rs13") << QStringList{} << -1;
    // Two groups are too few even for a partial frame; the four at the end of "cutAtBothEnds" are
    // enough.
    QTest::newRow("twoStrayGroups") << QByteArray("e iik82 tt mmd89 e") << QStringList{} << -1;
    // The length is given because the bytes include a zero, at which the constructor would
    // otherwise stop: 8 odd bytes and the 6 of " iik82" make 14.
    QTest::newRow("notLatin") << QByteArray("\xc3\xa9\xe2\x80\x94\xff\x00\x01 iik82", 14) << QStringList{} << -1;
}

void DecoderTextTest::frames()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, frames);
    QFETCH(int, lastComplete);

    // Passing the size keeps text after a zero byte in view, which the "notLatin" row relies on.
    const std::vector<TextFrame> found = framesInText(std::string_view(text.constData(), std::size_t(text.size())));
    QStringList got;
    for (const TextFrame &f : found)
        got << describe(f);
    QCOMPARE(got, frames);
    QCOMPARE(lastCompleteFrame(found), lastComplete);
    for (const TextFrame &f : found) {
        // `end` lies one past the frame, so it may equal the size of the text, and a frame is
        // never an empty range.
        QVERIFY(f.begin < f.end && f.end <= std::size_t(text.size()));
        QCOMPARE(f.frame.partial, !f.complete());
    }
}

// Reads a frame, writes it with text() and reads that again, so the written form must be one that
// framesInText() accepts.
void DecoderTextTest::frameWrittenOutReadsBack()
{
    const std::vector<TextFrame> first = framesInText("rs13 " + joinedGroups(Other).toStdString() + " rs13");
    // A failed QCOMPARE leaves the function, which keeps first[0] below from being reached on an
    // empty result.
    QCOMPARE(first.size(), std::size_t(1));
    const std::string written = first[0].frame.text();
    QCOMPARE(QByteArray::fromStdString(written), "rs13 " + joinedGroups(Other) + " rs13");
    const std::vector<TextFrame> again = framesInText(written);
    QCOMPARE(again.size(), std::size_t(1));
    QCOMPARE(describe(again[0]), describe(first[0]));
    QCOMPARE(first[0].unplaced(), std::vector<int>{});
    // Channels count from 1 here too, and the letters come in upper case although text() writes
    // groups in lower case.
    QCOMPARE(frameChannelLetters(1), std::string_view("II"));
    QCOMPARE(frameChannelLetters(16), std::string_view("MM"));
}

// No application object is created; these tests work on text in memory and need no event loop.
QTEST_APPLESS_MAIN(DecoderTextTest)
#include "tst_decodertext.moc"

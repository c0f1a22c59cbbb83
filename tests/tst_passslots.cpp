// The slots of a pass where no frame was heard: which they are, from the
// frames heard alone, and what a search of them adds.
#include "PassSlots.h"

#include <QtTest>

using namespace quenlar;

namespace {

// A whole frame from `start` to `end`, or a partial one, at 900 Hz and 25 WPM.
cw::Frame frame(double start, double end, bool partial = false)
{
    cw::Frame f;
    f.startTime = start;
    f.endTime = end;
    f.partial = partial;
    f.toneHz = 900;
    f.wpm = 25;
    f.spacecraft = 12;
    for (cw::FrameGroup &g : f.groups)
        g.present = !partial;
    return f;
}

// Frames of 50 s, one each 60 s, at these places of the pass (a fraction
// adds to the start: frames are keyed a little apart from the period).
std::vector<cw::Frame> heardAt(const std::vector<double> &places)
{
    std::vector<cw::Frame> frames;
    for (double p : places)
        frames.push_back(frame(p * 60 + 2, p * 60 + 52));
    return frames;
}

using Starts = std::vector<double>;

} // namespace

Q_DECLARE_METATYPE(std::vector<cw::Frame>)

class PassSlotsTest : public QObject {
    Q_OBJECT
private slots:
    void emptySlotsAreWhereAFrameWasDue_data()
    {
        QTest::addColumn<std::vector<cw::Frame>>("frames");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<Starts>("starts"); // of the empty slots, nearest the frames heard first

        QTest::newRow("none lost") << heardAt({0, 1, 2, 3}) << 240.0 << Starts{};
        QTest::newRow("one lost between") << heardAt({0, 1, 3}) << 0.0 << Starts{122};
        QTest::newRow("two lost between") << heardAt({0, 3, 4}) << 0.0 << Starts{62, 122};
        QTest::newRow("a little off the period")
            << heardAt({0, 1.03, 2.98, 4}) << 0.0 << Starts{(1.03 * 60 + 2 + 2.98 * 60 + 2) / 2};
        QTest::newRow("the shortest gap two periods") << heardAt({0, 2, 6}) << 0.0 << Starts{62, 182, 242, 302};
        // Before and after the frames heard, only a slot that lies whole in the recording.
        QTest::newRow("before and after") << heardAt({2, 3, 4}) << 370.0 << Starts{62, 2, 302};
        QTest::newRow("the recording ends in the slot") << heardAt({0, 1, 2}) << 220.0 << Starts{};
        QTest::newRow("its length not known") << heardAt({2, 3, 4}) << 0.0 << Starts{};
        QTest::newRow("one frame gives no period") << heardAt({3}) << 600.0 << Starts{};
        QTest::newRow("no frame") << heardAt({}) << 600.0 << Starts{};
        QTest::newRow("overlapping frames") << heardAt({0, 0.75, 1.5, 2.25}) << 0.0 << Starts{};
        QTest::newRow("frames at random times") << heardAt({0, 1.4, 3.1, 4.55, 5.95}) << 0.0 << Starts{};
        {
            // A partial frame heard in a slot leaves it empty: a whole frame may be found there.
            std::vector<cw::Frame> frames = heardAt({0, 2});
            frames.push_back(frame(70, 100, true));
            QTest::newRow("a partial frame in it") << frames << 0.0 << Starts{62};
        }
        {
            // Two channels' readings of one frame are one frame.
            std::vector<cw::Frame> frames = heardAt({0, 1, 3});
            frames.push_back(frame(62.4, 112));
            QTest::newRow("a frame heard twice") << frames << 0.0 << Starts{122};
        }
        {
            // A frame read 5 % slower than the pass keys took a stretch of
            // a fade, or the next frame's call, for its keying: its slot is
            // searched again. One 2 % off is as keyed.
            std::vector<cw::Frame> frames = heardAt({0, 1, 2, 3});
            frames[1].wpm = 25 * 0.95;
            frames[2].wpm = 25 * 1.02;
            QTest::newRow("a frame off the pass's speed") << frames << 0.0 << Starts{62};
        }
        {
            // The frame at 122 s ends 9.5 s late, inside the next one's
            // call, which then starts late: a pause of 2.5 s where the pass
            // pauses 10 s. Either may be the one misplaced.
            std::vector<cw::Frame> frames = heardAt({0, 1, 2, 3, 4});
            frames[2].endTime += 9.5;
            frames[3].startTime += 2;
            QTest::newRow("frames into the pause") << frames << 0.0 << Starts{122, 182};
        }
    }
    void emptySlotsAreWhereAFrameWasDue()
    {
        QFETCH(std::vector<cw::Frame>, frames);
        QFETCH(double, seconds);
        QFETCH(Starts, starts);
        const std::vector<cw::Slot> empty = cw::emptySlots(frames, seconds);
        QCOMPARE(empty.size(), starts.size());
        for (std::size_t i = 0; i < empty.size(); ++i) {
            QVERIFY2(std::abs(empty[i].start - starts[i]) < 0.01,
                qPrintable(QStringLiteral("slot %1 at %2 s").arg(i).arg(empty[i].start)));
            QVERIFY(std::abs(empty[i].end - empty[i].start - 50) < 0.01);
        }
    }

    // A frame a slot's stretch gives takes its place; one elsewhere, of
    // another length, or over a frame heard does not. Outside the frames
    // heard, slots are searched outwards only while each gives a frame.
    void aSlotsFrameTakesItsPlace()
    {
        std::vector<cw::Frame> frames = heardAt({1, 2, 4});
        frames.push_back(frame(181, 200, true)); // partial, in the slot at 182 s
        std::vector<cw::SlotSearch> asked;
        const auto decodeSlot = [&asked](const cw::SlotSearch &search) {
            asked.push_back(search);
            const double at = search.slot.start;
            if (at == 182) // the frame, beside a copy that is too short and one far off
                return std::vector<cw::Frame>{frame(at - 20, at + 10), frame(at + 1, at + 51), frame(at, at + 30)};
            if (at == 2) // the frame before is over the one heard after it: none
                return std::vector<cw::Frame>{frame(40, 90)};
            return std::vector<cw::Frame>{frame(at + 0.5, at + 50.5)};
        };
        const std::vector<cw::Frame> found = cw::findSlotFrames(frames, decodeSlot, 420);
        // Between, then before (none there, so no further), then after: 302 and 362.
        QCOMPARE(asked.size(), std::size_t(4));
        QCOMPARE(asked[0].slot.start, 182.0);
        QCOMPARE(asked[1].slot.start, 2.0);
        QCOMPARE(asked[2].slot.start, 302.0);
        QVERIFY(asked[3].slot.start > 340);
        for (const cw::SlotSearch &search : asked) {
            QCOMPARE(search.toneHz, 900.0);
            QCOMPARE(search.wpm, 25.0);
            QVERIFY(search.from < search.slot.start && search.to > search.slot.end);
        }
        // The stretch stops short of the frames heard beside the slot.
        QVERIFY(asked[0].from >= 112 && asked[0].to <= 242);
        QCOMPARE(found.size(), std::size_t(6));
        const double starts[] = {62, 122, 183, 242, 302.5, 362.5};
        for (std::size_t i = 0; i < found.size(); ++i) {
            QCOMPARE(found[i].startTime, starts[i]);
            QVERIFY(!found[i].partial);
        }
    }

    // A frame read doubtfully gives way to the one its slot's search finds
    // and stays where none is found; the stretch searched for the slot
    // beside it stops short of it, as it does of a frame heard.
    void aDoubtfulFrameGivesWay()
    {
        // Frames of 57 s each 60 s; those at 62 and 242 s read 5 % slow.
        std::vector<cw::Frame> frames;
        for (double start : {2, 62, 182, 242, 302})
            frames.push_back(frame(start, start + 57));
        frames[1].wpm = frames[3].wpm = 25 * 0.95;
        std::vector<cw::SlotSearch> asked;
        const auto decodeSlot = [&asked](const cw::SlotSearch &search) {
            asked.push_back(search);
            if (search.slot.start == 242)
                return std::vector<cw::Frame>{frame(242.5, 299.5)};
            return std::vector<cw::Frame>{};
        };
        const std::vector<cw::Frame> found = cw::findSlotFrames(frames, decodeSlot, 0);
        QCOMPARE(asked.size(), std::size_t(3));
        QCOMPARE(asked[0].slot.start, 62.0);
        QCOMPARE(asked[1].slot.start, 122.0);
        QCOMPARE(asked[2].slot.start, 242.0);
        QVERIFY(asked[1].from >= 119.5); // not into the calls of the frame at 62 s
        const double starts[] = {2, 62, 182, 242.5, 302};
        QCOMPARE(found.size(), std::size_t(5));
        for (std::size_t i = 0; i < found.size(); ++i)
            QCOMPARE(found[i].startTime, starts[i]);
        QCOMPARE(found[1].wpm, 25 * 0.95); // none found in its slot: it stays
        QCOMPARE(found[3].wpm, 25.0);
    }

    // Frames that give no slot are returned as they came, unasked.
    void noSlotNoSearch()
    {
        const std::vector<cw::Frame> frames = heardAt({3, 1, 2});
        bool asked = false;
        const std::vector<cw::Frame> found = cw::findSlotFrames(
            frames, [&asked](const cw::SlotSearch &) { return asked = true, std::vector<cw::Frame>{}; }, 0);
        QVERIFY(!asked);
        QCOMPARE(found.size(), frames.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            QCOMPARE(found[i].startTime, frames[i].startTime);
    }
};

QTEST_APPLESS_MAIN(PassSlotsTest)
#include "tst_passslots.moc"

// The frame search's blocks driven without audio: streams of evidence keyed
// from a frame's text, a tick at a time, into the whole search and into its
// graph, lattice, acceptance rule and the provisional frames' ledger alone.
#include "Acceptance.h"
#include "Arbiter.h"
#include "FrameSearch.h"
#include "Lattice.h"
#include "Morse.h"
#include "ProvisionalLedger.h"
#include "SearchGraph.h"

#include <QtTest>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace quenlar;
using namespace quenlar::cw;

namespace {

const std::string FrameText = "rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 "
                              "mnk46 mak00 mmd89 rs12";
constexpr double TickSeconds = 0.05 / TicksPerUnit; // a dot of 50 ms

// Keying as evidence: +a a tick on tone, -a off, TicksPerUnit ticks to the
// dot, with Gaussian noise of `noise` from a seeded generator.
class Keyer {
public:
    explicit Keyer(double amplitude = 4, double noise = 0, unsigned seed = 1)
        : a(amplitude)
        , sigma(noise)
        , random(seed)
    {
    }

    void units(int count, bool on)
    {
        for (int i = 0; i < count * TicksPerUnit; ++i)
            llr.push_back(float((on ? a : -a) + (sigma > 0 ? sigma * gauss(random) : 0)));
    }
    // `text` as the beacon keys it: a word gap between words, and none
    // after the last; the characters at `faint` keyed at amplitude 1.
    void text(const std::string &words, const std::vector<std::size_t> &faint = {})
    {
        const double full = a;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == ' ')
                continue;
            const std::string_view code = morseCode(words[i]);
            const bool weak = std::find(faint.begin(), faint.end(), i) != faint.end();
            for (std::size_t k = 0; k < code.size(); ++k) {
                a = weak ? 1 : full;
                units(code[k] == '-' ? 3 : 1, true);
                a = full;
                if (k + 1 < code.size())
                    units(1, false);
            }
            if (i + 1 < words.size())
                units(words[i + 1] == ' ' ? 7 : 3, false);
            if (i + 1 < words.size() && words[i + 1] == ' ')
                for (int t = 0; t < longerWordGaps; ++t)
                    llr.push_back(float(-a));
        }
    }

    std::vector<float> llr;
    int longerWordGaps = 0; // ticks added to each gap between words

private:
    double a, sigma;
    std::mt19937 random;
    std::normal_distribution<double> gauss;
};

// A search and what it reported.
struct Run {
    std::vector<FoundFrame> found;
    std::vector<long long> shown, withdrawn;
    FrameSearch search{[this](const FoundFrame &f) { found.push_back(f); }};
    double time = 0;

    void provisional()
    {
        search.setProvisional({[next = 0LL]() mutable { return ++next; },
            [this](const FoundFrame &f) { shown.push_back(f.frame.provisionalId); },
            [this](long long id) { withdrawn.push_back(id); }});
    }
    void push(const std::vector<float> &llr)
    {
        for (float v : llr) {
            search.push(v, time, TickSeconds);
            time += TickSeconds;
        }
    }
};

// The words of a frame's groups as found; "-----" for a group not heard.
std::string groupsOf(const Frame &frame)
{
    std::string out;
    for (const FrameGroup &g : frame.groups)
        out += (out.empty() ? "" : " ") + (g.present ? g.text() : std::string("-----"));
    return out;
}

std::string groupsOfText(const std::string &text, int firstHeard, int lastHeard)
{
    std::istringstream words(text);
    std::string word, out;
    words >> word; // the call
    for (int g = 0; g < GroupCount; ++g) {
        words >> word;
        out += (out.empty() ? "" : " ") + (g >= firstHeard && g <= lastHeard ? word : std::string("-----"));
    }
    return out;
}

// The frame's text up to and including group `last` (0-based).
std::string textThroughGroup(int last)
{
    std::istringstream words(FrameText);
    std::string word, out;
    for (int w = 0; w <= last + 1 && words >> word; ++w)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string textFromGroup(int first)
{
    std::istringstream words(FrameText);
    std::string word, out;
    for (int w = 0; words >> word; ++w)
        if (w >= first + 1)
            out += (out.empty() ? "" : " ") + word;
    return out;
}

search::FrameFigures figures(int fit, int count, double margin, double size, int present, bool partial, bool mid)
{
    return {fit, count, margin, size, present, partial, mid};
}

} // namespace

Q_DECLARE_METATYPE(search::FrameFigures)
Q_DECLARE_METATYPE(search::Verdict)

class TestFrameSearch : public QObject {
    Q_OBJECT

private slots:
    void wholeFrame_data()
    {
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("noise");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("clean") << 4.0 << 0.0 << 1u;
        QTest::newRow("noisy") << 3.0 << 2.0 << 5u;
        QTest::newRow("weaker") << 2.5 << 2.0 << 9u;
    }
    void wholeFrame()
    {
        QFETCH(double, amplitude);
        QFETCH(double, noise);
        QFETCH(unsigned, seed);
        Keyer keyer(amplitude, noise, seed);
        keyer.units(20, false);
        keyer.text(FrameText);
        keyer.units(300, false);
        Run run;
        run.push(keyer.llr);
        run.search.finish();
        QCOMPARE(run.found.size(), std::size_t(1));
        const Frame &frame = run.found[0].frame;
        QVERIFY(!frame.partial);
        QCOMPARE(frame.spacecraft, 12);
        QCOMPARE(groupsOf(frame), groupsOfText(FrameText, 0, GroupCount - 1));
        QCOMPARE(frame.startTime, 20 * TicksPerUnit * TickSeconds);
        QVERIFY(qAbs(run.found[0].unitSeconds - 0.05) < 0.002);
        QCOMPARE(run.found[0].fixedCount, 38);
    }

    // The diagnostic sink hears each frame decided, and for one refused
    // the rule that refused it: here a frame whose channel letters are
    // others than the layout's, so that few of its known letters fit.
    void diagnosticNamesTheRule_data()
    {
        QTest::addColumn<bool>("garbled");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the beacon's frame") << false << "frame taken: 1.0 to";
        QTest::newRow("other letters in its layout") << true << "frame refused: 1.0 to";
    }
    void diagnosticNamesTheRule()
    {
        QFETCH(bool, garbled);
        QFETCH(QString, expected);
        std::string text = FrameText;
        if (garbled)
            for (std::size_t i = 5; i < text.size(); ++i)
                if (i % 6 == 5 || i % 6 == 0) // each group's two channel letters
                    text[i] = text[i] == 'e' ? 't' : 'e';
        Keyer keyer;
        keyer.units(20, false);
        keyer.text(text);
        keyer.units(300, false);
        Run run;
        std::vector<std::string> lines;
        run.search.setDiagnostic([&lines](const std::string &line) { lines.push_back(line); });
        run.push(keyer.llr);
        run.search.finish();
        QCOMPARE(run.found.empty(), garbled);
        const bool told = std::any_of(lines.begin(), lines.end(), [&](const std::string &line) {
            const QString l = QString::fromStdString(line);
            return l.startsWith(expected) && (!garbled || l.contains(": too few known letters fit"));
        });
        std::string all;
        for (const std::string &line : lines)
            all += line + "\n";
        QVERIFY2(told, all.c_str());
    }

    void partialFrame()
    {
        // The input ends inside group 11.
        Keyer keyer;
        keyer.units(20, false);
        keyer.text(textThroughGroup(9) + " ai");
        Run run;
        run.push(keyer.llr);
        QVERIFY(run.found.empty());
        run.search.finish();
        QCOMPARE(run.found.size(), std::size_t(1));
        const Frame &frame = run.found[0].frame;
        QVERIFY(frame.partial);
        QCOMPARE(groupsOf(frame), groupsOfText(FrameText, 0, 9));
    }

    void enteredInItsMiddle()
    {
        // The input starts at group 6: its first group is not taken as heard.
        Keyer keyer;
        keyer.units(2, false);
        keyer.text(textFromGroup(5));
        keyer.units(300, false);
        Run run;
        run.search.setMidFrameStart(true);
        run.push(keyer.llr);
        run.search.finish();
        QCOMPARE(run.found.size(), std::size_t(1));
        const Frame &frame = run.found[0].frame;
        QVERIFY(frame.partial);
        QCOMPARE(groupsOf(frame), groupsOfText(FrameText, 6, GroupCount - 1));

        // Without mid-frame starts the same input holds no frame.
        Run strict;
        strict.push(keyer.llr);
        strict.search.finish();
        QVERIFY(strict.found.empty());
    }

    void restartDecidesAndStartsAgain()
    {
        Keyer keyer;
        keyer.units(20, false);
        keyer.text(FrameText);
        keyer.units(30, false);
        Run run;
        run.push(keyer.llr);
        QVERIFY(run.found.empty()); // waiting: a later path might beat it
        run.search.restart();
        QCOMPARE(run.found.size(), std::size_t(1));
        QVERIFY(!run.found[0].frame.partial);
        // The ticks given next may go back in time: the same frame, read again.
        run.time = 0;
        run.push(keyer.llr);
        run.search.finish();
        QCOMPARE(run.found.size(), std::size_t(2));
        QCOMPARE(groupsOf(run.found[1].frame), groupsOf(run.found[0].frame));
        QCOMPARE(run.found[1].frame.startTime, run.found[0].frame.startTime);
    }

    void provisionalShownThenConfirmed()
    {
        Keyer keyer;
        keyer.units(20, false);
        keyer.text(FrameText);
        keyer.units(12, false);
        Run run;
        run.provisional();
        run.push(keyer.llr);
        QCOMPARE(run.shown, std::vector<long long>{1});
        QVERIFY(run.found.empty());
        Keyer quiet;
        quiet.units(300, false);
        run.push(quiet.llr);
        QCOMPARE(run.found.size(), std::size_t(1));
        QCOMPARE(run.found[0].frame.provisionalId, 1LL);
        QVERIFY(run.withdrawn.empty());
    }

    void provisionalShownThenWithdrawn()
    {
        // Eight of the 38 known letters keyed wrong (a for n, n for a, of
        // one length) and faint: a frame by its margins alone, shown while
        // weak frames are taken, and taken back when the keying is decided
        // not to be the beacon's.
        std::string text = FrameText;
        const std::vector<std::size_t> wrong{12, 18, 29, 35, 36, 41, 42, 47};
        for (std::size_t at : wrong)
            text[at] = text[at] == 'n' ? 'a' : 'n';
        Keyer keyer(8);
        keyer.units(20, false);
        keyer.text(text, wrong);
        keyer.units(12, false);
        Run run;
        run.provisional();
        run.push(keyer.llr);
        QCOMPARE(run.shown, std::vector<long long>{1});
        run.search.setWeakFrames(false);
        Keyer quiet;
        quiet.units(300, false);
        run.push(quiet.llr);
        run.search.finish();
        QVERIFY(run.found.empty());
        QCOMPARE(run.withdrawn, std::vector<long long>{1});
    }

    // Where a frame is expected, its speed held at a pass's, its length is
    // its text's at that speed: of one keyed 5 % slower (its gaps between
    // groups longer) only a placement that keeps the speed is taken, its
    // groups read as keyed; elsewhere the frame measures its own speed.
    void lengthAtTheSpeedHeld_data()
    {
        QTest::addColumn<int>("longerGaps"); // ticks added to each gap between groups
        QTest::addColumn<bool>("expected");
        QTest::addColumn<double>("slower"); // the unit found against the keyer's, less 1: at least, at most
        QTest::newRow("as keyed, expected") << 0 << true << 0.0;
        QTest::newRow("a little slow, expected") << 2 << true << 0.0;
        QTest::newRow("5 % slow") << 9 << false << 0.04;
        QTest::newRow("5 % slow, expected") << 9 << true << 0.0;
    }
    void lengthAtTheSpeedHeld()
    {
        QFETCH(int, longerGaps);
        QFETCH(bool, expected);
        QFETCH(double, slower);
        Keyer keyer;
        keyer.longerWordGaps = longerGaps;
        keyer.units(20, false);
        keyer.text(FrameText);
        keyer.units(300, false);
        Run run;
        run.search.setExpectFrame(expected);
        run.push(keyer.llr);
        run.search.finish();
        QCOMPARE(run.found.size(), std::size_t(1));
        QCOMPARE(groupsOf(run.found[0].frame), groupsOfText(FrameText, 0, GroupCount - 1));
        const double stretch = run.found[0].unitSeconds / 0.05 - 1;
        QVERIFY2(expected ? std::abs(stretch) <= 0.03 : stretch >= slower, qPrintable(QString::number(stretch)));
    }

    void acceptance_data()
    {
        using search::Verdict;
        QTest::addColumn<search::FrameFigures>("figures");
        QTest::addColumn<bool>("weakFrames");
        QTest::addColumn<search::Verdict>("verdict");
        // 38 known letters: four fifths is 30.4, three fifths 22.8.
        QTest::newRow("whole, four fifths fit")
            << figures(31, 38, 0, 0, 16, false, false) << false << Verdict::Accepted;
        QTest::newRow("whole, just under") << figures(30, 38, 0, 0, 16, false, false) << false << Verdict::TooFewFit;
        QTest::newRow("exactly four fifths") << figures(4, 5, 0, 0, 16, false, false) << false << Verdict::Accepted;
        QTest::newRow("partial, three fifths") << figures(23, 38, 0, 0, 3, true, false) << false << Verdict::Accepted;
        QTest::newRow("partial, just under") << figures(22, 38, 0, 0, 3, true, false) << false << Verdict::TooFewFit;
        QTest::newRow("partial, two groups") << figures(38, 38, 0, 0, 2, true, false) << false << Verdict::TooFewGroups;
        QTest::newRow("entered mid-frame needs four fifths")
            << figures(23, 38, 1000, 1000, 10, true, true) << true << Verdict::TooFewFit;
        QTest::newRow("no known letters") << figures(0, 0, 0, 0, 16, false, false) << true << Verdict::NoKnownLetters;
        QTest::newRow("margins carry it") << figures(23, 38, 30, 60, 16, false, false) << true << Verdict::Accepted;
        QTest::newRow("margins, weak frames refused")
            << figures(23, 38, 30, 60, 16, false, false) << false << Verdict::TooFewFit;
        QTest::newRow("margins, too few fit")
            << figures(22, 38, 100, 100, 16, false, false) << true << Verdict::MarginFewFit;
        QTest::newRow("margins, unclear")
            << figures(23, 38, 30, 60.1, 16, false, false) << true << Verdict::MarginUnclear;
        QTest::newRow("margins, small") << figures(23, 38, 29.9, 40, 16, false, false) << true << Verdict::MarginSmall;
    }
    // An expected frame, its speed held, must keep it to within 3 %;
    // elsewhere any length goes (the speed may be off).
    void acceptanceAtTheSpeedHeld()
    {
        search::AcceptancePolicy policy;
        search::FrameFigures f = figures(38, 38, 0, 0, 16, false, false);
        for (const auto &[stretch, expected, verdict] : std::vector<std::tuple<double, bool, search::Verdict>>{
                 {1.0, true, search::Verdict::Accepted}, {1.029, true, search::Verdict::Accepted},
                 {0.971, true, search::Verdict::Accepted}, {1.031, true, search::Verdict::OffSpeed},
                 {0.969, true, search::Verdict::OffSpeed}, {1.2, false, search::Verdict::Accepted}}) {
            f.stretch = stretch;
            policy.expected = expected;
            QCOMPARE(search::verdictName(search::accept(policy, f)), search::verdictName(verdict));
        }
    }
    void acceptance()
    {
        QFETCH(search::FrameFigures, figures);
        QFETCH(bool, weakFrames);
        QFETCH(search::Verdict, verdict);
        search::AcceptancePolicy policy;
        policy.weakFrames = weakFrames;
        QCOMPARE(search::verdictName(search::accept(policy, figures)), search::verdictName(verdict));
        // Weighed by count alone, margins never carry a frame.
        policy.weigh = search::AcceptancePolicy::Weigh::Count;
        const bool byCount = figures.fixedCount > 0
            && figures.fixedFit * 5 >= figures.fixedCount * (figures.partial && !figures.enteredMidFrame ? 3 : 4)
            && !(figures.partial && figures.present < 3);
        QCOMPARE(search::accept(policy, figures) == search::Verdict::Accepted, byCount);
    }

    // The arbiter alone, on paths of its own making: a frame's end that
    // scores better than the one waiting either follows it (both are
    // reported), or overlaps it, and then the one whose known letters fit
    // better stays, the coming one where they fit as well.
    void arbiter_data()
    {
        QTest::addColumn<long long>("secondStart");
        QTest::addColumn<int>("firstFit");
        QTest::addColumn<int>("secondFit");
        QTest::addColumn<std::vector<double>>("reported"); // start and boundary decided at of each frame found
        QTest::newRow("follows") << 998LL << 38 << 38 << std::vector<double>{100, 1200, 998, 1740};
        QTest::newRow("overlaps, fits better") << 500LL << 35 << 38 << std::vector<double>{500, 1640};
        QTest::newRow("overlaps, fits worse") << 500LL << 38 << 35 << std::vector<double>{100, 1540};
        QTest::newRow("overlaps, fits as well") << 500LL << 38 << 38 << std::vector<double>{500, 1640};
    }
    void arbiter()
    {
        QFETCH(long long, secondStart);
        QFETCH(int, firstFit);
        QFETCH(int, secondFit);
        QFETCH(std::vector<double>, reported);
        const search::Graph &g = search::graph();
        int opening = 0;
        while (g.states[std::size_t(opening)].entryUnit != 0)
            ++opening;
        // Frame ends by boundary: where the frame starts, how many of its 38
        // known letters fit, and its score.
        struct End {
            long long start;
            int fit;
            double score;
        };
        const long long secondEnd = secondStart >= 998 ? 1200 : 1100;
        const std::map<long long, End> ends{{1000, {100, firstFit, 100}}, {secondEnd, {secondStart, secondFit, 120}}};
        search::Arbiter::Sources sources{[&](long long b, int, std::vector<search::Segment> &path) {
                                             const auto end = ends.find(b);
                                             if (end == ends.end())
                                                 return false;
                                             path.assign(1, {opening, int(end->second.start), int(b)});
                                             return true;
                                         },
            [&](const std::vector<search::Segment> &path, bool, int, search::ReadFor) {
                const End &end = ends.at(path.front().end);
                search::Reading r;
                r.figures = {end.fit, 38, 0, 0, GroupCount, false, false};
                r.found.fixedFit = end.fit;
                r.found.fixedCount = 38;
                r.found.frame.startTime = double(end.start);
                return r;
            },
            [](long long) { return true; }};
        std::vector<double> found;
        long long b = 0;
        search::Arbiter arbiter(g, sources, [&found, &b](const FoundFrame &f) {
            found.push_back(f.frame.startTime);
            found.push_back(double(b));
        });
        // A frame is decided DecisionDelay (540 ticks) after its end, or
        // as soon as a frame follows it.
        for (b = 1; b <= 4000; ++b) {
            const auto end = ends.find(b);
            arbiter.atBoundary(b, end == ends.end() ? 0.0 : end->second.score);
        }
        arbiter.settle();
        QCOMPARE(found, reported);
    }

    void graph()
    {
        const search::Graph &g = search::graph();
        QCOMPARE(int(g.positions.size()), 2 * 4 + GroupCount * GroupLength);
        QCOMPARE(g.classBegin[search::ClassCount], g.states.size());
        QCOMPARE(g.classBegin[search::EndGap + 1] - g.classBegin[search::EndGap], std::size_t(1));
        QCOMPARE(g.states[std::size_t(g.finalState)].cls, search::EndGap);
        for (std::size_t i = 0; i < g.states.size(); ++i)
            for (int c = 0; c < search::ClassCount; ++c)
                if (i >= g.classBegin[std::size_t(c)] && i < g.classBegin[std::size_t(c) + 1])
                    QCOMPARE(int(g.states[i].cls), c);
        // Every character position is reached from the frame's start: walk
        // forward from the states a frame may start at.
        std::vector<std::vector<int>> next(g.states.size());
        for (std::size_t i = 0; i < g.states.size(); ++i) {
            if (g.states[i].pred >= 0)
                next[std::size_t(g.states[i].pred)].push_back(int(i));
            for (int p : g.states[i].preds)
                next[std::size_t(p)].push_back(int(i));
        }
        std::vector<bool> reached(g.states.size(), false);
        std::vector<int> todo;
        for (std::size_t i = 0; i < g.states.size(); ++i)
            if (g.states[i].entryUnit == 0)
                todo.push_back(int(i));
        QVERIFY(!todo.empty());
        while (!todo.empty()) {
            const int s = todo.back();
            todo.pop_back();
            if (reached[std::size_t(s)])
                continue;
            reached[std::size_t(s)] = true;
            for (int n : next[std::size_t(s)])
                todo.push_back(n);
        }
        for (const search::Position &p : g.positions)
            QVERIFY2(
                reached[std::size_t(p.gapState)], qPrintable(QString("unit %1 position %2").arg(p.unit).arg(p.index)));
        QVERIFY(reached[std::size_t(g.finalState)]);
    }

    void latticeTrace()
    {
        // "r" after silence, then the gap after it: the path into that gap
        // is the letter's elements at their keyed lengths.
        Keyer keyer;
        keyer.units(10, false);
        keyer.text("r");
        keyer.units(3, false);
        search::Lattice lattice;
        double time = 0;
        for (float v : keyer.llr) {
            lattice.push(v, time, TickSeconds);
            time += TickSeconds;
        }
        QCOMPARE(lattice.boundary(), (long long)(keyer.llr.size()));
        QCOMPARE(lattice.sumAt(lattice.boundary()), 4.0 * TicksPerUnit * (5 - 10 - 2 - 3));
        std::vector<search::Segment> path;
        const search::Graph &g = lattice.layout();
        QVERIFY(lattice.trace(lattice.boundary(), g.positions[0].gapState, path));
        const std::vector<search::Class> classes{
            search::Dot, search::IntraGap, search::Dash, search::IntraGap, search::Dot, search::CharGap};
        const std::vector<int> lengths{1, 1, 3, 1, 1, 3};
        QCOMPARE(path.size(), classes.size());
        int at = 10 * TicksPerUnit;
        for (std::size_t k = 0; k < path.size(); ++k) {
            QCOMPARE(g.states[std::size_t(path[k].state)].cls, classes[k]);
            QCOMPARE(path[k].begin, at);
            at += lengths[k] * TicksPerUnit;
            QCOMPARE(path[k].end, at);
        }
        QCOMPARE(g.states[std::size_t(path[4].state)].leaf, 'r');
        QCOMPARE(lattice.timeAt(path[0].begin), 10 * TicksPerUnit * TickSeconds);
        // A boundary beyond the input is not in the ring.
        QVERIFY(!lattice.trace(lattice.boundary() + search::Ring, g.finalState, path));
    }

    void ledger()
    {
        ProvisionalLedger ledger;
        int a = 0, b = 0; // two readers
        QCOMPARE(ledger.numberFor(1, &a, &a, 10, 20), 1LL);
        ledger.record(1, &a, 10, 20);
        QCOMPARE(ledger.shownAs(12, 21), 1LL);
        QCOMPARE(ledger.shownAs(19, 40), 0LL); // overlaps by less than half
        QCOMPARE(ledger.readerOf(1), static_cast<ProvisionalLedger::Reader>(&a));
        // The other reader's frame there is not shown: a's reading stands.
        QCOMPARE(ledger.numberFor(7, &b, &a, 11, 21), 0LL);
        // a's own number for it, read again, becomes the first number.
        QCOMPARE(ledger.numberFor(2, &a, &a, 11, 21), 1LL);
        QCOMPARE(ledger.numberFor(2, &a, &a, 50, 60), 1LL); // kept while it stands
        // Taken back under the number standing for it: the first is told.
        QCOMPARE(ledger.withdraw(2), 1LL);
        QVERIFY(ledger.empty());
        QCOMPARE(ledger.withdraw(1), 0LL); // never shown any more
        // A reader's frames that ended before a time.
        ledger.record(3, &a, 0, 5);
        ledger.record(4, &b, 0, 5);
        ledger.record(5, &a, 30, 40);
        QCOMPARE(ledger.endedBefore(&a, 10), std::vector<long long>{3});
        ledger.forget(3);
        QCOMPARE(ledger.first(), 4LL);
    }
};

QTEST_GUILESS_MAIN(TestFrameSearch)
#include "tst_framesearch.moc"

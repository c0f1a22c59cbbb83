// Passes whose frames do not drift together, read as one: recordings of
// random frames (independent readings and status letters, as test
// recordings and a spacecraft in trouble give them), and drifting passes
// where a few channels jump by large values at one frame. Each recording is
// decoded alone and found and read as `quenlar-decode --combine` does; the
// pass should make no frame worse than its frame alone. Part of
// bench_decoder.cpp (`--only random-pass`), included after its runs and
// scoring, whose helpers it uses.
#pragma once

#include "CwSynth.h"
#include "Decoder.h"
#include "DecoderScore.h"
#include "Pass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace quenlar::passbench {

namespace synth = quenlar::cwsynth;
using quenlar::cwscore::Decoded;
using quenlar::cwscore::Keyed;
using quenlar::cwscore::Score;

struct RandomPassRow {
    double snr = 0;
    bool jumps = false; // a drifting pass whose channels jump; else random frames
    Score alone, pass;
    std::size_t worse = 0;           // frames read right alone and wrong with the pass
    std::size_t charactersWorse = 0; // characters right alone and wrong with the pass
};

inline std::vector<RandomPassRow> randomPassRows(const std::vector<double> &snrs)
{
    std::vector<RandomPassRow> rows;
    for (bool jumps : {false, true})
        for (double snr : snrs)
            rows.push_back({snr, jumps, {}, {}, 0, 0});
    return rows;
}

// The frames a decoder reports for `recording`, read as a file is; the speed
// held where `wpm` > 0.
inline std::vector<cw::Frame> heardIn(const synth::Recording &recording, double wpm = 0)
{
    Run run(recording.sampleRate, recording.channels);
    if (wpm > 0)
        run.decoder().setSpeed(wpm);
    run.feed(recording.samples);
    run.finish();
    return run.heard;
}

// A drifting pass where two channels step by 30 to 60 counts at one frame and
// stay there, and a third jumps so for that frame alone.
inline std::vector<std::string> jumpingPass(std::mt19937_64 &random, int count)
{
    std::vector<std::string> texts = synth::randomPass(random, count, random() % 2 ? 13 : 12);
    const int at = 2 + int(random() % std::uint64_t(count - 4));
    for (int j = 0; j < 3; ++j) {
        // Past "rs12 ", each group is six characters, its tens digit the fourth.
        const std::size_t tens = 5 + std::size_t(random() % cw::GroupCount) * 6 + 3;
        const int by = int(30 + random() % 31) * (random() % 2 ? 1 : -1);
        const int last = j == 2 ? at + 1 : count;
        for (int f = at; f < last; ++f) {
            std::string &text = texts[std::size_t(f)];
            const int value = (text[tens] - '0') * 10 + text[tens + 1] - '0';
            const int moved = std::clamp(value + by >= 0 && value + by <= 99 ? value + by : value - by, 0, 99);
            text[tens] = char('0' + moved / 10);
            text[tens + 1] = char('0' + moved % 10);
        }
    }
    return texts;
}

// Characters of keyed frames read right by `before` and wrong by `after`.
inline std::size_t charactersWorse(
    const Keyed &keyed, const std::vector<Decoded> &before, const std::vector<Decoded> &after)
{
    const auto textFor = [&keyed](const std::vector<Decoded> &frames) {
        for (const Decoded &d : frames)
            if (!d.partial && d.start < keyed.end && d.end > keyed.start)
                return d.text;
        return std::string();
    };
    const std::string a = textFor(before), b = textFor(after);
    std::size_t worse = 0;
    for (std::size_t i = 0; i < keyed.text.size(); ++i)
        worse += i < a.size() && a[i] == keyed.text[i] && (i >= b.size() || b[i] != keyed.text[i]);
    return worse;
}

// `recordings` recordings of ten frames each, seeded from `seed`.
inline void runRandomPass(RandomPassRow &row, int recordings, std::uint64_t seed)
{
    constexpr int Frames = 10;
    std::mt19937_64 random(seed ^ (row.jumps ? 0x7a3b : 0x4d21) ^ std::uint64_t(row.snr * 1000 + 100000));
    for (int r = 0; r < recordings; ++r) {
        synth::Spec spec;
        spec.seed = random();
        spec.toneHz = std::uniform_real_distribution<double>(300, 2500)(random);
        spec.snrDb = row.snr;
        std::vector<std::string> texts;
        if (row.jumps) {
            spec.wpm = 25;
            spec.pauseSeconds = 12;
            texts = jumpingPass(random, Frames);
        } else {
            // As make_cw_test_recording makes them.
            spec.wpm = std::uniform_real_distribution<double>(15, 35)(random);
            for (int f = 0; f < Frames; ++f)
                texts.push_back(synth::randomFrame(random, random() % 2 ? 13 : 12));
        }
        const synth::Recording recording = synth::synthesize(spec, texts);
        std::vector<Keyed> keyed;
        for (const synth::Placement &placed : recording.placements)
            keyed.push_back({placed.text, placed.start, placed.end, spec.wpm});
        const std::vector<cw::Frame> heard = heardIn(recording);
        const std::vector<Decoded> before = decodedAll(heard);
        const std::vector<cw::Frame> found = cw::findSlotFrames(
            cw::findPassFrames(
                heard, [&recording](double wpm) { return heardIn(recording, wpm); }, recording.seconds()),
            [&recording](const cw::SlotSearch &search) { return slotFramesIn(recording, search); },
            recording.seconds());
        const std::vector<Decoded> after = decodedAll(cw::readPass(found));
        row.alone += cwscore::score(keyed, before);
        row.pass += cwscore::score(keyed, after);
        for (const Keyed &k : keyed) {
            row.worse += cwscore::score({k}, before).wholeCorrect > cwscore::score({k}, after).wholeCorrect;
            row.charactersWorse += charactersWorse(k, before, after);
        }
    }
}

inline void printRandomPass(const std::vector<RandomPassRow> &rows)
{
    std::printf("Passes whose frames do not drift together, each recording of ten frames alone and found and "
                "read as one pass as `--combine` does: character error rate and whole frames read exactly; "
                "frames read right alone and wrong with the pass, and characters so:\n\n"
                "| Frames | SNR | Alone | With the pass | Frames made worse | Characters made worse |\n"
                "|---|---|---:|---:|---:|---:|\n");
    for (const RandomPassRow &row : rows)
        std::printf("| %s | %s | %.4f, %zu/%zu | %.4f, %zu/%zu | %zu | %zu |\n",
            row.jumps ? "drifting, three channels jumping" : "random", snrLabel(row.snr).c_str(),
            row.alone.characterErrorRate(), row.alone.wholeCorrect, row.alone.keyedFrames,
            row.pass.characterErrorRate(), row.pass.wholeCorrect, row.pass.keyedFrames, row.worse, row.charactersWorse);
    std::printf("\n");
}

} // namespace quenlar::passbench

#pragma once
// A generated CW recording of given frames, written as a WAV file: what the
// decoder's window and frames layer are tested on.

#include "CwSynth.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quenlar::test {

// These frames, keyed cleanly (10 dB) at `wpm` on an 800 Hz tone.
inline QString writeRecording(const QString &path, const std::vector<std::string> &texts, double wpm = 25)
{
    cwsynth::Spec spec;
    spec.wpm = wpm;
    spec.toneHz = 800;
    spec.snrDb = 10;
    spec.seed = 7;
    if (!cwsynth::writeWav(path.toStdString(), cwsynth::synthesize(spec, texts), spec))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// `count` frames of random readings and letters, RS 12 and RS 13 in turn.
inline std::vector<std::string> randomFrames(int count, int seed)
{
    std::mt19937_64 random(seed);
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(cwsynth::randomFrame(random, i % 2 ? 13 : 12));
    return frames;
}

// A pass of five frames at -15 dB, each reading drifting: noise breaks its
// marks into what looks like fast keying, so the speed the keying gives fits
// no frame, and alone next to nothing is read.
struct WeakPass {
    std::vector<std::string> keyed;
    cwsynth::Spec spec;
};
inline WeakPass weakPass()
{
    std::mt19937_64 random(34);
    WeakPass pass{cwsynth::randomPass(random, 5), {}};
    pass.spec.toneHz = 1200;
    pass.spec.snrDb = -15;
    pass.spec.pauseSeconds = 12;
    pass.spec.seed = 16;
    return pass;
}

// Two recordings of different passes, with no clock time in their names:
// a faded pass of RS 12 and one of RS 13, three frames each at -8 dB. Read
// as one pass chained one after the other, their frames would read otherwise
// than each pass alone.
inline std::pair<QString, QString> twoUntimedPasses(const QString &folder)
{
    std::mt19937_64 random(4);
    cwsynth::Spec first;
    first.toneHz = 900;
    first.snrDb = -8;
    first.fadeDb = 10;
    first.seed = 4;
    cwsynth::Spec second = first;
    second.toneHz = 700;
    second.seed = 104;
    const std::vector<std::string> rs12 = cwsynth::randomPass(random, 3, 12);
    const std::vector<std::string> rs13 = cwsynth::randomPass(random, 3, 13);
    const QString a = folder + QStringLiteral("/a.wav");
    const QString b = folder + QStringLiteral("/b.wav");
    if (!cwsynth::writeWav(a.toStdString(), cwsynth::synthesize(first, rs12), first)
        || !cwsynth::writeWav(b.toStdString(), cwsynth::synthesize(second, rs13), second))
        qFatal("cannot write the recordings in %s", qPrintable(folder));
    return {a, b};
}

// Mono recordings side by side as the channels of one, as long as the
// shortest: a channel's samples are the mono recording's, bit for bit.
inline cwsynth::Recording interleaved(const std::vector<cwsynth::Recording> &channels)
{
    cwsynth::Recording out = channels.front();
    std::size_t frames = out.samples.size();
    for (const cwsynth::Recording &c : channels)
        frames = std::min(frames, c.samples.size());
    out.channels = int(channels.size());
    out.samples.assign(frames * channels.size(), 0.0f);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels.size(); ++c)
            out.samples[i * channels.size() + c] = channels[c].samples[i];
    return out;
}

} // namespace quenlar::test

// Makes "RS12_230302cw.Wav": the Data Sample frame keyed as Morse code the
// way it sounds off the air. 25 words per minute with standard timing, a
// 700 Hz tone with raised-cosine keying edges (no clicks), light band noise
// and slow fading. The pseudo-random parts use a fixed seed, so every build
// writes the same file.
//
// Usage: make_cw_recording OUTPUT.wav

#include "CwSynth.h"
#include "Morse.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Wpm = 25.0;
constexpr double DotSeconds = quenlar::cw::unitFromWpm(Wpm); // 48 ms
constexpr double ToneHz = 700.0;
constexpr double RampSeconds = 0.005; // keying edge
constexpr double LeadSeconds = 0.6;   // band noise before and after
constexpr double ToneLevel = 0.5;     // of full scale, before fading
constexpr double NoiseLevel = 0.05;
constexpr double Pi = 3.14159265358979323846;

// The six lines of the Data Sample window; a line break keys as a word gap.
const char *const Frame[] = {
    "rs12",
    "iik82 ink00 iad07 imk46",
    "nid46 nnd00 nad00 nmk00",
    "aid29 ank24 aak38 amk32",
    "mik45 mnk46 mak00 mmd89",
    "rs12",
};

// The six lines as one text; a line break keys as a word gap.
std::string frameText()
{
    std::string text;
    for (const char *line : Frame) {
        if (!text.empty())
            text += ' ';
        text += line;
    }
    return text;
}

// Small deterministic generator (xorshift), uniform in [-1, 1).
class Noise {
public:
    double next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return double(m_state >> 11) / double(1ULL << 52) - 1.0;
    }

private:
    std::uint64_t m_state = 0x2302'2002'1291'0205ULL;
};

// A two-pole resonator that turns white noise into receiver band noise
// centred near the tone, as heard through an SSB filter.
class BandFilter {
public:
    BandFilter(double centreHz, double bandwidthHz)
    {
        const double r = std::exp(-Pi * bandwidthHz / SampleRate);
        m_a1 = 2 * r * std::cos(2 * Pi * centreHz / SampleRate);
        m_a2 = -r * r;
        m_gain = (1 - r * r) / 2;
    }
    double operator()(double x)
    {
        const double y = m_gain * x + m_a1 * m_y1 + m_a2 * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    double m_a1, m_a2, m_gain, m_y1 = 0, m_y2 = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
        return 2;
    }

    // The keying envelope, sample by sample, with raised-cosine edges that
    // lie inside each element so its length stays the nominal one.
    const int dot = int(std::lround(DotSeconds * SampleRate));
    const int ramp = int(std::lround(RampSeconds * SampleRate));
    const int lead = int(std::lround(LeadSeconds * SampleRate));
    std::vector<double> envelope(lead, 0.0);
    for (const auto &[on, units] : quenlar::cwsynth::keying(frameText())) {
        const int length = int(units) * dot;
        for (int i = 0; i < length; ++i) {
            double level = 0;
            if (on) {
                const int edge = std::min(i, length - 1 - i);
                level = edge >= ramp ? 1.0 : 0.5 - 0.5 * std::cos(Pi * edge / ramp);
            }
            envelope.push_back(level);
        }
    }
    envelope.insert(envelope.end(), lead, 0.0);

    Noise noise;
    BandFilter band(ToneHz, 900.0);
    // Slow fading: two slow swings of unrelated periods, never deeper than
    // about half, as a signal from a tumbling low-orbit satellite drifts.
    const double fadePhaseA = 2 * Pi * (noise.next() + 1) / 2;
    const double fadePhaseB = 2 * Pi * (noise.next() + 1) / 2;
    // Let the filter settle before the first sample is kept.
    for (int i = 0; i < SampleRate / 10; ++i)
        band(noise.next());

    std::vector<short> samples;
    samples.reserve(envelope.size());
    double noiseScale = 0;
    {
        // Measure the filter's output level once to scale the noise.
        BandFilter probe(ToneHz, 900.0);
        Noise probeNoise;
        double sum = 0;
        const int n = SampleRate;
        for (int i = 0; i < n; ++i) {
            const double y = probe(probeNoise.next());
            sum += y * y;
        }
        noiseScale = NoiseLevel / std::sqrt(sum / n);
    }
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        const double t = double(i) / SampleRate;
        const double fade =
            0.78 + 0.14 * std::sin(2 * Pi * t / 7.3 + fadePhaseA) + 0.08 * std::sin(2 * Pi * t / 2.9 + fadePhaseB);
        const double tone = ToneLevel * fade * envelope[i] * std::sin(2 * Pi * ToneHz * t);
        const double hiss = noiseScale * band(noise.next());
        const double value = std::clamp(tone + hiss, -1.0, 1.0);
        samples.push_back(short(std::lround(value * 32767)));
    }

    SF_INFO info{};
    info.samplerate = SampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(argv[1], SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written = sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    if (written != sf_count_t(samples.size())) {
        std::fprintf(stderr, "%s: could not write every sample\n", argv[1]);
        return 1;
    }
    return 0;
}

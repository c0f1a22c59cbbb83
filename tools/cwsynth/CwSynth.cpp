/*
 * Builds a recording from texts in stages. Morse spans of tone and gap are stretched into an
 * envelope with one level a sample; an oscillator runs under it and is faded, then joined by the
 * interferer, the other stations, the noise and the tape's dropouts. The Recording keeps the
 * fading it was made with, so that gainAt can tell the wanted signal's true gain afterwards. In
 * synthesize one generator serves the jitter, the interferer's text, the swing's phase and the
 * noise, in this order: a draw added or moved changes everything drawn after it.
 */
#include "CwSynth.h"
#include "Shaping.h"

#include "Morse.h"

#include "FrameLayout.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace quenlar::cwsynth {

namespace {

// Above this the noise would clip at full scale often enough to bend the
// SNR (at -15 dB and 48 kHz it would be ten times full scale).
constexpr double MaxNoiseRms = 0.1;

// The levels actually used: the tone's peak and the noise's RMS.
struct Levels {
    double amplitude;
    double sigma;
};

// With a peak of 0.3, 10 dB and 8000 Hz, the tone power is 0.045, the noise in 3 kHz 0.0045 and
// sigma about 0.077, used as it is. At 0 dB sigma would be 0.245, so both are scaled by 0.41, to a
// peak of 0.12 and an RMS of 0.1. Without noise the amplitude stays as asked for.
Levels levels(const Spec &spec)
{
    // Tone power A²/2 over noise power in 3 kHz; white noise of variance s²
    // spreads over rate/2 Hz.
    const double tonePower = spec.amplitude * spec.amplitude / 2;
    const double noiseIn3k = tonePower / std::pow(10.0, spec.snrDb / 10);
    const double sigma = std::sqrt(noiseIn3k * (spec.sampleRate / 2.0) / 3000.0);
    if (!spec.noise || sigma <= MaxNoiseRms)
        return {spec.amplitude, sigma};
    // Both lowered together keep the SNR.
    const double scale = MaxNoiseRms / sigma;
    return {spec.amplitude * scale, MaxNoiseRms};
}

} // namespace

// "a e" gives on 1, off 1, on 3, off 7, on 1: the blank widens the letter gap of 3 to 7. A text
// without a known character gives no spans.
std::vector<std::pair<bool, double>> keying(const std::string &text)
{
    std::vector<std::pair<bool, double>> spans;
    // Gaps are added only through here, which keeps the spans alternating: none opens the list,
    // and one that follows another gap merges with it, the longer winning.
    const auto gap = [&spans](double units) {
        if (spans.empty())
            return;
        if (!spans.back().first) {
            spans.back().second = std::max(spans.back().second, units);
            return;
        }
        spans.emplace_back(false, units);
    };
    for (char c : text) {
        if (c == ' ' || c == '\n') {
            gap(7);
            continue;
        }
        // tolower is undefined for negative values, hence the cast. An unknown character adds
        // neither tone nor gap.
        const char *code = morseOf(char(std::tolower(static_cast<unsigned char>(c))));
        if (!*code)
            continue;
        for (const char *e = code; *e; ++e) {
            if (e != code)
                gap(1);
            spans.emplace_back(true, *e == '.' ? 1 : 3);
        }
        gap(3);
    }
    if (!spans.empty() && !spans.back().first)
        spans.pop_back();
    return spans;
}

// The samples are interleaved, so they are divided by the channel count first. A Recording never
// filled has rate 0 and gives 0 seconds.
double Recording::seconds() const
{
    return sampleRate > 0 ? double(samples.size() / std::max(1, channels)) / sampleRate : 0;
}

// A channel replaces the swing rather than adding to it, just as in wantedSample; its phase is
// dropped here and the magnitude kept.
double Recording::gainAt(double seconds) const
{
    const double faded = channel.empty() ? swingAt(seconds) : std::abs(channel.at(seconds));
    return dropouts.empty() ? faded : faded * dropoutGain(dropouts, seconds);
}

double Recording::swingAt(double seconds) const
{
    if (fadeDb <= 0)
        return 1;
    // The depth follows a raised cosine in dB, from 0 to fadeDb and back within fadeSeconds. With
    // fadeDb 10 the gain falls to about 0.32 at the deepest point.
    const double depth = fadeDb * (0.5 - 0.5 * std::cos(2 * Pi * seconds / fadeSeconds + fadePhase));
    return std::pow(10.0, -depth / 20);
}

// Upper case is not known here; keying lowers it first. The strings are static, so the pointer
// stays valid, and "" instead of null lets callers test the first character at once.
const char *morseOf(char c)
{
    static const char *const letters[26] = {".-", "-...", "-.-.", "-..", ".", "..-.", "--.", "....", "..", ".---",
        "-.-", ".-..", "--", "-.", "---", ".--.", "--.-", ".-.", "...", "-", "..-", "...-", ".--", "-..-", "-.--",
        "--.."};
    static const char *const digits[10] = {
        "-----", ".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----."};
    if (c >= 'a' && c <= 'z')
        return letters[c - 'a'];
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    if (c == '/')
        return "-..-.";
    if (c == '?')
        return "..--..";
    return "";
}

std::string randomFrame(std::mt19937_64 &random, int spacecraft)
{
    const std::string call(cw::callOf(spacecraft));
    std::string frame = call;
    for (const std::string_view channel : cw::ChannelLetters) {
        frame += ' ';
        frame += channel;
        frame += cw::StatusLetters[random() % cw::StatusLetters.size()];
        frame += cw::Digits[random() % cw::Digits.size()];
        frame += cw::Digits[random() % cw::Digits.size()];
    }
    frame += ' ' + call;
    return frame;
}

std::vector<std::string> randomPass(std::mt19937_64 &random, int count, int spacecraft)
{
    std::array<char, cw::GroupCount> status{};
    std::array<int, cw::GroupCount> reading{};
    for (int g = 0; g < cw::GroupCount; ++g) {
        status[std::size_t(g)] = cw::StatusLetters[random() % cw::StatusLetters.size()];
        reading[std::size_t(g)] = int(10 + random() % 80);
    }
    const std::string call(cw::callOf(spacecraft));
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i) {
        std::string frame = call;
        for (int g = 0; g < cw::GroupCount; ++g) {
            int &value = reading[std::size_t(g)];
            // The first frame shows the starting readings, 10 to 89. Later steps of -2 to 2 are
            // clamped to 0..99 to stay within two digits: 98 + 2 becomes 99, and 7 is keyed as 07.
            if (i > 0)
                value = std::clamp(value + int(random() % 5) - 2, 0, 99);
            frame += ' ';
            frame += cw::ChannelLetters[std::size_t(g)];
            frame += status[std::size_t(g)];
            frame += char('0' + value / 10);
            frame += char('0' + value % 10);
        }
        frame += ' ' + call;
        frames.push_back(frame);
    }
    return frames;
}

namespace {

// The keying envelope of the wanted signal, sample by sample, each text
// placed in `recording`.
std::vector<float> wantedKeying(const Spec &spec, const std::vector<std::string> &texts, std::mt19937_64 &random,
    std::uniform_real_distribution<double> &uniform, Recording &recording)
{
    const double rate = spec.sampleRate;
    const double dot = quenlar::cw::unitFromWpm(spec.wpm);
    std::vector<float> envelope(std::size_t(spec.leadSeconds * rate), 0.0f);
    const int ramp = std::max(1, int(RampSeconds * rate));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            envelope.resize(envelope.size() + std::size_t(spec.pauseSeconds * rate), 0.0f);
        Placement placement{texts[i], envelope.size() / rate, 0};
        const double textDot =
            i < spec.textWpm.size() && spec.textWpm[i] > 0 ? quenlar::cw::unitFromWpm(spec.textWpm[i]) : dot;
        for (const auto &[on, units] : keying(texts[i])) {
            // Gaps are stretched as well as tones. The draw is made even with jitter 0, so the
            // generator stands at the same place afterwards whatever the jitter. At 25 WPM and
            // 8000 Hz a dot is 384 samples; jitter 0.1 makes it 346 to 422.
            const double stretch = 1 + spec.jitter * uniform(random);
            const int length = std::max(1, int(std::lround(units * textDot * stretch * rate)));
            for (int k = 0; k < length; ++k) {
                float level = 0;
                if (on)
                    level = keyedLevel(std::min(k, length - 1 - k), ramp);
                envelope.push_back(level);
            }
        }
        // keying leaves no gap at either end, so the placement runs from the first tone's start to
        // the last one's end.
        placement.end = envelope.size() / rate;
        recording.placements.push_back(placement);
    }
    envelope.resize(envelope.size() + std::size_t(spec.tailSeconds * rate), 0.0f);
    return envelope;
}

// A second signal 100 Hz above, keying other text at its own speed; all
// zero where the settings ask for none.
std::vector<float> interfererKeying(const Spec &spec, std::mt19937_64 &random, std::size_t size)
{
    std::vector<float> other(size, 0.0f);
    // Leaving before the first draw keeps the generator untouched; with an interferer, the swing's
    // phase and the noise drawn later come out different.
    if (!spec.interferer)
        return other;
    const double rate = spec.sampleRate;
    const int ramp = std::max(1, int(RampSeconds * rate));
    std::string text;
    std::uniform_int_distribution<int> letter(0, 35);
    while (text.size() < 4000) {
        const int c = letter(random);
        text += c < 26 ? char('a' + c) : char('0' + c - 26);
        if (random() % 5 == 0)
            text += ' ';
    }
    const double otherDot = quenlar::cw::unitFromWpm(spec.wpm * 0.8);
    // Starts 0.7 s in, whatever the lead, and keys until the buffer is full. Should the text run
    // out first, the rest stays zero.
    std::size_t at = std::size_t(0.7 * rate);
    for (const auto &[on, units] : keying(text)) {
        const int length = std::max(1, int(units * otherDot * rate));
        for (int k = 0; k < length && at < other.size(); ++k, ++at) {
            // Shaped edges like the wanted signal's.
            other[at] = on ? keyedLevel(std::min(k, length - 1 - k), ramp) : 0.0f;
        }
        if (at >= other.size())
            break;
    }
    return other;
}

// The wanted tone's frequency at `t`, drifting and, where asked, turning back.
double wantedHz(const Spec &spec, double t)
{
    double drifted = t;
    // Folds the time into a triangle: with a turn after 10 s, t = 13 stays 13 after the modulo by
    // 20, then becomes 20 - 13 = 7, so the tone is back where it was at 7 s.
    if (spec.driftTurnSeconds > 0) {
        drifted = std::fmod(t, 2 * spec.driftTurnSeconds);
        if (drifted > spec.driftTurnSeconds)
            drifted = 2 * spec.driftTurnSeconds - drifted;
    }
    return spec.toneHz + spec.driftHzPerSecond * drifted;
}

// The wanted signal's sample `i` (at `t`, its tone at `phase` and `hz`),
// faded; a second path `delay` samples late where the channel has one.
double wantedSample(const Recording &recording, const std::vector<float> &envelope, std::size_t i, double t,
    double phase, double hz, std::size_t delay, double amplitude)
{
    if (recording.channel.empty())
        return amplitude * recording.swingAt(t) * envelope[i] * std::sin(phase);
    // The tap turns the tone's phase as well as its amplitude.
    const std::complex<double> gain = recording.channel.firstAt(t);
    // This is the imaginary part of gain times e^(i phase): a real gain scales the sine, an
    // imaginary one shifts it by a quarter turn.
    double value = amplitude * envelope[i] * (gain.real() * std::sin(phase) + gain.imag() * std::cos(phase));
    // The index is unsigned, so i - delay may only be formed once the second path has begun.
    if (delay > 0 && i >= delay) {
        const std::complex<double> late = recording.channel.secondAt(t);
        // Turns the tone back by the delay, at its present frequency: 2 ms at 700 Hz is 1.4 turns.
        const double latePhase = phase - 2 * Pi * hz * double(delay) / recording.sampleRate;
        value +=
            amplitude * envelope[i - delay] * (late.real() * std::sin(latePhase) + late.imag() * std::cos(latePhase));
    }
    return value;
}

} // namespace

Recording synthesize(const Spec &spec, const std::vector<std::string> &texts)
{
    std::mt19937_64 random(spec.seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const double rate = spec.sampleRate;
    Recording recording;
    recording.sampleRate = spec.sampleRate;
    recording.channels = std::max(1, spec.channels);
    const std::vector<float> envelope = wantedKeying(spec, texts, random, uniform, recording);
    const std::vector<float> other = interfererKeying(spec, random, envelope.size());

    const auto [amplitude, sigma] = levels(spec);
    const double otherGain = std::pow(10.0, spec.interfererDb / 20);
    std::normal_distribution<double> gauss(0.0, 1.0);
    recording.fadeDb = spec.fadeDb;
    recording.fadeSeconds = spec.fadeSeconds;
    // uniform gives -1 to 1, so the phase lies between 0 and 2 pi. It is drawn even where nothing
    // swings, so that setting fadeDb leaves the noise as it was.
    recording.fadePhase = Pi * (1 + uniform(random));
    // This call and the two below get the Spec but not the generator, so they cannot shift the
    // noise drawn in the loop.
    recording.channel = fadingChannel(spec, envelope.size() / rate);
    recording.dropouts = tapeDropouts(spec, envelope.size() / rate);
    const std::vector<double> band = crowdedBand(spec, spec.toneHz, amplitude, envelope.size(), recording.stations);
    const auto delay = recording.channel.delayedGains.empty()
        ? std::size_t(0)
        : std::size_t(std::lround(recording.channel.delaySeconds * rate));
    const int channels = std::max(1, spec.channels);
    recording.samples.resize(envelope.size() * channels);
    double phase = 0, otherPhase = 0;
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        const double t = i / rate;
        const double hz = wantedHz(spec, t);
        // The phase is summed sample by sample because the frequency changes: under a linear
        // drift, sin(2 pi hz t) would sweep at twice the rate asked for. Wrapping keeps the sum
        // small, and so precise in long recordings.
        phase += 2 * Pi * hz / rate;
        otherPhase += 2 * Pi * (hz + 100) / rate;
        if (phase > 2 * Pi)
            phase -= 2 * Pi;
        if (otherPhase > 2 * Pi)
            otherPhase -= 2 * Pi;
        double signal = wantedSample(recording, envelope, i, t, phase, hz, delay, amplitude);
        signal += amplitude * otherGain * other[i] * std::sin(otherPhase);
        if (!band.empty())
            signal += band[i];
        // The tape loses the noise it recorded as much as the signal.
        const double tape = recording.dropouts.empty() ? 1 : dropoutGain(recording.dropouts, t);
        // Channel by channel, each drawing its noise in turn.
        for (int c = 0; c < channels; ++c) {
            const bool carries = spec.signalChannel < 0 || c == spec.signalChannel;
            double value = carries ? signal : 0.0;
            if (spec.noise)
                value += sigma * gauss(random);
            // levels makes room for the noise only; an interferer or stations on top can pass full
            // scale and are clipped here.
            recording.samples[i * channels + c] = float(std::clamp(value * tape, -1.0, 1.0));
        }
    }
    return recording;
}

Recording noiseOnly(const Spec &spec, double seconds)
{
    std::mt19937_64 random(spec.seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    // The same noise level that synthesize would use for this Spec, so amplitude and snrDb matter
    // here although there is no tone.
    const double sigma = levels(spec).sigma;
    const int channels = std::max(1, spec.channels);
    Recording recording;
    recording.sampleRate = spec.sampleRate;
    recording.channels = channels;
    recording.samples.resize(std::size_t(seconds * spec.sampleRate) * channels);
    for (float &s : recording.samples)
        s = float(std::clamp(sigma * gauss(random), -1.0, 1.0));
    return recording;
}

// Rate and channel count are taken from the Spec, which must therefore be the one the recording
// was made with, or the header would not fit the samples.
bool writeWav(const std::string &path, const Recording &recording, const Spec &spec)
{
    SF_INFO info{};
    info.samplerate = spec.sampleRate;
    info.channels = std::max(1, spec.channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // libsndfile by default scales floats of -1..1 to the 16-bit range, and this call counts
    // single values, not one per group of channels. A short count returns false, but the file
    // stays on disk.
    const sf_count_t written = sf_write_float(file, recording.samples.data(), sf_count_t(recording.samples.size()));
    sf_close(file);
    return written == sf_count_t(recording.samples.size());
}

} // namespace quenlar::cwsynth

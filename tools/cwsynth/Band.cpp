// Other CW stations in the band around the beacon: amateurs calling and
// answering, each at its own offset, level, speed and drift, coming and
// going at random.
#include "Channel.h"

#include "CwSynth.h"
#include "Morse.h"
#include "Shaping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace quenlar::cwsynth {

namespace {

// The first three are the band's usual neighbours of a beacon; more stations
// take the rest in turn.
constexpr std::array<double, 8> OffsetsHz{80, 120, 200, 160, 250, 60, 300, 100};

const char *pick(std::mt19937_64 &random, const std::vector<const char *> &from)
{
    return from[random() % from.size()];
}

// A piece of an ordinary contact, from a small vocabulary.
std::string qsoText(std::mt19937_64 &random)
{
    static const std::vector<const char *> calls{
        "dl1abc", "g4xyz", "ok2pq", "ua3dx", "f5nrl", "sp9kr", "ha5ww", "oh2bh", "i2qrp", "ea3gh"};
    static const std::vector<const char *> names{"hans", "john", "ivan", "pierre", "jan", "olli", "marco"};
    static const std::vector<const char *> qths{"munich", "london", "prague", "lyon", "moscow", "turku", "milan"};
    static const std::vector<const char *> reports{"579", "599", "559", "5nn", "449"};
    const std::string a = pick(random, calls), b = pick(random, calls), rst = pick(random, reports);
    switch (random() % 6) {
    case 0:
        return "cq cq de " + a + " " + a + " k";
    case 1:
        return b + " de " + a + " r r tnx fer call ur rst " + rst + " " + rst + " name " + pick(random, names) + " qth "
            + pick(random, qths) + " hw? " + b + " de " + a + " k";
    case 2:
        return "r r tnx fer call ur rst " + rst + " " + rst + " name " + pick(random, names) + " qth "
            + pick(random, qths) + " bk";
    case 3:
        return b + " de " + a + " tnx qso 73 es gl " + b + " de " + a + " sk";
    case 4:
        return "qrz? de " + a + " k";
    default:
        return "cq test " + a + " " + a + " test";
    }
}

// One station's keying envelope: turns on the air of a few messages with
// pauses between them, silences between turns, from a random start.
std::vector<float> stationKeying(std::mt19937_64 &random, Station &station, double rate, std::size_t length)
{
    std::vector<float> envelope(length, 0.0f);
    std::uniform_real_distribution<double> start(0, 20), pause(0.5, 3), silence(5, 40), stretch(-0.05, 0.05);
    const double dot = cw::unitFromWpm(station.wpm);
    const int ramp = std::max(1, int(RampSeconds * rate));
    double at = start(random);
    while (at * rate < double(length)) {
        for (int messages = int(1 + random() % 3); messages > 0 && at * rate < double(length); --messages) {
            Placement placement{qsoText(random), at, at};
            auto sample = std::size_t(at * rate);
            for (const auto &[on, units] : keying(placement.text)) {
                const int samples = std::max(1, int(std::lround(units * dot * (1 + stretch(random)) * rate)));
                for (int k = 0; k < samples && sample < length; ++k, ++sample) {
                    envelope[sample] = on ? keyedLevel(std::min(k, samples - 1 - k), ramp) : 0.0f;
                }
            }
            placement.end = double(sample) / rate;
            station.placements.push_back(placement);
            at = placement.end + pause(random);
        }
        at += silence(random);
    }
    return envelope;
}

} // namespace

std::vector<double> crowdedBand(
    const Spec &spec, double toneHz, double amplitude, std::size_t length, std::vector<Station> &stations)
{
    if (spec.stations <= 0)
        return {};
    std::vector<double> band(length, 0.0);
    std::mt19937_64 random(partSeed(spec.seed, 0xba));
    std::uniform_real_distribution<double> level(-3, 0), wpm(15, 30), drift(-0.02, 0.02);
    const double rate = spec.sampleRate;
    const double sign = random() % 2 ? 1 : -1;
    for (int s = 0; s < spec.stations; ++s) {
        Station station;
        // Above and below the beacon in turn, and inside the band.
        station.offsetHz = OffsetsHz[std::size_t(s) % OffsetsHz.size()] * (s % 2 ? -sign : sign);
        if (toneHz + station.offsetHz < 100 || toneHz + station.offsetHz > rate / 2 - 100)
            station.offsetHz = -station.offsetHz;
        station.levelDb = level(random);
        station.wpm = wpm(random);
        station.driftHzPerSecond = drift(random);
        const std::vector<float> envelope = stationKeying(random, station, rate, length);
        const double gain = amplitude * std::pow(10.0, station.levelDb / 20);
        double phase = 2 * Pi * double(random() % 1000) / 1000;
        for (std::size_t i = 0; i < length; ++i) {
            phase += 2 * Pi * (toneHz + station.offsetHz + station.driftHzPerSecond * double(i) / rate) / rate;
            if (phase > 2 * Pi)
                phase -= 2 * Pi;
            band[i] += gain * envelope[i] * std::sin(phase);
        }
        stations.push_back(std::move(station));
    }
    return band;
}

} // namespace quenlar::cwsynth

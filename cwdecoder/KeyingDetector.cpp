#include "KeyingDetector.h"

#include "Morse.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quenlar::cw {

namespace {

// Until the speed is measured, the smoothing takes a dot of 50 ms (24 WPM).
constexpr double DefaultUnit = 0.05;
// The thresholds follow the level of the last five seconds, every half second.
constexpr std::size_t PowerHistory = 2500;
constexpr long long ThresholdEvery = 250;
constexpr long SpeedCheckEvery = long(2 * FineRate);
// Gaps shorter than this are noise breaking a mark (40 WPM keys 30 ms gaps).
constexpr int MinGapSteps = 8;
// Shorter marks are clicks of noise (40 WPM keys 30 ms dots).
constexpr double ShortestMark = 0.016;
// Marks kept to be read once the speed is known: minutes of keying.
constexpr std::size_t EarlyMarksKept = 2000;

} // namespace

KeyingDetector::Speed KeyingDetector::speedOf(SpeedEstimate &estimate)
{
    return {[&estimate] { return estimate.unit(); },
        [&estimate](double seconds, long long end) { estimate.markEnded(seconds, end); },
        [&estimate](double seconds) { estimate.gapEnded(seconds); },
        [&estimate](long long now) { return estimate.estimate(now); }};
}

KeyingDetector::KeyingDetector(Speed source, std::function<void(const TextCharacter &)> characters)
    : speed(std::move(source))
    , text(std::move(characters))
{
    powers.assign(PowerHistory, 0.0f);
}

bool KeyingDetector::step(Complex z, long long at, double noisePerSample, bool toneFound)
{
    const double u = speed.unit() > 0 ? speed.unit() : DefaultUnit;
    const std::size_t width = std::size_t(std::clamp(u * FineRate * 0.7, 4.0, 60.0));
    smoothWindow.push_back(z);
    smoothSum += z;
    while (smoothWindow.size() > width) {
        smoothSum -= smoothWindow.front();
        smoothWindow.pop_front();
    }
    const double p = std::norm(smoothSum);
    powers[std::size_t(powerCount % powers.size())] = float(p);
    ++powerCount;
    if (powerCount % ThresholdEvery == 0 && powerCount >= ThresholdEvery)
        updateThresholds(noisePerSample * FineStep * double(smoothWindow.size()));
    if (detectorNoise <= 0 || detectorTop < 3 * detectorNoise || !toneFound) {
        if (on)
            endMark(at);
        return false;
    }
    const double high = detectorNoise + 0.5 * (detectorTop - detectorNoise);
    const double low = detectorNoise + 0.3 * (detectorTop - detectorNoise);
    if (!on && p > high) {
        on = true;
        if (markEnd >= 0) {
            markEnd = -1; // a dip of noise inside a mark: the mark goes on
        } else {
            speed.gapEnded((at - spaceStart) / FineRate);
            markStart = at;
            if (elements.empty())
                charStart = fineTime(double(at));
        }
    } else if (on && p < low) {
        on = false;
        markEnd = at;
    } else if (!on) {
        if (markEnd >= 0 && at - markEnd >= MinGapSteps)
            endMark(at);
        if (markEnd < 0)
            spaceGrows(at);
    }
    return at >= nextSpeedCheck && speedChanged(at);
}

// The level the marks reach, from the last seconds' powers, and the noise's.
void KeyingDetector::updateThresholds(double noise)
{
    std::vector<float> copy(powers.begin(), powers.begin() + std::min<long long>(powerCount, powers.size()));
    std::nth_element(copy.begin(), copy.begin() + copy.size() * 9 / 10, copy.end());
    detectorTop = copy[copy.size() * 9 / 10];
    detectorNoise = noise;
}

// The speed estimated again at fine step `at`: true where it jumped.
bool KeyingDetector::speedChanged(long long at)
{
    nextSpeedCheck = at + SpeedCheckEvery;
    // The fine stream is held until the first estimate, so nothing is lost.
    switch (speed.estimate(at)) {
    case SpeedEstimate::Result::First:
        readEarlyMarks();
        return false;
    case SpeedEstimate::Result::Changed:
        return true;
    case SpeedEstimate::Result::Unchanged:
        return false;
    }
    return false;
}

void KeyingDetector::endMark(long long now)
{
    if (on) {
        on = false;
        markEnd = now;
    }
    if (markEnd < 0)
        return;
    const double mark = (markEnd - markStart) / FineRate;
    const long long end = markEnd;
    markEnd = -1;
    if (mark < ShortestMark)
        return; // the space before it goes on
    spaceStart = end;
    speed.markEnded(mark, end);
    if (speed.unit() <= 0) {
        // Until the speed is known, the marks wait to be read.
        if (earlyMarks.size() < EarlyMarksKept)
            earlyMarks.emplace_back(markStart, end);
        return;
    }
    elements += mark < 2 * speed.unit() ? '.' : '-';
}

// The speed is known now: reads the marks that came before it.
void KeyingDetector::readEarlyMarks()
{
    long long previousEnd = -1;
    for (const auto &[start, end] : earlyMarks) {
        if (previousEnd >= 0)
            textAfterGap(previousEnd, start);
        if (elements.empty())
            charStart = fineTime(double(start));
        elements += (end - start) / FineRate < 2 * speed.unit() ? '.' : '-';
        previousEnd = end;
    }
    earlyMarks.clear();
}

// The characters a gap from `from` to `to` (fine steps) completes.
void KeyingDetector::textAfterGap(long long from, long long to)
{
    const double space = (to - from) / FineRate;
    const double unit = speed.unit();
    if (!elements.empty() && space > 2 * unit)
        emitCharacter();
    if (elements.empty() && !wordGapSent && space > 5 * unit) {
        wordGapSent = true;
        TextCharacter c;
        c.time = fineTime(double(from));
        c.value = ' ';
        c.confidence = 1;
        if (text)
            text(c);
    }
}

void KeyingDetector::emitCharacter()
{
    TextCharacter c;
    c.time = charStart;
    const char value = elements.size() <= 7 ? morseCharacter(elements) : 0;
    c.value = value ? value : '?';
    c.confidence = value ? 1.0f : 0.0f;
    elements.clear();
    wordGapSent = false;
    if (text)
        text(c);
}

void KeyingDetector::spaceGrows(long long at)
{
    if (speed.unit() > 0)
        textAfterGap(spaceStart, at);
}

void KeyingDetector::finish(long long at)
{
    if (on)
        endMark(at);
    spaceGrows(at + long(10 * std::max(speed.unit(), DefaultUnit) * FineRate));
}

} // namespace quenlar::cw

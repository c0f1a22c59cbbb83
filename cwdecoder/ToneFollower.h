// Finds the tone in the audio's spectra and follows it as it drifts; the
// waterfall's lines come from the same spectra, and so does the noise
// measured beside the tone, which every later block weighs the tone against.
#pragma once

#include "Decoder.h"
#include "Engine.h"

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct fftwf_plan_s;

namespace quenlar::cw {

class ToneFollower {
public:
    static constexpr int FftSize = 512;
    static constexpr int Hop = 128;

    // `lines`, if set, receives the waterfall.
    explicit ToneFollower(std::function<void(const SpectrumLine &)> lines);
    ~ToneFollower();
    ToneFollower(const ToneFollower &) = delete;
    ToneFollower &operator=(const ToneFollower &) = delete;

    // One sample at Rate; every hop, a spectrum, and the tone looked for again.
    void push(float sample)
    {
        ++total;
        recent[std::size_t(recentAt)] = sample;
        recentAt = (recentAt + 1) % FftSize;
        if (++sinceHop == Hop) {
            sinceHop = 0;
            spectrum();
        }
    }

    // Hold the tone at `hz`; nullopt lets go, and the tone is looked for afresh.
    void setTone(std::optional<double> hz);
    // Take the signal nearest `hz` and follow it, rather than the strongest.
    void followNear(double hz);

    bool found() const { return toneFound; }
    double hz() const { return toneHz; }
    // Strong signals other than the tone, each read by a chain of its own:
    // in a crowded band the beacon may be any of them.
    static constexpr int Others = 3;
    // A second signal in the band, well clear of the tone and strong enough
    // to be keying: it may be the beacon while the tone is not. None while
    // the user holds the tone or has chosen a signal. Slot 0 is the
    // strongest other signal when first heard; slots 1 and up, found only
    // while slot 0 is held, the next strongest, each clear of the others.
    std::optional<double> other(int slot = 0) const { return othersHz[std::size_t(slot)]; }
    // The signal in `slot` becomes the tone followed, and the tone goes there.
    void swapWithOther(int slot = 0);
    // The tone, heard keying, moved onto another signal held, or a stronger
    // signal took it over: the slot the tone it left went to, once, so that
    // whatever read that tone goes on reading it there.
    // Whether a hand-over, or a signal past the second newly heard, waits to
    // be taken: asked every sample, so cheap.
    bool changed() const { return changes; }
    std::optional<int> takeHandOver()
    {
        changes = false;
        return std::exchange(handedOver, std::nullopt);
    }
    // Frames were read on the tone: a stronger signal elsewhere no longer
    // takes it over (the second signal is still looked for).
    void confirm() { confirmed = true; }
    // The tone's keying is read at a speed: its pauses are pauses.
    void keyingFound() { keyingRead = true; }
    // Variance of one sample, measured beside the tone.
    double noisePerSample() const { return noise; }

private:
    void spectrum();
    std::pair<double, double> peak(double from, double to);
    double noiseBeside(int bin);
    void followTone();
    double remembered(double ratio) const;
    void followOther();
    void handOver(double leftHz, bool takenOver);
    std::pair<double, double> strongestClear(int upTo);
    bool clearOfOthers(double hz, int slot) const;
    bool towardsOther(double hz) const;
    bool spreadOf(double centre, double hz, double ratio);

    std::function<void(const SpectrumLine &)> lines;
    float *fftIn = nullptr;
    float (*fftOut)[2] = nullptr;
    fftwf_plan_s *plan = nullptr;
    std::vector<float> window;
    std::vector<float> recent; // the last FftSize samples, a ring
    int recentAt = 0;
    int sinceHop = 0;
    long long total = 0;
    int lowBin, highBin;
    std::deque<std::vector<float>> spectra;
    std::vector<double> spectrumSum;
    std::vector<float> lineSum; // the waterfall line being summed
    int lineHops = 0;
    double noise = 0;

    std::optional<double> fixedTone;
    std::optional<double> nearHz; // a signal to take, given by the user
    bool chosen = false;
    bool confirmed = false;
    bool keyingRead = false;
    bool toneFound = false;
    double toneHz = 700;
    double heardRatio = 0; // the tone's peak over the noise, held while it is silent
    std::array<std::optional<double>, Others> othersHz;
    std::optional<int> handedOver;
    bool changes = false;
    int hopsSinceOther = 0;
};

} // namespace quenlar::cw

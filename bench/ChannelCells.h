// bench_decoder's harsher channels: frames alone and passes read as one
// through slow random fading, Rayleigh fading (the Watterson tap, 0.5 and
// 1 Hz Doppler spread; one path, and two), a spinning spacecraft's nulls, a
// cassette's dropouts and a crowded band, each against the bound; and how
// often the characters printed at each confidence were right. Part of
// bench_decoder.cpp, included after its runs, scoring and passes, whose
// helpers it uses.
#pragma once

namespace {

// One way to spoil the keyed signal. The table below fills it by position and leaves off trailing
// fields that keep their defaults, so a new field belongs at the end.
struct ChannelCondition {
    const char *name;
    synth::Fading fading;
    double jitter = 0;
    double dopplerHz = 0.5;
    bool dropouts = false;
    int stations = 0;
    double swingDb = 0; // the gentle swing, for the reliability table's reference
    int paths = 1;      // Rayleigh: 2, a second path 2 ms late through a tap of its own
};
// A condition is known by its index here, which goes into the recordings' seed and is kept in each
// cell. "clean" must stay first, because channelTargets() leaves out condition 0 as the one that
// isn't faded. The names serve as keys for channelNamed() too, so a change to one must be made in
// ChannelPassConditions and channelTargets() as well.
const ChannelCondition ChannelConditions[] = {
    {"clean", synth::Fading::Swing},
    {"swing 10 dB", synth::Fading::Swing, 0, 0.5, false, 0, 10},
    {"slow fading", synth::Fading::Slow},
    {"slow fading + jitter ±10 %", synth::Fading::Slow, 0.1},
    {"Rayleigh 0.5 Hz", synth::Fading::Rayleigh, 0, 0.5},
    {"Rayleigh 0.5 Hz + jitter ±10 %", synth::Fading::Rayleigh, 0.1, 0.5},
    {"Rayleigh 1 Hz", synth::Fading::Rayleigh, 0, 1},
    {"Rayleigh 1 Hz + jitter ±10 %", synth::Fading::Rayleigh, 0.1, 1},
    {"spin", synth::Fading::Spin},
    {"spin + jitter ±10 %", synth::Fading::Spin, 0.1},
    {"dropouts", synth::Fading::Swing, 0, 0.5, true},
    {"crowded band, 3 stations", synth::Fading::Swing, 0, 0.5, false, 3},
    // Last, so that the rows above keep their seeds.
    {"Rayleigh 1 Hz, two paths 2 ms apart", synth::Fading::Rayleigh, 0, 1, false, 0, 0, 2},
};
constexpr int ChannelConditionCount = int(sizeof ChannelConditions / sizeof ChannelConditions[0]);
const std::vector<double> ChannelSnrs{10, 6, 3, 0, -3, -6};
// Holds 6 and 3 as the full list does, the two ratios channelTargets() looks for among the cells.
const std::vector<double> QuickChannelSnrs{6, 3, 0};

// Tells whether the level changes by a fading model, which decides if a bound with the true gain
// is worked out and printed. "clean", "dropouts" and the crowded band are Swing with a depth of 0,
// so they don't count; "swing 10 dB" does.
bool fadesByModel(const ChannelCondition &c)
{
    return c.fading != synth::Fading::Swing || c.swingDb > 0;
}

// Writes a condition into a recording's spec. The fields are set for each condition, whether or
// not its kind of fading calls for them, so nothing is left over from what the spec held before.
void applyChannel(synth::Spec &spec, const ChannelCondition &c)
{
    spec.fading = c.fading;
    // Slow fading has a fixed depth of 10 here; the other kinds take the condition's own swing,
    // which is 0 unless the table gives one.
    spec.fadeDb = c.fading == synth::Fading::Slow ? 10 : c.swingDb;
    spec.jitter = c.jitter;
    spec.dopplerHz = c.dopplerHz;
    spec.spinPeriodSeconds = 3; // nulls every 1.5 s, 30 dB deep
    spec.spinNullDb = 30;
    spec.dropouts = c.dropouts;
    spec.stations = c.stations;
    spec.rayleighPaths = c.paths;
    spec.pathDelaySeconds = 0.002;
}

// Gives the index of the condition with exactly this name. The names come from the tables and
// calls in this code, so one that isn't found is a slip there, and the run stops instead of
// measuring another channel.
int channelNamed(const std::string &name)
{
    for (int c = 0; c < ChannelConditionCount; ++c)
        if (name == ChannelConditions[c].name)
            return c;
    std::fprintf(stderr, "bench_decoder: no channel \"%s\"\n", name.c_str());
    std::abort();
}

// One signal-to-noise ratio on one channel, with what was measured there. The first two fields
// choose the cell and must be set before runChannelCell(), which adds to the rest, so those have
// to start at zero.
struct ChannelCell {
    double snr = 0;
    int condition = 0;
    // The decoder's own result, then two yardsticks over the same recordings: read with the true
    // tone and speed held, and with the true gain held as well. boundGain stays empty where the
    // channel doesn't fade by a model.
    Score score, bound, boundGain;
    // Of the frames read, and of those read given the true gain.
    quenlar::cwscore::Reliability reliability, reliabilityGain;
    double audioSeconds = 0, cpuSeconds = 0;
};

// As runCell: the same frames, tones and speeds in every cell, the channel
// the cell's own.
void runChannelCell(ChannelCell &cell, const Options &options)
{
    const ChannelCondition &condition = ChannelConditions[cell.condition];
    // The reference stays good for as long as the lambda is used, as it names an element of a
    // constant table.
    const auto shape = [&condition](synth::Spec &spec) { applyChannel(spec, condition); };
    // The condition's index is part of the seed, so moving a row of ChannelConditions changes the
    // recordings it is measured on.
    forCellRecordings(options, cell.snr, 0xc4a0 + std::uint64_t(cell.condition), shape, [&](const CellRecording &r) {
        Run run(r.spec.sampleRate, 1);
        run.feed(r.recording.samples);
        run.finish();
        // Scored after finish(), once the whole recording has gone through the run. The bounds
        // below read the same recording, so differences between the columns come from the reading
        // and not from the noise drawn.
        cell.score += quenlar::cwscore::score(r.keyed, run.frames);
        tallyReliability(cell.reliability, r.keyed, run.heard);
        cell.audioSeconds += r.recording.seconds();
        cell.cpuSeconds += run.cpu;
        cell.bound += heldScore(r, false);
        // Skipped on the other channels, which leaves their reliabilityGain counts at zero.
        // printReliability() and channelTargets() rely on that to pass them over.
        if (fadesByModel(condition))
            cell.boundGain += heldScore(r, true, &cell.reliabilityGain);
    });
}

// Passes of ten through the harsher channels, read alone and as one.
struct ChannelPassCondition {
    // Must match a name in ChannelConditions to the letter, as channelNamed() aborts on any other.
    const char *channel; // one of ChannelConditions
    double snr;
    double target; // character error rate with the pass; 0: none
};
// PassRow::condition is an index into this table, not into ChannelConditions. Rows with a target
// of 0 are measured and printed, but channelTargets() makes no target of them.
const ChannelPassCondition ChannelPassConditions[] = {
    {"slow fading", -6, 0.02},
    {"slow fading", -9, 0.05},
    {"slow fading + jitter ±10 %", -6, 0.03},
    {"Rayleigh 0.5 Hz", 0, 0.02},
    {"Rayleigh 0.5 Hz", -3, 0.05},
    {"Rayleigh 0.5 Hz + jitter ±10 %", 0, 0},
    {"Rayleigh 1 Hz", 0, 0.02},
    {"Rayleigh 1 Hz", -3, 0.05},
    {"Rayleigh 1 Hz + jitter ±10 %", 0, 0},
    {"spin", -3, 0.03},
    {"spin + jitter ±10 %", -3, 0},
};
constexpr int ChannelPassCount = int(sizeof ChannelPassConditions / sizeof ChannelPassConditions[0]);

// Fills a row whose condition is already set. The pass condition is put together from two tables,
// the ratio and target from the pass table and the jitter from the channel it names, and
// readPasses() does the reading.
void runChannelPass(PassRow &row, const Options &options)
{
    const ChannelPassCondition &c = ChannelPassConditions[row.condition];
    const ChannelCondition &channel = ChannelConditions[channelNamed(c.channel)];
    PassCondition keyed{channel.name, c.snr, channel.jitter, 0, c.target};
    // Seeded by the row's index here, so a row keeps its recordings as long as its place in the
    // table and the run's seed stay the same. The lambda lays the whole channel over the spec,
    // with the same jitter as in the pass condition.
    readPasses(row, options, keyed, mix(options.seed, 0xc4a55 + std::uint64_t(row.condition)),
        [&channel](synth::Spec &spec) { applyChannel(spec, channel); });
}

void printChannelCells(const std::vector<ChannelCell> &cells)
{
    if (cells.empty())
        return;
    std::printf("Harsher channels, frames alone: character error rate and whole frames read exactly (and those "
                "read only in part or not at all), against the bound with the true tone and speed held, and "
                "with the true gain as well where the signal fades:\n\n"
                "| SNR | Channel | Decoded | Bound | Bound with the true gain |\n|---|---|---:|---:|---:|\n");
    // The channel is the outer loop, so rows are grouped by channel whatever order the cells come
    // in; within a channel they keep the cells' order.
    for (int c = 0; c < ChannelConditionCount; ++c)
        for (const ChannelCell &cell : cells)
            if (cell.condition == c)
                std::printf("| %s | %s | %s | %s | %s |\n", snrLabel(cell.snr).c_str(), ChannelConditions[c].name,
                    figureWithMissed(cell.score).c_str(), figureWithMissed(cell.bound).c_str(),
                    fadesByModel(ChannelConditions[c]) ? figureWithMissed(cell.boundGain).c_str() : "—");
    std::printf("\n");
}

void printChannelPasses(const std::vector<PassRow> &rows)
{
    if (rows.empty())
        return;
    // Character error rate, then the frames read exactly out of those keyed, such as "0.0125,
    // 37/40".
    const auto figure = [](const Score &score) {
        return format("%.4f", score.characterErrorRate()) + ", " + std::to_string(score.wholeCorrect) + "/"
            + std::to_string(score.keyedFrames);
    };
    std::printf("Harsher channels, passes of %d frames at 25 WPM as above, each frame alone and the pass read "
                "as one (quenlar-decode --combine), against the bound with the true tone, speed and gain held:\n\n"
                "| SNR | Channel | Alone | With the pass | Target | Bound alone | Bound with the pass | Made "
                "worse | Frames found | Speed |\n|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n",
        PassFrames);
    for (const PassRow &row : rows) {
        const ChannelPassCondition &c = ChannelPassConditions[row.condition];
        // The strings behind the c_str() calls are temporaries that live until the end of this
        // statement, long enough for printf. The speed is seconds of audio per second of processor
        // time, with 0 printed where no time was measured.
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %zu | %zu | %.0f× |\n", snrLabel(c.snr).c_str(), c.channel,
            figure(row.alone).c_str(), figure(row.pass).c_str(),
            c.target > 0 ? format("≤ %.3f", c.target).c_str() : "—", figure(row.boundAlone).c_str(),
            figure(row.boundPass).c_str(), row.worse, row.framesFound,
            row.cpuSeconds > 0 ? row.audioSeconds / row.cpuSeconds : 0.0);
    }
    std::printf("\n");
}

// One cell for each confidence band, the share right and the count in brackets. The text begins
// after a "|" that the caller's format prints, and the table heads name five bands, so a change in
// the number of bands needs new heads. A band with no characters shows a dash, since it has no
// share.
std::string reliabilityRow(const quenlar::cwscore::Reliability &r)
{
    std::string row;
    for (std::size_t b = 0; b < r.Bands; ++b)
        row += " " + (r.count[b] ? format("%.4f", r.share(b)) : std::string("—")) + " (" + std::to_string(r.count[b])
            + ") |";
    return row;
}

// The frames' characters by the confidence printed with them: the share
// right in each band, and how many fell in it.
void printReliability(const std::vector<ChannelCell> &cells, const std::vector<PassRow> &channelPasses,
    const std::vector<PassRow> &passes)
{
    // The heading is left out only when there is nothing for the cells and for both kinds of pass.
    if (cells.empty() && channelPasses.empty() && passes.empty())
        return;
    std::printf("Reliability: the characters of the groups printed, by the confidence printed with each, the "
                "share right against what was keyed (characters of a frame reported where none was keyed "
                "count as wrong) and, in brackets, how many; frames alone, then passes read as one:\n\n"
                "| SNR | Channel | below 0.5 | 0.5 to 0.9 | 0.9 to 0.99 | 0.99 to 0.999 | 0.999 and over |\n"
                "|---|---|---:|---:|---:|---:|---:|\n");
    for (int c = 0; c < ChannelConditionCount; ++c)
        for (const ChannelCell &cell : cells)
            if (cell.condition == c)
                std::printf("| %s | %s |%s\n", snrLabel(cell.snr).c_str(), ChannelConditions[c].name,
                    reliabilityRow(cell.reliability).c_str());
    // These rows index PassConditions, while the rows of channelPasses after them index
    // ChannelPassConditions. The same number means another condition in each, so the two lists
    // can't be printed by one loop.
    for (const PassRow &row : passes)
        std::printf("| %s | pass: %s |%s\n", snrLabel(PassConditions[row.condition].snr).c_str(),
            PassConditions[row.condition].name, reliabilityRow(row.reliability).c_str());
    for (const PassRow &row : channelPasses) {
        const ChannelPassCondition &c = ChannelPassConditions[row.condition];
        std::printf(
            "| %s | pass: %s |%s\n", snrLabel(c.snr).c_str(), c.channel, reliabilityRow(row.reliability).c_str());
    }
    std::printf("\n");
    bool anyGain = false;
    // Looks in the top band, confidence 0.999 and over. Without a character there in some cell,
    // the second table is left out.
    for (const ChannelCell &cell : cells)
        anyGain = anyGain || cell.reliabilityGain.count[cell.reliabilityGain.Bands - 1] > 0;
    if (!anyGain)
        return;
    std::printf("The same, frames alone read given the true tone, speed and gain (the bound), where the signal "
                "fades by a model:\n\n"
                "| SNR | Channel | below 0.5 | 0.5 to 0.9 | 0.9 to 0.99 | 0.99 to 0.999 | 0.999 and over |\n"
                "|---|---|---:|---:|---:|---:|---:|\n");
    for (int c = 0; c < ChannelConditionCount; ++c)
        for (const ChannelCell &cell : cells)
            if (cell.condition == c && fadesByModel(ChannelConditions[c]))
                std::printf("| %s | %s |%s\n", snrLabel(cell.snr).c_str(), ChannelConditions[c].name,
                    reliabilityRow(cell.reliabilityGain).c_str());
    std::printf("\n");
}

// Sets the measurements against their limits: first the passes that have a target, then five fixed
// cells of frames read alone, and last how far the highest confidence can be relied on.
std::vector<Target> channelTargets(const std::vector<ChannelCell> &cells, const std::vector<PassRow> &passes)
{
    std::vector<Target> targets;
    for (const PassRow &row : passes) {
        const ChannelPassCondition &c = ChannelPassConditions[row.condition];
        if (c.target > 0)
            targets.push_back({std::string("Pass of ten frames read as one, ") + c.channel + ", " + snrLabel(c.snr),
                "CER ≤ " + format("%g", c.target), format("%.4f", row.pass.characterErrorRate()),
                row.pass.characterErrorRate() <= c.target});
    }
    // Adds its target even when no cell fits, as "not measured" and with neither yes nor no, so a
    // run that left the cell out still lists it. Comparing the ratios with == works because both
    // sides are small whole numbers, which a double holds exactly.
    const auto alone = [&](const char *what, int condition, double snr, double limit) {
        Target t{what, "CER ≤ " + format("%g", limit), "not measured", std::nullopt};
        for (const ChannelCell &cell : cells)
            if (cell.condition == condition && cell.snr == snr) {
                t.measured = format("%.4f", cell.score.characterErrorRate());
                t.met = cell.score.characterErrorRate() <= limit;
            }
        targets.push_back(t);
    };
    alone("Rayleigh fading 0.5 Hz, frames alone, +6 dB", channelNamed("Rayleigh 0.5 Hz"), 6, 0.05);
    alone("Rayleigh fading 1 Hz, frames alone, +6 dB", channelNamed("Rayleigh 1 Hz"), 6, 0.05);
    alone("Spin fading, frames alone, +3 dB", channelNamed("spin"), 3, 0.05);
    alone("Crowded band (3 stations), +6 dB", channelNamed("crowded band, 3 stations"), 6, 0.02);
    alone("Dropouts, +6 dB", channelNamed("dropouts"), 6, 0.02);
    // Of the faded cells (every channel but the clean one), the worst.
    double worst = 1;
    // Also tells whether a cell has been taken yet. With worst starting at 1, a first cell whose
    // share is exactly 1 would fail the comparison and never be named.
    std::string where;
    std::size_t over = 0;
    for (const ChannelCell &cell : cells) {
        const std::size_t top = cell.reliability.Bands - 1;
        // Leaves out the clean channel and cells with no character in the top band, whose share
        // would mean nothing.
        if (cell.condition == 0 || cell.reliability.count[top] == 0)
            continue;
        // Counts the top band's characters over all the cells taken, while the share reported
        // belongs to the worst cell alone.
        over += cell.reliability.count[top];
        if (where.empty() || cell.reliability.share(top) < worst) {
            worst = cell.reliability.share(top);
            where = std::string(ChannelConditions[cell.condition].name) + ", " + snrLabel(cell.snr);
        }
    }
    // The same given the true gain (and tone and speed): what the search's
    // confidences can be where the level is right.
    double worstGain = 1;
    std::string whereGain;
    // Needs no test for fading: channels without a model have no counts here and fall out with the
    // empty ones.
    for (const ChannelCell &cell : cells) {
        const std::size_t top = cell.reliabilityGain.Bands - 1;
        if (cell.condition == 0 || cell.reliabilityGain.count[top] == 0)
            continue;
        if (whereGain.empty() || cell.reliabilityGain.share(top) < worstGain) {
            worstGain = cell.reliabilityGain.share(top);
            whereGain = std::string(ChannelConditions[cell.condition].name) + ", " + snrLabel(cell.snr);
        }
    }
    Target reliable{"Characters printed at confidence 0.999 or over, right, in every faded cell (frames alone)",
        "≥ 99.5 %", "not measured", std::nullopt};
    // With no cells run, the target keeps "not measured" and stays undecided.
    if (!cells.empty()) {
        reliable.measured = where.empty() ? std::string("no character at 0.999 or over")
                                          : format("%.2f %% at worst", 100 * worst) + " (" + where + "; "
                + std::to_string(over) + " such characters in all)";
        if (!whereGain.empty())
            reliable.measured +=
                format("; given the true gain, %.2f %% at worst", 100 * worstGain) + " (" + whereGain + ")";
        reliable.met = worst >= 0.995;
    }
    targets.push_back(reliable);
    return targets;
}

// Prints the targets as a Markdown table. The last column has three states: t.met by itself asks
// whether there is a verdict, and *t.met is the verdict, so a missed target stands out in bold and
// an unmeasured one gets a dash.
void printTargets(const std::vector<Target> &targets)
{
    std::printf("| Target | Wanted | Measured | Met |\n|---|---|---|---|\n");
    for (const Target &t : targets)
        std::printf("| %s | %s | %s | %s |\n", t.what.c_str(), t.target.c_str(), t.measured.c_str(),
            !t.met       ? "—"
                : *t.met ? "yes"
                         : "**no**");
    std::printf("\n");
}

} // namespace

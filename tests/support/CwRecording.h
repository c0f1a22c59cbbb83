#pragma once
// A generated CW recording of given frames, written as a WAV file: what the
// decoder's window and frames layer are tested on.

#include "CwSynth.h"

#include <QString>
#include <QtGlobal>
#include <string>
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

} // namespace quenlar::test

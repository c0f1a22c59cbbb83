/*
 * Carries another decoder's text into the program in two separate steps. readWholeFile gives
 * either a file's bytes or an error text, and takeDecoderText parses bytes into frames, passes
 * them all to the shared hub, then copies the placed groups of the last complete one into its
 * result. The hub is the only state touched here.
 */
#include "PastedText.h"

#include "DecoderText.h"
#include "FrameHub.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

namespace quenlar {

PastedText takeDecoderText(const QByteArray &text, const QString &source)
{
    const std::vector<cw::TextFrame> frames =
        cw::framesInText(std::string_view(text.constData(), std::size_t(text.size())));
    const int last = cw::lastCompleteFrame(frames);

    // Every frame of the text for the Frames window; those that do not go
    // into the panel for the CW Decoder window's table too.
    std::vector<cw::Frame> found;
    found.reserve(frames.size());
    for (const cw::TextFrame &frame : frames)
        found.push_back(frame.frame);
    // Comes before the return below, so the hub also hears of a text that holds only partial
    // frames or none.
    FrameHub::instance().takeTextFrames(found, last, source);

    PastedText pasted;
    pasted.anyFrame = !frames.empty();
    if (last < 0)
        return pasted;
    const cw::TextFrame &chosen = frames[std::size_t(last)];
    PastedFrame &frame = pasted.latest.emplace();
    frame.spacecraft = chosen.frame.spacecraft;
    for (int n = 0; n < telemetry::ChannelCount; ++n) {
        const cw::FrameGroup &group = chosen.frame.groups[std::size_t(n)];
        // The group's optional stays empty, which is how the panel knows to keep what it has
        // there.
        if (!group.present)
            continue;
        const QString text = QString::fromStdString(group.text());
        frame.groups[std::size_t(n)] = PastedFrame::Group{text.left(cw::CodeLength), text.mid(cw::CodeLength)};
    }
    for (int n : chosen.unplaced())
        frame.unplaced << telemetry::channelLetters(n);
    return pasted;
}

WholeFile readWholeFile(const QString &path)
{
    WholeFile whole;
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        whole.error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return whole;
    }
    whole.bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so the error is checked afterwards and
    // the partial bytes are dropped. An empty file is no failure: both members stay empty.
    if (file.error() != QFileDevice::NoError) {
        whole.error = QStringLiteral("Reading \"%1\" failed: %2").arg(path, file.errorString());
        whole.bytes.clear();
    }
    return whole;
}

} // namespace quenlar

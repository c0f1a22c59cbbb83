#pragma once
// Another decoder's text, pasted or imported: every frame in it goes into the
// Frames list and the CW Decoder window's table, and the last complete one is
// what the channel panel takes, group by group.

#include "Catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace quenlar {

// The frame the panel takes: a code and a reading for each group that was
// placed; a spacecraft the calls do not tell, and a group that could not be
// placed, leave the panel as it was.
struct PastedFrame {
    int spacecraft = 0; // 12 or 13; 0 where the calls do not tell
    struct Group {
        QString code, reading;
    };
    std::array<std::optional<Group>, telemetry::ChannelCount> groups;
    QStringList unplaced; // the channel letters of the groups not placed, "II"
};

struct PastedText {
    bool anyFrame = false;             // complete or not
    std::optional<PastedFrame> latest; // the last complete frame; none without one
};

// Finds the frames of `text`, hands them all to the frame hub under `source`,
// and tells which one the panel takes.
PastedText takeDecoderText(const QByteArray &text, const QString &source);

// A whole file's bytes, or why it could not be read, as the error box says it.
struct WholeFile {
    QByteArray bytes;
    QString error; // empty when read
};
WholeFile readWholeFile(const QString &path);

} // namespace quenlar

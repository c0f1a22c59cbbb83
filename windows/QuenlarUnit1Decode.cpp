// The main window's Decode menu: a recording or an audio input into the CW
// Decoder window, and a decoded frame into the panel.
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "CwDecoderUnit10.h"
#include "Decoder.h"
#include "Failure.h"
#include "Output.h"
#include "PanelRecord.h"
#include "Platform.h"
#include "WindowList.h"

#include <QFileInfo>

void TForm1::DecodeRecording1Click()
{
    quenlar::FileDialogSettings settings;
    settings.title = QStringLiteral("Decode a CW Recording");
    settings.filter = QStringLiteral(
        "Audio Files (*.wav *.Wav *.WAV *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.au *.snd);;All Files (*)");
    const std::optional<QString> path = quenlar::platform().openFileName(this, settings);
    if (!path)
        return;
    TForm10 *window = TForm10::instance();
    quenlar::showWindow(window);
    window->decodeRecording(*path);
}

void TForm1::Listen1Click()
{
    TForm10 *window = TForm10::instance();
    quenlar::showWindow(window);
    window->listen();
}

void TForm1::frameToPanel(const quenlar::cw::Frame &frame, const QString &source, const QString &sourcePath)
{
    // The frame goes through the reader's own rules as the record "Read"
    // would find in a file: whatever Read writes, this writes.
    const std::string record = quenlar::cw::cli::telemetryRecord(frame, source.toStdString());
    const telemetry::ReadResult read =
        telemetry::readForPanel(QByteArray::fromStdString(record), conversion.SatelliteNumber);
    if (read.outcome != telemetry::ReadResult::Outcome::Read)
        quenlar::fail(QStringLiteral("The frame names no known spacecraft."));
    writeRecord(read, source);
    lastReadFile = sourcePath.isEmpty() ? QString() : QFileInfo(sourcePath).absoluteFilePath();
    // A live frame has no file to date: the Dashboard shows when it came.
    pastedAt = sourcePath.isEmpty() ? quenlar::platform().now() : QDateTime();
    quenlar::showWindow(this);
}

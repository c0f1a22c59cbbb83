// The main window's Decode menu: a recording or an audio input into the CW
// Decoder window; the frame log and the clock frames' times are shown in;
// and a frame those windows send into the panel.
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "ClockChoice.h"
#include "CwDecoderUnit10.h"
#include "Failure.h"
#include "FileDialog.h"
#include "FrameHub.h"
#include "PanelRecord.h"
#include "Platform.h"
#include "Settings.h"
#include "WindowList.h"

#include <QFileInfo>

void TForm1::DecodeRecording1Click()
{
    quenlar::FileDialogSettings settings;
    settings.title = QStringLiteral("Decode a CW Recording");
    settings.filter = QStringLiteral(
        "Audio Files (*.wav *.Wav *.WAV *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.au *.snd);;All Files (*)");
    // Several at once: a station's recordings of a day, decoded as one set.
    const std::optional<QStringList> paths = quenlar::askOpenFileNames(this, settings);
    if (!paths || paths->isEmpty())
        return;
    TForm10 *window = TForm10::instance();
    quenlar::showWindow(window);
    window->decodeRecordings(*paths);
}

void TForm1::Listen1Click()
{
    TForm10 *window = TForm10::instance();
    quenlar::showWindow(window);
    window->listen();
}

namespace {
const QString LogSetting = QStringLiteral("Log/Every frame");
} // namespace

bool TForm1::logsEveryFrame()
{
    return quenlar::rememberedSetting(LogSetting, true).toBool();
}

bool TForm1::loggingEveryFrame() const
{
    return ui->LogEveryFrame1->isChecked();
}

void TForm1::LogEveryFrame1Click()
{
    const bool on = ui->LogEveryFrame1->isChecked();
    quenlar::rememberSetting(LogSetting, on);
    if (logEveryFrame)
        logEveryFrame(on);
}

void TForm1::ClockTimesInLocalTime1Click()
{
    quenlar::chooseClockZone(
        ui->ClockTimesInLocalTime1->isChecked() ? quenlar::cw::ClockZone::Local : quenlar::cw::ClockZone::Utc);
}

void TForm1::takePanelRequest(const quenlar::PanelRequest &request)
{
    if (request.fromFile) {
        if (!recordToPanel(request.record, request.sourcePath))
            return; // refused as "Read" refuses it
    } else {
        // The frame goes through the reader's own rules as the record "Read"
        // would find in a file: whatever Read writes, this writes.
        const telemetry::ReadResult read = telemetry::readForPanel(request.record, conversion.SatelliteNumber);
        if (read.outcome != telemetry::ReadResult::Outcome::Read)
            quenlar::fail(QStringLiteral("The frame names no known spacecraft."));
        writeRecord(read, request.source);
        lastReadFile = request.sourcePath.isEmpty() ? QString() : QFileInfo(request.sourcePath).absoluteFilePath();
        // A live frame has no file to date: the Dashboard shows when it came.
        pastedAt = request.sourcePath.isEmpty() ? quenlar::platform().now() : QDateTime();
        quenlar::showWindow(this);
    }
    if (request.convert)
        Button2Click();
}

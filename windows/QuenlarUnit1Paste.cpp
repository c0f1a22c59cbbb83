// The main window's "Paste Frame" and "Import Decoder Text...": the frame of
// another CW decoder's text goes into the panel as "Read" writes a record.
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "DashBoardUnit7.h"

#include "DecoderText.h"
#include "Failure.h"
#include "FileDialog.h"
#include "FrameHub.h"
#include "Platform.h"
#include "TelemetryFile.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <vector>

namespace {

QString groupText(const quenlar::cw::FrameGroup &group, int from, int count)
{
    return QString::fromStdString(group.text().substr(std::size_t(from), std::size_t(count)));
}

} // namespace

void TForm1::PasteFrame1Click()
{
    if (takeDecoderText(quenlar::platform().clipboardText().toUtf8(), QStringLiteral("Pasted Text"),
            QStringLiteral("The pasted text"))) {
        lastReadFile.clear();
        pastedAt = quenlar::platform().now();
    }
}

void TForm1::ImportDecoderText1Click()
{
    // A dialog of its own: OpenDialog1's name is the file that "Read" read,
    // whose date the Dashboard shows.
    quenlar::FileDialog dialog(quenlar::FileDialog::Open);
    dialog.Title = QStringLiteral("Import Decoder Text");
    dialog.Filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    dialog.DefaultExt = QStringLiteral("txt");
    if (!dialog.Execute(this))
        return;
    const QString path = dialog.FileName;

    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        quenlar::fail(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        quenlar::fail(QStringLiteral("Reading \"%1\" failed: %2").arg(path, file.errorString()));

    const QString name = telemetry::fileNameWithoutFolder(path);
    if (takeDecoderText(bytes, name, QStringLiteral("The file \"%1\"").arg(name))) {
        lastReadFile = QFileInfo(path).absoluteFilePath();
        pastedAt = QDateTime();
    }
}

bool TForm1::takeDecoderText(const QByteArray &text, const QString &source, const QString &whatHoldsIt)
{
    const std::vector<quenlar::cw::TextFrame> frames =
        quenlar::cw::framesInText(std::string_view(text.constData(), std::size_t(text.size())));
    const int last = quenlar::cw::lastCompleteFrame(frames);

    // Every frame of the text for the Frames window; those that do not go
    // into the panel for the CW Decoder window's table too.
    std::vector<quenlar::cw::Frame> found;
    for (const quenlar::cw::TextFrame &frame : frames)
        found.push_back(frame.frame);
    quenlar::FrameHub::instance().takeTextFrames(found, last, source);

    if (last < 0) {
        quenlar::platform().showMessage(frames.empty()
                ? QStringLiteral("%1 holds no telemetry frame; nothing was changed.").arg(whatHoldsIt)
                : QStringLiteral("%1 holds no complete telemetry frame; nothing was changed.").arg(whatHoldsIt));
        return false;
    }

    // As "Read" writes a record: spacecraft, then each channel's code and
    // reading, then the source. A spacecraft the calls do not tell, and a
    // group that could not be placed, leave the panel as it was.
    const quenlar::cw::TextFrame &chosen = frames[std::size_t(last)];
    if (const int spacecraft = chosen.frame.spacecraft) {
        conversion.SatelliteNumber = spacecraft;
        writeCommandText(ui->ComboBox17, QStringLiteral("RS %1").arg(spacecraft));
    }
    for (int n = 1; n <= telemetry::ChannelCount; ++n) {
        const quenlar::cw::FrameGroup &group = chosen.frame.groups[std::size_t(n - 1)];
        if (!group.present)
            continue;
        writeCommandText(codeField(n), groupText(group, 0, 3));
        numberField(n)->setText(groupText(group, 3, 2));
    }
    ui->Label38->setText(source);
    Form7->setSourceCaption(source);

    const std::vector<int> unplaced = chosen.unplaced();
    if (!unplaced.empty()) {
        QStringList names;
        for (int n : unplaced)
            names << QString::fromLatin1(quenlar::cw::frameChannelLetters(n).data(), 2);
        quenlar::platform().showMessage(unplaced.size() == 1
                ? QStringLiteral("The group of channel %1 could not be placed; its fields were left as they were.")
                      .arg(names.first())
                : QStringLiteral("The groups of channels %1 could not be placed; their fields were left as they were.")
                      .arg(names.join(QStringLiteral(", "))));
    }
    return true;
}

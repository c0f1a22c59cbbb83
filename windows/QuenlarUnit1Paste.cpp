// The main window's "Paste Frame" and "Import Decoder Text...": the frame of
// another CW decoder's text goes into the panel as "Read" writes a record.
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "DashBoardUnit7.h"

#include "Failure.h"
#include "FileDialog.h"
#include "PastedText.h"
#include "Platform.h"
#include "TelemetryFile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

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

    const quenlar::WholeFile file = quenlar::readWholeFile(path);
    if (!file.error.isEmpty())
        quenlar::fail(file.error);

    const QString name = telemetry::fileNameWithoutFolder(path);
    if (takeDecoderText(file.bytes, name, QStringLiteral("The file \"%1\"").arg(name))) {
        lastReadFile = QFileInfo(path).absoluteFilePath();
        pastedAt = QDateTime();
    }
}

bool TForm1::takeDecoderText(const QByteArray &text, const QString &source, const QString &whatHoldsIt)
{
    const quenlar::PastedText pasted = quenlar::takeDecoderText(text, source);
    if (!pasted.latest) {
        quenlar::platform().showMessage(!pasted.anyFrame
                ? QStringLiteral("%1 holds no telemetry frame; nothing was changed.").arg(whatHoldsIt)
                : QStringLiteral("%1 holds no complete telemetry frame; nothing was changed.").arg(whatHoldsIt));
        return false;
    }

    // As "Read" writes a record: spacecraft, then each channel's code and
    // reading, then the source.
    const quenlar::PastedFrame &frame = *pasted.latest;
    if (frame.spacecraft) {
        conversion.SatelliteNumber = frame.spacecraft;
        writeCommandText(ui->ComboBox17, QStringLiteral("RS %1").arg(frame.spacecraft));
    }
    for (int n = 1; n <= telemetry::ChannelCount; ++n) {
        if (const auto &group = frame.groups[std::size_t(n - 1)]) {
            writeCommandText(codeField(n), group->code);
            numberField(n)->setText(group->reading);
        }
    }
    ui->Label38->setText(source);
    Form7->setSourceCaption(source);

    if (!frame.unplaced.isEmpty()) {
        quenlar::platform().showMessage(frame.unplaced.size() == 1
                ? QStringLiteral("The group of channel %1 could not be placed; its fields were left as they were.")
                      .arg(frame.unplaced.first())
                : QStringLiteral("The groups of channels %1 could not be placed; their fields were left as they were.")
                      .arg(frame.unplaced.join(QStringLiteral(", "))));
    }
    return true;
}

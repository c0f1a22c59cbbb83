// The main window's conversion run and its "Dash" commands. The decoding
// lives in telemetry/; this file only says which control shows what.
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "AnswersUnit6.h"
#include "DashBoardUnit7.h"

#include "AutoLabel.h"
#include "Conversion.h"
#include "DateTimeText.h"
#include "Failure.h"
#include "Platform.h"
#include "WindowList.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// The run's view of the three windows.
class RunWindows final : public telemetry::ConversionTarget {
public:
    explicit RunWindows(const TForm1 *panel)
        : panel(panel)
    {
    }

    QString channelCode(int channel) override { return panel->codeField(channel)->currentText(); }
    QString channelReading(int channel) override { return panel->numberField(channel)->text(); }

    // A failure keeps the image's picture and ends the run.
    void setLed(int image, bool green) override { Form7->setLed(image, green); }
    void setAnswer(int label, const QString &text) override { Form6->runLabel(label)->setText(text); }
    void setDashboardField(int edit, const QString &text) override { Form7->setField(edit, text); }
    void setDashboardLabel(int label, const QString &text) override { Form7->runLabel(label)->setText(text); }

private:
    const TForm1 *panel;
};

} // namespace

void TForm1::Button2Click()
{
    RunWindows windows(this);
    try {
        telemetry::runConversion(conversion, ui->Label38->text(), windows);
    } catch (const telemetry::ConversionError &error) {
        quenlar::fail(error.message());
    }
    quenlar::showWindow(Form6);
}

void TForm1::Button6Click()
{
    QDateTime when;
    if (telemetry::isManualSource(ui->Label38->text())) {
        when = quenlar::platform().now();
    } else if (lastReadFile.isEmpty() && pastedAt.isValid()) {
        // A frame from pasted text or a live decode has no file: its date is
        // when it went into the panel.
        when = pastedAt;
    } else {
        // The file last read successfully, not whatever a later cancelled
        // dialog proposed.
        const QFileInfo file(lastReadFile);
        if (lastReadFile.isEmpty() || !file.isFile())
            quenlar::fail(QStringLiteral("The telemetry file \"%1\" no longer exists, so its date cannot be shown.")
                              .arg(QDir::toNativeSeparators(file.absoluteFilePath())));
        when = file.lastModified();
    }
    Form7->setFileDate(telemetry::dateTimeText(when));
}

void TForm1::Button7Click()
{
    Button2Click();
    Button6Click();
    Form6->close();
    quenlar::showWindow(Form7);
}

// The main window's conversion run and its "Dash" commands. The decoding
// lives in telemetry/; this file only says which control shows what.
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "AnswersUnit6.h"
#include "DashBoardUnit7.h"
#include "ui_DashBoardUnit7.h"

#include "AutoLabel.h"
#include "Conversion.h"
#include "DateTimeText.h"
#include "Failure.h"
#include "PictureBox.h"
#include "Platform.h"
#include "WindowList.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

const QString LitLed = QStringLiteral("GreenLedRound.bmp");
const QString UnlitLed = QStringLiteral("RedLedRound.bmp");

// The run's view of the three windows.
class RunWindows final : public telemetry::ConversionTarget {
public:
    explicit RunWindows(const TForm1 *panel)
        : panel(panel)
    {
        Ui::TForm7 *dash = Form7->ui.get();
        PictureBox *const images[] = {dash->Image1, dash->Image2, dash->Image3, dash->Image4, dash->Image5,
            dash->Image6, dash->Image7, dash->Image8, dash->Image9, dash->Image10, dash->Image11, dash->Image12,
            dash->Image13, dash->Image14, dash->Image15, dash->Image16, dash->Image17, dash->Image18, dash->Image19};
        std::copy(std::begin(images), std::end(images), leds);
        QLineEdit *const edits[] = {dash->Edit1, dash->Edit2, dash->Edit3, dash->Edit4, dash->Edit5, dash->Edit6,
            dash->Edit7, dash->Edit8, dash->Edit9, dash->Edit10, dash->Edit11, dash->Edit12, dash->Edit13, dash->Edit14,
            dash->Edit15};
        std::copy(std::begin(edits), std::end(edits), fields);
    }

    QString channelCode(int channel) override { return panel->codeField(channel)->currentText(); }
    QString channelReading(int channel) override { return panel->numberField(channel)->text(); }

    // Loaded from the working directory at every run, so a changed picture
    // file shows at once; a failure keeps the image's picture and ends the run.
    void setLed(int image, bool green) override
    {
        leds[image - 1]->loadFromFile(green ? LitLed : UnlitLed);
        Form7->describeLed(image, green); // only once the picture shows it
    }

    void setAnswer(int label, const QString &text) override { Form6->runLabel(label)->setText(text); }
    void setDashboardField(int edit, const QString &text) override
    {
        // Show a value from its start, as a field does that was filled and
        // not typed into: setText leaves the cursor, and the view, at the end.
        fields[edit - 1]->setText(text);
        fields[edit - 1]->setCursorPosition(0);
    }
    void setDashboardLabel(int label, const QString &text) override { Form7->runLabel(label)->setText(text); }

private:
    const TForm1 *panel;
    PictureBox *leds[telemetry::LedCount];
    QLineEdit *fields[telemetry::DashboardFieldCount];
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
    Form7->ui->Label44->setText(telemetry::dateTimeText(when));
}

void TForm1::Button7Click()
{
    Button2Click();
    Button6Click();
    Form6->close();
    quenlar::showWindow(Form7);
}

// The main window's conversion run and its "Dash" commands. The decoding
// lives in telemetry/; this file only says which control shows what.
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "AnswersUnit6.h"
#include "DashBoardUnit7.h"
#include "ui_AnswersUnit6.h"
#include "ui_DashBoardUnit7.h"

#include "AutoLabel.h"
#include "Conversion.h"
#include "DateTimeText.h"
#include "Failure.h"
#include "FormSupport.h"
#include "PictureBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

const QString LitLed = QStringLiteral("GreenLedRound.bmp");
const QString UnlitLed = QStringLiteral("RedLedRound.bmp");

// The Answers window's labels that a run writes, by number.
const std::pair<int, AutoLabel *Ui::TForm6::*> AnswerLabels[] = {
    {2, &Ui::TForm6::Label2},     {4, &Ui::TForm6::Label4},     {7, &Ui::TForm6::Label7},
    {10, &Ui::TForm6::Label10},   {13, &Ui::TForm6::Label13},   {16, &Ui::TForm6::Label16},
    {19, &Ui::TForm6::Label19},   {22, &Ui::TForm6::Label22},   {25, &Ui::TForm6::Label25},
    {27, &Ui::TForm6::Label27},   {30, &Ui::TForm6::Label30},   {33, &Ui::TForm6::Label33},
    {35, &Ui::TForm6::Label35},   {38, &Ui::TForm6::Label38},   {40, &Ui::TForm6::Label40},
    {43, &Ui::TForm6::Label43},   {54, &Ui::TForm6::Label54},   {56, &Ui::TForm6::Label56},
    {58, &Ui::TForm6::Label58},   {61, &Ui::TForm6::Label61},   {62, &Ui::TForm6::Label62},
    {66, &Ui::TForm6::Label66},   {67, &Ui::TForm6::Label67},   {72, &Ui::TForm6::Label72},
    {73, &Ui::TForm6::Label73},   {78, &Ui::TForm6::Label78},   {79, &Ui::TForm6::Label79},
    {83, &Ui::TForm6::Label83},   {85, &Ui::TForm6::Label85},   {89, &Ui::TForm6::Label89},
    {91, &Ui::TForm6::Label91},   {95, &Ui::TForm6::Label95},   {97, &Ui::TForm6::Label97},
    {101, &Ui::TForm6::Label101}, {103, &Ui::TForm6::Label103},
};

const std::pair<int, AutoLabel *Ui::TForm7::*> DashboardLabels[] = {
    {11, &Ui::TForm7::Label11},
    {41, &Ui::TForm7::Label41},
    {43, &Ui::TForm7::Label43},
};

template<typename UiType, size_t N>
AutoLabel *labelNumber(UiType *ui, const std::pair<int, AutoLabel *UiType::*> (&table)[N], int number)
{
    for (const auto &[n, member] : table)
        if (n == number)
            return ui->*member;
    Q_UNREACHABLE();
    return nullptr;
}

// The run's view of the three windows.
class RunWindows final : public telemetry::ConversionTarget {
public:
    explicit RunWindows(const TForm1 *panel)
        : panel(panel)
    {
        Ui::TForm7 *dash = Form7->ui;
        PictureBox *const images[] = {dash->Image1, dash->Image2, dash->Image3, dash->Image4, dash->Image5,
                                      dash->Image6, dash->Image7, dash->Image8, dash->Image9, dash->Image10,
                                      dash->Image11, dash->Image12, dash->Image13, dash->Image14, dash->Image15,
                                      dash->Image16, dash->Image17, dash->Image18, dash->Image19};
        std::copy(std::begin(images), std::end(images), leds);
        QLineEdit *const edits[] = {dash->Edit1, dash->Edit2, dash->Edit3, dash->Edit4, dash->Edit5,
                                    dash->Edit6, dash->Edit7, dash->Edit8, dash->Edit9, dash->Edit10,
                                    dash->Edit11, dash->Edit12, dash->Edit13, dash->Edit14, dash->Edit15};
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

    void setAnswer(int label, const QString &text) override
    {
        labelNumber(Form6->ui, AnswerLabels, label)->setText(text);
    }
    void setDashboardField(int edit, const QString &text) override
    {
        // Show a value from its start, as a field does that was filled and
        // not typed into: setText leaves the cursor, and the view, at the end.
        fields[edit - 1]->setText(text);
        fields[edit - 1]->setCursorPosition(0);
    }
    void setDashboardLabel(int label, const QString &text) override
    {
        labelNumber(Form7->ui, DashboardLabels, label)->setText(text);
    }

private:
    const TForm1 *panel;
    PictureBox *leds[19];
    QLineEdit *fields[15];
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

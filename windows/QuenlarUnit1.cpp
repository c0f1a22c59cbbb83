// The main window: the channel entry panel, its menu, "Read" and "Save".
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "ClockChoice.h"
#include "DataSampUnit2.h"
#include "Failure.h"
#include "FrameHub.h"
#include "FramesUnit11.h"
#include "FreqPlnUnit4.h"
#include "HandlerWiring.h"
#include "LaunchDUnit3.h"
#include "LegendUnit8.h"
#include "PanelRecord.h"
#include "SafeSave.h"
#include "Scaling.h"
#include "ShownClock.h"
#include "TelemetryFile.h"
#include "Unit9.h"
#include "WindowList.h"

#include "DashBoardUnit7.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLineEdit>
#include <climits>

namespace {
// This window's own copy of the design every window shares (Scaling.h).
const quenlar::DesignSettings Design{};

// The item a user's change leaves selected: a pick selects its item, and a
// typed text that equals an item (in either case) selects that item.
int selectedItem(const QComboBox *combo)
{
    const QString text = combo->currentText();
    if (combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) == text)
        return combo->currentIndex();
    return matchingItem(combo, text);
}
} // namespace

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TForm1>())
    , m_entry(this, QPoint(363, 4))
{
    ui->setupUi(this);
    // The menu bar is the desktop's, in the system's menu font rather than
    // the window's small Arial, and the window's scaling leaves it alone.
    ui->MainMenu1->setFont(QApplication::font(ui->MainMenu1));
    m_codeFields = {ui->ComboBox1, ui->ComboBox2, ui->ComboBox3, ui->ComboBox4, ui->ComboBox5, ui->ComboBox6,
        ui->ComboBox7, ui->ComboBox8, ui->ComboBox9, ui->ComboBox10, ui->ComboBox11, ui->ComboBox12, ui->ComboBox13,
        ui->ComboBox14, ui->ComboBox15, ui->ComboBox16};
    m_numberFields = {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9,
        ui->Edit10, ui->Edit11, ui->Edit12, ui->Edit13, ui->Edit14, ui->Edit15, ui->Edit16};
    ui->Button5->hide();
    ui->Button6->hide();
    ui->Button5->setFocusPolicy(Qt::NoFocus);
    ui->Button6->setFocusPolicy(Qt::NoFocus);
    for (QComboBox *combo : m_codeFields) {
        combo->setCompleter(nullptr); // typed text stays as typed
        combo->lineEdit()->setMaxLength(INT_MAX);
    }
    ui->ComboBox17->setCompleter(nullptr);
    ui->ComboBox17->lineEdit()->setMaxLength(INT_MAX);
    nameFields();
    // The selector starts with a text that is none of its items.
    writeCommandText(ui->ComboBox17, QStringLiteral("RS 12/13"));

    OpenDialog1.DefaultExt = QStringLiteral("txt");
    OpenDialog1.Filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    OpenDialog1.InitialDir = QStringLiteral("C:\\VelmarsPrograms02a\\RS12_13");
    SaveDialog1.DefaultExt = QStringLiteral("txt");
    SaveDialog1.Filter = OpenDialog1.Filter;
    SaveDialog1.InitialDir = OpenDialog1.InitialDir;
    SaveDialog1.FileName = QStringLiteral("C:\\VelmarsPrograms02a\\RS12_13\\My_rstelem1.txt");

    FormCreate();
    // Wired last: filling the window is no change.
    wireHandlers();
}

TForm1::~TForm1() = default;

// Names for screen readers: what a field is, not what it holds. A code
// field's name goes on its edit field too, which the accessibility layer
// reports as the focus (and which carries the name on Linux, where Qt names a
// combo box by its text).
void TForm1::nameFields()
{
    const auto name = [](QComboBox *combo, const QString &text) {
        combo->setAccessibleName(text);
        combo->lineEdit()->setAccessibleName(text);
    };
    for (int n = 1; n <= telemetry::ChannelCount; ++n) {
        name(codeField(n), QStringLiteral("Channel %1 code").arg(n));
        numberField(n)->setAccessibleName(QStringLiteral("Channel %1 reading").arg(n));
    }
    name(ui->ComboBox17, QStringLiteral("Spacecraft"));
    ui->Image8->setAccessibleName(QStringLiteral("Quenlar icon"));
}

void TForm1::wireHandlers()
{
    using quenlar::onClick;
    using quenlar::onSignal;
    onClick(ui->Button1, this, [this] { Button1Click(); });
    onClick(ui->Button2, this, [this] { Button2Click(); });
    onClick(ui->Button3, this, [this] { Button3Click(); });
    onClick(ui->Button4, this, [this] { Button4Click(); });
    onClick(ui->Button5, this, [this] { Button5Click(); });
    onClick(ui->Button6, this, [this] { Button6Click(); });
    onClick(ui->Button7, this, [this] { Button7Click(); });
    onClick(ui->Open1, this, [this] { Open1Click(); });
    onClick(ui->Save1, this, [this] { Save1Click(); });
    onClick(ui->Quit1, this, [this] { Button1Click(); });
    onClick(ui->ConvertNow1, this, [this] { Button2Click(); });
    onClick(ui->ClearAllWindows1, this, [this] { ClearAllWindows1Click(); });
    onClick(ui->Legend1, this, [this] { Legend1Click(); });
    onClick(ui->Frames1, this, [this] { Frames1Click(); });
    onClick(ui->FrameLog1, this, [this] { FrameLog1Click(); });
    onClick(ui->Launch1, this, [this] { Launch1Click(); });
    onClick(ui->FrequencyPlans1, this, [this] { FrequencyPlans1Click(); });
    onClick(ui->PlayWaveFile1, this, [this] { PlayWaveFile1Click(); });
    onClick(ui->DataSample1, this, [this] { DataSample1Click(); });
    onClick(ui->DecodeRecording1, this, [this] { DecodeRecording1Click(); });
    onClick(ui->Listen1, this, [this] { Listen1Click(); });
    onClick(ui->PasteFrame1, this, [this] { PasteFrame1Click(); });
    onClick(ui->ImportDecoderText1, this, [this] { ImportDecoderText1Click(); });
    onClick(ui->QuenlarHelp1, this, [this] { QuenlarHelp1Click(); });
    onClick(ui->AboutQuenlar1, this, [this] { AboutQuenlar1Click(); });
    wireMenuKeys();
    ui->LogEveryFrame1->setChecked(logsEveryFrame());
    onClick(ui->LogEveryFrame1, this, [this] { LogEveryFrame1Click(); });
    // The clock chosen in an earlier run holds from the start.
    const quenlar::cw::ClockZone zone = quenlar::rememberedClockZone();
    quenlar::ShownClock::instance().set(zone);
    ui->ClockTimesInLocalTime1->setChecked(zone == quenlar::cw::ClockZone::Local);
    onClick(ui->ClockTimesInLocalTime1, this, [this] { ClockTimesInLocalTime1Click(); });

    // Each field's change reaches its own named handler, EditNChange or
    // ComboBoxNChange, which passes the channel number on.
    using Handler = void (TForm1::*)();
    static constexpr Handler editChanges[telemetry::ChannelCount] = {&TForm1::Edit1Change, &TForm1::Edit2Change,
        &TForm1::Edit3Change, &TForm1::Edit4Change, &TForm1::Edit5Change, &TForm1::Edit6Change, &TForm1::Edit7Change,
        &TForm1::Edit8Change, &TForm1::Edit9Change, &TForm1::Edit10Change, &TForm1::Edit11Change, &TForm1::Edit12Change,
        &TForm1::Edit13Change, &TForm1::Edit14Change, &TForm1::Edit15Change, &TForm1::Edit16Change};
    static constexpr Handler comboBoxChanges[telemetry::ChannelCount] = {&TForm1::ComboBox1Change,
        &TForm1::ComboBox2Change, &TForm1::ComboBox3Change, &TForm1::ComboBox4Change, &TForm1::ComboBox5Change,
        &TForm1::ComboBox6Change, &TForm1::ComboBox7Change, &TForm1::ComboBox8Change, &TForm1::ComboBox9Change,
        &TForm1::ComboBox10Change, &TForm1::ComboBox11Change, &TForm1::ComboBox12Change, &TForm1::ComboBox13Change,
        &TForm1::ComboBox14Change, &TForm1::ComboBox15Change, &TForm1::ComboBox16Change};
    for (int n = 1; n <= telemetry::ChannelCount; ++n) {
        const auto editChange = [this, handler = editChanges[n - 1]] { (this->*handler)(); };
        const auto comboBoxChange = [this, handler = comboBoxChanges[n - 1]] { (this->*handler)(); };
        // Any change of a number field's text, by the user or a command.
        onSignal(numberField(n), &QLineEdit::textChanged, this, editChange);
        // Code fields react to the user only: typing or picking.
        QComboBox *combo = codeField(n);
        onSignal(combo->lineEdit(), &QLineEdit::textEdited, this, comboBoxChange);
        onSignal(combo, &QComboBox::activated, this, comboBoxChange);
    }
    onSignal(ui->ComboBox17->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBox17Change(); });
    onSignal(ui->ComboBox17, &QComboBox::activated, this, [this] { ComboBox17Change(); });
}

void TForm1::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm1::Button1Click()
{
    quenlar::platform().endProgram(0);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, whatever else is shown.
    event->ignore();
    quenlar::guarded([this] { Button1Click(); });
}

void TForm1::Button5Click()
{
    ui->Label38->setText(QStringLiteral("Manual Entry"));
}

void TForm1::EditChange(int)
{
    Button5Click();
}

void TForm1::ComboBoxChange(int n)
{
    Button5Click();
    const int k = selectedItem(codeField(n));
    // Item 0 is the base code: it leaves the remembered code alone.
    if (k >= 1)
        conversion.ChannelCode[n - 1] = codeField(n)->itemText(k);
}

void TForm1::ComboBox17Change()
{
    Button5Click();
    const int k = selectedItem(ui->ComboBox17);
    if (k == 0)
        conversion.SatelliteNumber = 12;
    else if (k == 1)
        conversion.SatelliteNumber = 13;
}

void TForm1::ClearAllWindows1Click()
{
    for (int n = 1; n <= telemetry::ChannelCount; ++n)
        numberField(n)->setText(QStringLiteral("00"));
    for (int n = 1; n <= telemetry::ChannelCount; ++n)
        writeCommandText(codeField(n), codeField(n)->itemText(0));
}

void TForm1::Launch1Click()
{
    quenlar::showWindow(Form3);
}

void TForm1::FrequencyPlans1Click()
{
    quenlar::showWindow(Form4);
}

void TForm1::DataSample1Click()
{
    quenlar::showWindow(Form2);
}

void TForm1::PlayWaveFile1Click()
{
    Form2->Button1Click();
    quenlar::showWindow(Form2);
}

void TForm1::Legend1Click()
{
    quenlar::showWindow(Form8);
}

void TForm1::Frames1Click()
{
    quenlar::showWindow(TForm11::instance());
}

void TForm1::FrameLog1Click()
{
    quenlar::showWindow(TForm11::logInstance());
}

void TForm1::Open1Click()
{
    Button3Click();
}

void TForm1::Save1Click()
{
    Button4Click();
}

void TForm1::Button3Click()
{
    OpenDialog1.Title = QStringLiteral("Open a Radio Sputnik Telemetry File. *.txt");
    OpenDialog1.FileName = QStringLiteral("rstelem1.txt");
    if (!OpenDialog1.Execute(this))
        return;
    const QString path = OpenDialog1.FileName;

    const telemetry::FileBytes file = telemetry::readFileBytes(path);
    if (!file.opened) {
        readError();
        return;
    }

    // Only the last record that passes is written: the panel ends as if each
    // had been written in turn, without writing a long file's fields 100,000
    // times.
    const telemetry::ReadResult read = telemetry::readForPanel(file.bytes, conversion.SatelliteNumber);
    if (!takeRead(read, path))
        return;
    if (read.outcome == telemetry::ReadResult::Outcome::Read)
        quenlar::FrameHub::instance().takeFile(file.bytes, lastReadFile);
    if (!file.failure.isEmpty())
        quenlar::fail(QStringLiteral("Reading the telemetry file \"%1\" failed: %2").arg(path, file.failure));
}

void TForm1::Button4Click()
{
    telemetry::PanelTexts panel;
    panel.spacecraft = ui->ComboBox17->currentText();
    for (int n = 1; n <= telemetry::ChannelCount; ++n) {
        panel.code[n - 1] = codeField(n)->currentText();
        panel.reading[n - 1] = numberField(n)->text();
    }
    const telemetry::SaveResult save =
        telemetry::saveFromPanel(panel, conversion.SatelliteNumber, quenlar::platform().now());
    if (save.refusal != telemetry::SaveResult::Refusal::None)
        quenlar::fail(save.message());

    SaveDialog1.Title = QStringLiteral("Save a Radio Sputnik Telemetry File. *.txt");
    SaveDialog1.FileName = QStringLiteral("C:\\VelmarsPrograms02a\\RS12_13\\My_rstelem1.txt");
    if (!SaveDialog1.Execute(this))
        return;
    const QString path = SaveDialog1.FileName;

    if (const auto reason = quenlar::saveFileSafely(path, save.bytes))
        quenlar::fail(QStringLiteral("Cannot save \"%1\". %2").arg(path, *reason));
}

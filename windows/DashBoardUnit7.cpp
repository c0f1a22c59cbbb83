#include "DashBoardUnit7.h"
#include "ui_DashBoardUnit7.h"

#include "Conversion.h"
#include "HandlerWiring.h"
#include "Keys.h"
#include "LegendUnit8.h"
#include "PrintWindow.h"
#include "Scaling.h"
#include "WindowList.h"

#include "AutoLabel.h"
#include "PictureBox.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>

namespace {
// This window's own copy of the design every window shares (Scaling.h).
const quenlar::DesignSettings Design{};

const QString LitLed = QStringLiteral("GreenLedRound.bmp");
const QString UnlitLed = QStringLiteral("RedLedRound.bmp");
} // namespace

// A conversion run writes every LED and field by its number.
static_assert(TForm7::LedCount == telemetry::LedCount);
static_assert(TForm7::FieldCount == telemetry::DashboardFieldCount);

TForm7 *Form7 = nullptr;

TForm7::TForm7(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm7>())
    , m_entry(this, QPoint(46, 0))
{
    ui->setupUi(this);
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
    quenlar::onClick(ui->Button2, this, [this] { Button2Click(); });
    quenlar::onClick(ui->Button3, this, [this] { Button3Click(); });
    quenlar::onClick(ui->Button4, this, [this] { Button4Click(); });
    // Ctrl+P prints, as the window's "Print" does.
    quenlar::onKey(this, QKeySequence::Print, [this] { Button2Click(); });
    ui->Button1->setFocus(); // the first control in the order of tabbing
    nameControls();
    FormCreate();
    // A long file name pushes the file date aside rather than running into it.
    keepRightOf(ui->Label43, ui->Label44, 8);
    for (int number : telemetry::dashboardLabels())
        m_runLabels.insert(number, findChild<AutoLabel *>(QStringLiteral("Label%1").arg(number)));
}

TForm7::~TForm7() = default;

AutoLabel *TForm7::runLabel(int number) const
{
    AutoLabel *label = m_runLabels.value(number);
    Q_ASSERT(label);
    return label;
}

void TForm7::setSourceCaption(const QString &text)
{
    ui->Label43->setText(text);
}

void TForm7::setFileDate(const QString &text)
{
    ui->Label44->setText(text);
}

// Loaded at every call, so a changed picture file shows at once.
void TForm7::setLed(int image, bool lit)
{
    m_leds.at(image - 1)->loadFromFile(lit ? LitLed : UnlitLed);
    describeLed(image, lit); // only once the picture shows it
}

void TForm7::setField(int edit, const QString &text)
{
    // Show a value from its start, as a field does that was filled and not
    // typed into: setText leaves the cursor, and the view, at the end.
    QLineEdit *field = m_fields.at(edit - 1);
    field->setText(text);
    field->setCursorPosition(0);
}

void TForm7::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm7::Button1Click()
{
    close();
}

void TForm7::Button4Click()
{
    quenlar::showWindow(Form8);
}

void TForm7::Button2Click()
{
    quenlar::printWindow(this);
}

void TForm7::Button3Click()
{
    quenlar::copyWindowImage(this);
}

// Names for screen readers, taken from the captions beside the controls: a
// value field by its caption, an LED by its row's caption and its state.
void TForm7::nameControls()
{
    const auto caption = [](std::initializer_list<const QLabel *> labels) {
        QStringList words;
        for (const QLabel *label : labels)
            words << label->text();
        return words.join(QLatin1Char(' '));
    };
    Ui::TForm7 *u = ui.get();
    m_leds = {u->Image1, u->Image2, u->Image3, u->Image4, u->Image5, u->Image6, u->Image7, u->Image8, u->Image9,
        u->Image10, u->Image11, u->Image12, u->Image13, u->Image14, u->Image15, u->Image16, u->Image17, u->Image18,
        u->Image19};
    m_fields = {u->Edit1, u->Edit2, u->Edit3, u->Edit4, u->Edit5, u->Edit6, u->Edit7, u->Edit8, u->Edit9, u->Edit10,
        u->Edit11, u->Edit12, u->Edit13, u->Edit14, u->Edit15};
    m_ledCaptions = {
        caption({u->Label16, u->Label10}), // Image1: "10 minutes Telemetry Sampling"
        caption({u->Label8}),              // Image2
        caption({u->Label15, u->Label5}),  // Image3: "90 minutes Telemetry Sampling"
        caption({u->Label19}),             // Image4
        caption({u->Label18}),             // Image5
        caption({u->Label20}),             // Image6
        caption({u->Label22}),             // Image7
        caption({u->Label26}),             // Image8
        caption({u->Label27}),             // Image9
        caption({u->Label28}),             // Image10
        caption({u->Label29}),             // Image11
        // The two "Contains Information" LEDs stand in the rows of their boards.
        caption({u->Label28, u->Label32}), // Image12
        caption({u->Label29, u->Label33}), // Image13
        caption({u->Label36}),             // Image14
        caption({u->Label37}),             // Image15
        caption({u->Label1}),              // Image16
        caption({u->Label2}),              // Image17
        caption({u->Label3}),              // Image18
        caption({u->Label6}),              // Image19
    };
    // Every LED starts with the built-in red picture: off.
    for (int image = 1; image <= LedCount; ++image)
        describeLed(image, false);

    const std::pair<QLineEdit *, const QLabel *> fields[] = {
        {u->Edit1, u->Label7},
        {u->Edit2, u->Label17},
        {u->Edit3, u->Label21},
        {u->Edit4, u->Label12},
        {u->Edit5, u->Label23},
        {u->Edit6, u->Label25},
        {u->Edit7, u->Label13},
        {u->Edit8, u->Label14},
        {u->Edit9, u->Label30},
        {u->Edit10, u->Label31},
        {u->Edit11, u->Label34},
        {u->Edit12, u->Label35},
        {u->Edit13, u->Label4},
        {u->Edit14, u->Label39},
        {u->Edit15, u->Label38},
    };
    for (const auto &[field, label] : fields)
        field->setAccessibleName(label->text());

    // The three bars without caption only divide the window.
    for (QPushButton *bar : {u->Button5, u->Button6, u->Button7})
        bar->setAccessibleName(QStringLiteral("Separator"));
}

void TForm7::describeLed(int image, bool lit)
{
    m_leds.at(image - 1)->setAccessibleName(
        m_ledCaptions.at(image - 1) + (lit ? QStringLiteral(": on") : QStringLiteral(": off")));
}

/*
 * Runs a window that shows a translated frame in labels and gives it out as a text file, clipboard
 * text or a print. The table from quantities() ties together the labels of each value: the
 * constructor uses it to keep units clear of long values, and frameText walks it to build the
 * text. The labels themselves are the data, read afresh on each call, so saving and copying give
 * what the window holds at that moment. Labels can also be found by number through runLabel, from
 * a map the constructor fills.
 */
#include "AnswersUnit6.h"
#include "ui_AnswersUnit6.h"

#include "Conversion.h"
#include "DashBoardUnit7.h"
#include "Failure.h"
#include "FileDialog.h"
#include "HandlerWiring.h"
#include "Keys.h"
#include "PrintWindow.h"
#include "SafeSave.h"
#include "Scaling.h"
#include "WindowList.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <vector>

namespace {
// This window's own copy of the design every window shares (Scaling.h).
const quenlar::DesignSettings Design{};

// One quantity of the table: the labels that show it, read as the user sees them.
struct Quantity {
    // Shared by both quantities of a channel, so its text appears on two lines of frameText().
    AutoLabel *number;
    AutoLabel *caption;
    AutoLabel *minMax; // channels 7 and 8 only
    AutoLabel *value;
    AutoLabel *unit; // null where the quantity has no unit
};

// The table's rows from top to bottom, two quantities per channel.
std::vector<Quantity> quantities(const Ui::TForm6 &u)
{
    // Each row gives number, caption, minMax, value and unit by position, and the row order is the
    // line order of the saved text. All are the same pointer type, so the compiler does not notice
    // two labels swapped. The label numbers do not follow the rows strictly: Label23 is a caption
    // placed after Label26.
    return {
        {u.Label41, u.Label3, nullptr, u.Label4, u.Label5},
        {u.Label41, u.Label6, nullptr, u.Label7, u.Label8},
        {u.Label44, u.Label9, nullptr, u.Label10, u.Label11},
        {u.Label44, u.Label12, nullptr, u.Label13, u.Label14},
        {u.Label45, u.Label15, nullptr, u.Label16, u.Label17},
        {u.Label45, u.Label18, nullptr, u.Label19, u.Label20},
        {u.Label46, u.Label21, nullptr, u.Label22, nullptr},
        {u.Label46, u.Label24, nullptr, u.Label25, u.Label26},
        {u.Label47, u.Label23, nullptr, u.Label27, nullptr},
        {u.Label47, u.Label29, nullptr, u.Label30, u.Label31},
        {u.Label48, u.Label32, nullptr, u.Label33, nullptr},
        {u.Label48, u.Label34, nullptr, u.Label35, u.Label36},
        {u.Label49, u.Label37, u.Label43, u.Label38, u.Label42},
        {u.Label49, u.Label39, nullptr, u.Label40, nullptr},
        {u.Label50, u.Label53, u.Label58, u.Label54, u.Label57},
        {u.Label50, u.Label55, nullptr, u.Label56, nullptr},
        {u.Label51, u.Label59, nullptr, u.Label61, nullptr},
        {u.Label51, u.Label60, nullptr, u.Label62, u.Label63},
        {u.Label52, u.Label64, nullptr, u.Label66, nullptr},
        {u.Label52, u.Label65, nullptr, u.Label67, u.Label68},
        {u.Label69, u.Label70, nullptr, u.Label72, nullptr},
        {u.Label69, u.Label71, nullptr, u.Label73, u.Label74},
        {u.Label75, u.Label76, nullptr, u.Label78, nullptr},
        {u.Label75, u.Label77, nullptr, u.Label79, u.Label80},
        {u.Label81, u.Label82, nullptr, u.Label83, nullptr},
        {u.Label81, u.Label84, nullptr, u.Label85, u.Label86},
        {u.Label87, u.Label88, nullptr, u.Label89, u.Label104},
        {u.Label87, u.Label90, nullptr, u.Label91, u.Label92},
        {u.Label93, u.Label94, nullptr, u.Label95, u.Label98},
        {u.Label93, u.Label96, nullptr, u.Label97, u.Label105},
        {u.Label99, u.Label100, nullptr, u.Label101, nullptr},
        {u.Label99, u.Label102, nullptr, u.Label103, nullptr},
    };
}
} // namespace

// The constructor does not set this, so it stays null until the code that creates the window
// assigns it.
TForm6 *Form6 = nullptr;

TForm6::TForm6(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm6>())
    , m_entry(this, QPoint(30, 0))
{
    // Has to come first: it creates the controls that the click wiring, quantities() and the
    // findChild lookup below rely on.
    ui->setupUi(this);
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
    quenlar::onClick(ui->Button2, this, [this] { Button2Click(); });
    quenlar::onClick(ui->Button3, this, [this] { Button3Click(); });
    quenlar::onClick(ui->Button4, this, [this] { Button4Click(); });
    quenlar::onClick(ui->Button5, this, [this] { Button5Click(); });
    // Ctrl+P prints, as the window's "Print" does.
    quenlar::onKey(this, QKeySequence::Print, [this] { Button4Click(); });
    FormCreate();
    // A long value pushes its unit to the right rather than covering it.
    for (const Quantity &q : quantities(*ui))
        if (q.unit)
            keepRightOf(q.value, q.unit, 6);
    // Looks each label up by its object name, so 4 finds "Label4". A number without such a label
    // is stored as null, which the assertion in runLabel reports in debug builds.
    for (int number : telemetry::answerLabels())
        m_runLabels.insert(number, findChild<AutoLabel *>(QStringLiteral("Label%1").arg(number)));
}

// Defined here because the header only declares Ui::TForm6, and the unique_ptr needs the complete
// type to delete it.
TForm6::~TForm6() = default;

void TForm6::Button1Click()
{
    close();
}

void TForm6::Button5Click()
{
    // Must be connected before this button is used, since calling an empty std::function throws.
    // An exception from the step leaves the other window unopened.
    fileDateStep();
    quenlar::showWindow(Form7);
}

AutoLabel *TForm6::runLabel(int number) const
{
    // An unknown number gives null here, and the assertion is checked in debug builds only, so
    // callers must keep to the numbers in answerLabels().
    AutoLabel *label = m_runLabels.value(number);
    Q_ASSERT(label);
    return label;
}

void TForm6::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

QString TForm6::frameText() const
{
    // Every line has the same four fields so that it pastes into a
    // spreadsheet's columns; the spacecraft line has no channel and no unit.
    QString text = QStringLiteral("\t%1 %2\t%3\t\n").arg(ui->Label28->text(), ui->Label1->text(), ui->Label2->text());
    // The texts come from the labels as they stand, so each number keeps the rounding and wording
    // shown on screen.
    for (const Quantity &q : quantities(*ui)) {
        QString caption = q.caption->text();
        if (q.minMax) // the window reads "... Tx Power  MAX  1.20  Watts"
            caption += QLatin1Char(' ') + q.minMax->text();
        // One arg() call fills all four fields at once, so a percent sign and digit in a label's
        // text is not taken for a placeholder. A missing unit leaves the last field empty but
        // keeps its tab, so the columns stay aligned.
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(q.number->text(), caption, q.value->text(), q.unit ? q.unit->text() : QString());
    }
    return text;
}

void TForm6::Button2Click()
{
    quenlar::FileDialogSettings settings;
    settings.title = QStringLiteral("Save Translated Telemetry");
    settings.filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
    settings.defaultSuffix = QStringLiteral("txt");
    settings.fileName = QStringLiteral("Translated_rstelem.txt");
    // An empty result means no name was chosen, and the save ends there without a message.
    const std::optional<QString> chosen = quenlar::askSaveFileName(this, settings);
    if (!chosen)
        return;

    // The optional holds a reason only when saving failed, so entering this branch is the failure
    // path.
    if (const auto reason = quenlar::saveFileSafely(*chosen, frameText().toUtf8()))
        quenlar::fail(QStringLiteral("Cannot save file \"%1\". %2").arg(*chosen, *reason));
}

void TForm6::Button3Click()
{
    QGuiApplication::clipboard()->setText(frameText());
}

void TForm6::Button4Click()
{
    // Prints the window itself, not the tabbed text that saving and copying use.
    quenlar::printWindow(this);
}

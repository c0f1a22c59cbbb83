#include "LegendUnit8.h"
#include "ui_LegendUnit8.h"

#include "HandlerWiring.h"
#include "Keys.h"

#include "PrintWindow.h"
#include "Scaling.h"
#include "WindowList.h"
#include <QKeySequence>

namespace {
// This window's own copy of the design every window shares (Scaling.h).
const quenlar::DesignSettings Design{};
} // namespace

TForm8 *Form8 = nullptr;

TForm8::TForm8(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm8>())
    , m_entry(this, QPoint(-1, 47))
{
    ui->setupUi(this);
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
    quenlar::onClick(ui->Button2, this, [this] { Button2Click(); });
    // Ctrl+P prints, as the window's "Print" does.
    quenlar::onKey(this, QKeySequence::Print, [this] { Button2Click(); });
    // For screen readers, each picture by its colour; its meaning is the
    // caption beside it.
    const std::pair<PictureBox *, const char *> pictures[] = {
        {ui->Image1, "green LED"},
        {ui->Image2, "red LED"},
        {ui->Image4, "yellow LED"},
        {ui->Image5, "blue LED"},
        {ui->Image3, "orange LED"},
        {ui->Image6, "purple LED"},
        {ui->Image7, "grey LED"},
    };
    for (const auto &[picture, name] : pictures)
        picture->setAccessibleName(QString::fromLatin1(name));
    FormCreate();
}

TForm8::~TForm8() = default;

void TForm8::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm8::Button1Click()
{
    close();
}

void TForm8::Button2Click()
{
    quenlar::printWindow(this);
}

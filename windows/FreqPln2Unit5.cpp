#include "FreqPln2Unit5.h"
#include "ui_FreqPln2Unit5.h"

#include "HandlerWiring.h"
#include "Scaling.h"
#include "WindowList.h"

namespace {
// This window's own copy of the design every window shares (Scaling.h).
const quenlar::DesignSettings Design{};
} // namespace

TForm5 *Form5 = nullptr;

TForm5::TForm5(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm5>())
    , m_entry(this, QPoint(157, 1))
{
    ui->setupUi(this);
    // "Close" first, although it stands right of "<< RS 12".
    quenlar::setKeyboardOrder(this, {ui->Button1, ui->Button2});
    FormCreate();
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
    quenlar::onClick(ui->Button2, this, [this] { Button2Click(); });
}

TForm5::~TForm5() = default;

void TForm5::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm5::Button1Click()
{
    close();
}

// Mirrors "RS 13 >>": shows the RS 12 plan and leaves this one open.
void TForm5::Button2Click()
{
    showRs12Plan();
}

#include "FreqPlnUnit4.h"
#include "ui_FreqPlnUnit4.h"

#include "HandlerWiring.h"
#include "Scaling.h"
#include "WindowList.h"

namespace {
// This window's own copy of the design every window shares (Scaling.h).
const quenlar::DesignSettings Design{};
} // namespace

TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm4>())
    , m_entry(this, QPoint(3, -2))
{
    ui->setupUi(this);
    FormCreate();
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
    quenlar::onClick(ui->Button2, this, [this] { Button2Click(); });
}

TForm4::~TForm4() = default;

void TForm4::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm4::Button1Click()
{
    close();
}

// Shows the RS 13 plan over this one; this window stays open behind it.
void TForm4::Button2Click()
{
    showRs13Plan();
}

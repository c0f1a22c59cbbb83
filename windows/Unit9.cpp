#include "Unit9.h"
#include "ui_Unit9.h"

#include "HandlerWiring.h"
#include "Scaling.h"
#include "WindowList.h"

namespace {
// This window's own copy of the design every window shares (Scaling.h).
const quenlar::DesignSettings Design{};
} // namespace

TForm9 *Form9 = nullptr;

TForm9::TForm9(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm9>())
    , m_entry(this, QPoint(192, 97))
{
    ui->setupUi(this);
    FormCreate();
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
}

TForm9::~TForm9() = default;

void TForm9::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm9::Button1Click()
{
    close(); // hides it: only the main window's closing ends the program
}

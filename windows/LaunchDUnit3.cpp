/*
 * Builds the launch data window from its form, scales it, and lets its one wired button close it.
 */
#include "LaunchDUnit3.h"
#include "ui_LaunchDUnit3.h"

#include "HandlerWiring.h"
#include "Scaling.h"
#include "WindowList.h"

namespace {
// This window's own copy of the design every window shares (Scaling.h).
const quenlar::DesignSettings Design{};
} // namespace

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm3>())
    , m_entry(this, QPoint(53, 205))
{
    ui->setupUi(this);
    FormCreate();
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
}

// Defined here because the unique_ptr's deleter needs the complete Ui::TForm3, which the header
// only declares.
TForm3::~TForm3() = default;

void TForm3::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm3::Button1Click()
{
    close();
}

#include "LegendUnit8.h"
#include "ui_LegendUnit8.h"

#include "HandlerWiring.h"
#include "PrintWindow.h"
#include "Scaling.h"
#include "WindowList.h"

namespace {
const quenlar::DesignSettings Design{/*DesignScreenWidth*/ 800, /*DesignScreenHeight*/ 600, /*FontReferenceWidth*/ 800};
}

TForm8 *Form8 = nullptr;

TForm8::TForm8(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm8)
{
    ui->setupUi(this);
    quenlar::placeWindow(this, QPoint(-1, 47));
    quenlar::registerWindow(this);
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
    quenlar::onClick(ui->Button2, this, [this] { Button2Click(); });
    FormCreate();
}

TForm8::~TForm8()
{
    quenlar::unregisterWindow(this);
    delete ui;
}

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

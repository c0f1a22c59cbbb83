#include "FreqPlnUnit4.h"
#include "ui_FreqPlnUnit4.h"

#include "FreqPln2Unit5.h"
#include "HandlerWiring.h"
#include "Scaling.h"
#include "WindowList.h"

namespace {
const quenlar::DesignSettings Design{/*DesignScreenWidth*/ 800, /*DesignScreenHeight*/ 600, /*FontReferenceWidth*/ 800};
}

TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm4)
{
    ui->setupUi(this);
    quenlar::placeWindow(this, QPoint(3, -2));
    quenlar::registerWindow(this);
    FormCreate();
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
    quenlar::onClick(ui->Button2, this, [this] { Button2Click(); });
}

TForm4::~TForm4()
{
    quenlar::unregisterWindow(this);
    delete ui;
}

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
    quenlar::showWindow(Form5);
}

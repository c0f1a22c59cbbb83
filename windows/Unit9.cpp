#include "Unit9.h"
#include "ui_Unit9.h"

#include "HandlerWiring.h"
#include "Scaling.h"
#include "WindowList.h"

namespace {
const quenlar::DesignSettings Design{/*DesignScreenWidth*/ 800, /*DesignScreenHeight*/ 600, /*FontReferenceWidth*/ 800};
}

TForm9 *Form9 = nullptr;

TForm9::TForm9(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm9)
{
    ui->setupUi(this);
    quenlar::placeWindow(this, QPoint(192, 97));
    quenlar::registerWindow(this);
    FormCreate();
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
}

TForm9::~TForm9()
{
    quenlar::unregisterWindow(this);
    delete ui;
}

void TForm9::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm9::Button1Click()
{
    close(); // hides it: only the main window's closing ends the program
}

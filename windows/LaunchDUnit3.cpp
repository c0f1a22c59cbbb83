#include "LaunchDUnit3.h"
#include "ui_LaunchDUnit3.h"

#include "HandlerWiring.h"
#include "Scaling.h"
#include "WindowList.h"

namespace {
const quenlar::DesignSettings Design{/*DesignScreenWidth*/ 800, /*DesignScreenHeight*/ 600, /*FontReferenceWidth*/ 800};
}

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm3)
{
    ui->setupUi(this);
    quenlar::placeWindow(this, QPoint(53, 205));
    quenlar::registerWindow(this);
    FormCreate();
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
}

TForm3::~TForm3()
{
    quenlar::unregisterWindow(this);
    delete ui;
}

void TForm3::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm3::Button1Click()
{
    close();
}

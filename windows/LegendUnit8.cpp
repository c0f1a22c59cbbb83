#include "LegendUnit8.h"
#include "ui_LegendUnit8.h"

#include "Failure.h"
#include "FormSupport.h"
#include "Scaling.h"

#include <QCloseEvent>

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

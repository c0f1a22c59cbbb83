#include "DataSampUnit2.h"
#include "ui_DataSampUnit2.h"

#include "Failure.h"
#include "FormSupport.h"
#include "Scaling.h"

#include <QCloseEvent>

namespace {
const quenlar::DesignSettings Design{/*DesignScreenWidth*/ 800, /*DesignScreenHeight*/ 600, /*FontReferenceWidth*/ 800};
}

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm2)
{
    ui->setupUi(this);
    quenlar::placeWindow(this, QPoint(181, 2));
    quenlar::registerWindow(this);
    FormCreate();
}

TForm2::~TForm2()
{
    quenlar::unregisterWindow(this);
    delete ui;
}

void TForm2::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm2::Button1Click() {}
void TForm2::Button2Click() {}

#include "FreqPln2Unit5.h"
#include "ui_FreqPln2Unit5.h"

#include "Failure.h"
#include "FormSupport.h"
#include "Scaling.h"

#include <QCloseEvent>

namespace {
const quenlar::DesignSettings Design{/*DesignScreenWidth*/ 800, /*DesignScreenHeight*/ 600, /*FontReferenceWidth*/ 800};
}

TForm5 *Form5 = nullptr;

TForm5::TForm5(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm5)
{
    ui->setupUi(this);
    quenlar::placeWindow(this, QPoint(157, 1));
    quenlar::registerWindow(this);
    FormCreate();
}

TForm5::~TForm5()
{
    quenlar::unregisterWindow(this);
    delete ui;
}

void TForm5::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

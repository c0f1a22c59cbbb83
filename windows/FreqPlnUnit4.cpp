#include "FreqPlnUnit4.h"
#include "ui_FreqPlnUnit4.h"

#include "Failure.h"
#include "FormSupport.h"
#include "Scaling.h"

#include <QCloseEvent>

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

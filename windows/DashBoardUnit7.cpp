#include "DashBoardUnit7.h"
#include "ui_DashBoardUnit7.h"

#include "Failure.h"
#include "FormSupport.h"
#include "Scaling.h"

#include <QCloseEvent>

namespace {
const quenlar::DesignSettings Design{/*DesignScreenWidth*/ 800, /*DesignScreenHeight*/ 600, /*FontReferenceWidth*/ 800};
}

TForm7 *Form7 = nullptr;

TForm7::TForm7(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm7)
{
    ui->setupUi(this);
    quenlar::placeWindow(this, QPoint(46, 0));
    quenlar::registerWindow(this);
    FormCreate();
}

TForm7::~TForm7()
{
    quenlar::unregisterWindow(this);
    delete ui;
}

void TForm7::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

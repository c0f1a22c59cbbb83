#include "AnswersUnit6.h"
#include "ui_AnswersUnit6.h"

#include "Failure.h"
#include "FormSupport.h"
#include "Scaling.h"

#include <QCloseEvent>

namespace {
const quenlar::DesignSettings Design{/*DesignScreenWidth*/ 800, /*DesignScreenHeight*/ 600, /*FontReferenceWidth*/ 800};
}

TForm6 *Form6 = nullptr;

TForm6::TForm6(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm6)
{
    ui->setupUi(this);
    quenlar::placeWindow(this, QPoint(30, 0));
    quenlar::registerWindow(this);
    FormCreate();
}

TForm6::~TForm6()
{
    quenlar::unregisterWindow(this);
    delete ui;
}

void TForm6::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

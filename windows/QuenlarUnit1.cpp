#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "Failure.h"
#include "FormSupport.h"
#include "Scaling.h"

#include <QCloseEvent>

namespace {
const quenlar::DesignSettings Design{/*DesignScreenWidth*/ 800, /*DesignScreenHeight*/ 600, /*FontReferenceWidth*/ 800};
}

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::TForm1)
{
    ui->setupUi(this);
    quenlar::placeWindow(this, QPoint(363, 4));
    quenlar::registerWindow(this);
    FormCreate();
}

TForm1::~TForm1()
{
    quenlar::unregisterWindow(this);
    delete ui;
}

void TForm1::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm1::Button1Click()
{
    quenlar::platform().endProgram(0);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, whatever else is shown.
    event->ignore();
    quenlar::guarded([this] { Button1Click(); });
}

// Filled in by the panel and file-reading work.
void TForm1::Button3Click() {}
void TForm1::Button4Click() {}
void TForm1::Button5Click() {}
void TForm1::ClearAllWindows1Click() {}
void TForm1::Launch1Click() {}
void TForm1::FrequencyPlans1Click() {}
void TForm1::PlayWaveFile1Click() {}
void TForm1::DataSample1Click() {}
void TForm1::Open1Click() {}
void TForm1::Save1Click() {}
void TForm1::Legend1Click() {}

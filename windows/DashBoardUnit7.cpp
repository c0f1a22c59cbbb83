#include "DashBoardUnit7.h"
#include "ui_DashBoardUnit7.h"

#include "Conversion.h"
#include "HandlerWiring.h"
#include "LegendUnit8.h"
#include "PrintWindow.h"
#include "Scaling.h"
#include "WindowList.h"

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
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
    quenlar::onClick(ui->Button2, this, [this] { Button2Click(); });
    quenlar::onClick(ui->Button3, this, [this] { Button3Click(); });
    quenlar::onClick(ui->Button4, this, [this] { Button4Click(); });
    ui->Button1->setFocus(); // the first control in the order of tabbing
    FormCreate();
    // A long file name pushes the file date aside rather than running into it.
    keepRightOf(ui->Label43, ui->Label44, 8);
    for (int number : telemetry::dashboardLabels())
        m_runLabels.insert(number, findChild<AutoLabel *>(QStringLiteral("Label%1").arg(number)));
}

TForm7::~TForm7()
{
    quenlar::unregisterWindow(this);
    delete ui;
}

AutoLabel *TForm7::runLabel(int number) const
{
    AutoLabel *label = m_runLabels.value(number);
    Q_ASSERT(label);
    return label;
}

void TForm7::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

void TForm7::Button1Click()
{
    close();
}

void TForm7::Button4Click()
{
    quenlar::showWindow(Form8);
}

void TForm7::Button2Click()
{
    quenlar::printWindow(this);
}

void TForm7::Button3Click()
{
    quenlar::copyWindowImage(this);
}

#pragma once

#include <QWidget>

namespace Ui {
class TForm5;
}

class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm5 *ui;

    void FormCreate();
    void Button1Click();               // "Close"
    void Button2Click();               // "<< RS 12"
};

extern TForm5 *Form5;

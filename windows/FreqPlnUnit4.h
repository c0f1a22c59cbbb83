#pragma once

#include <QWidget>

namespace Ui {
class TForm4;
}

class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);
    ~TForm4() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm4 *ui;

    void FormCreate();
    void Button1Click();               // "Close"
    void Button2Click();               // "RS 13 >>"
};

extern TForm4 *Form4;

#pragma once

#include <QWidget>

namespace Ui {
class TForm2;
}

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm2 *ui;

    void FormCreate();
    void Button1Click();               // "Play CW Recording "
    void Button2Click();               // "Close"
};

extern TForm2 *Form2;

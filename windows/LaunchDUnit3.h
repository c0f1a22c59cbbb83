#pragma once

#include <QWidget>

namespace Ui {
class TForm3;
}

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm3 *ui;

    void FormCreate();
    void Button1Click();               // "Close"
};

extern TForm3 *Form3;

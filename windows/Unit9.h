#pragma once

#include <QWidget>

namespace Ui {
class TForm9;
}

class TForm9 : public QWidget {
    Q_OBJECT
public:
    explicit TForm9(QWidget *parent = nullptr);
    ~TForm9() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm9 *ui;

    void FormCreate();
    void Button1Click();               // "Close."
};

extern TForm9 *Form9;

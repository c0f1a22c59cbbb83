#pragma once

#include <QMainWindow>

namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm1 *ui;

    void FormCreate();
    void Button1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
};

extern TForm1 *Form1;

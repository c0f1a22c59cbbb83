#pragma once

#include <QWidget>

namespace Ui {
class TForm8;
}

class TForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);
    ~TForm8() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm8 *ui;

    void Button1Click(); // "Close"
    void Button2Click(); // "Print"
    void FormCreate();
};

extern TForm8 *Form8;

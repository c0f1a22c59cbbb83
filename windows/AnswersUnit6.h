#pragma once

#include <QWidget>

namespace Ui {
class TForm6;
}

class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);
    ~TForm6() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm6 *ui;

    void FormCreate();
};

extern TForm6 *Form6;

#pragma once

#include <QWidget>

namespace Ui {
class TForm7;
}

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget *parent = nullptr);
    ~TForm7() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm7 *ui;

    void Button1Click(); // "Close"
    void Button4Click(); // "Legend"
    void Button2Click(); // "Print"
    void FormCreate();
    void Button3Click(); // "Clipboard": the Dashboard's image
};

extern TForm7 *Form7;

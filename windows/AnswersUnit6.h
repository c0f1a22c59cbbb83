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

    void Button1Click(); // "Close"
    void Button5Click(); // "Dash"
    void FormCreate();
    void Button2Click(); // "Save": the translated frame as a text file
    void Button3Click(); // "Clipboard": the translated frame as text
    void Button4Click(); // "Print"

    // The translated frame as the window shows it: one line per quantity,
    // channel, caption, value and unit separated by tabs.
    QString frameText() const;
};

extern TForm6 *Form6;

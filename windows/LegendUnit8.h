#pragma once
// TForm8, "Legend": what the Dashboard's colours mean.

#include <QWidget>

namespace Ui {
class TForm8;
}

class TForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);
    ~TForm8() override;

    // Public so that tests reach the controls.
    Ui::TForm8 *ui;

    void Button1Click(); // "Close"
    void Button2Click(); // "Print"
    void FormCreate();
};

extern TForm8 *Form8;

#pragma once
// TForm8, "Legend": what the Dashboard's colours mean.

#include "WindowList.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TForm8;
}

class TForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);
    ~TForm8() override;

    // Public so that tests reach the controls.
    std::unique_ptr<Ui::TForm8> ui;

    void Button1Click(); // "Close"
    void Button2Click(); // "Print"
    void FormCreate();

private:
    quenlar::WindowEntry m_entry;
};

extern TForm8 *Form8;

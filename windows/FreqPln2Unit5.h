#pragma once
// TForm5, "RS Frequency Plans for Operation": the RS 13 frequency plan.

#include "WindowList.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TForm5;
}

class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    // Public so that tests reach the controls.
    std::unique_ptr<Ui::TForm5> ui;

    void FormCreate();
    void Button1Click(); // "Close"
    void Button2Click(); // "<< RS 12"
    // Shows the RS 12 plan; the window set connects it.
    std::function<void()> showRs12Plan;

private:
    quenlar::WindowEntry m_entry;
};

extern TForm5 *Form5;

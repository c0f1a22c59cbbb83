#pragma once
// TForm4, "RS Frequency Plans for Operation": the RS 12 frequency plan.

#include "WindowList.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TForm4;
}

class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);
    ~TForm4() override;

    // Public so that tests reach the controls.
    std::unique_ptr<Ui::TForm4> ui;

    void FormCreate();
    void Button1Click(); // "Close"
    void Button2Click(); // "RS 13 >>"
    // Shows the RS 13 plan; the window set connects it.
    std::function<void()> showRs13Plan;

private:
    quenlar::WindowEntry m_entry;
};

extern TForm4 *Form4;

#pragma once
// TForm9, "Read ERROR !": shown with a beep when "Read" cannot use a file.

#include "WindowList.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TForm9;
}

class TForm9 : public QWidget {
    Q_OBJECT
public:
    explicit TForm9(QWidget *parent = nullptr);
    ~TForm9() override;

    // Public so that tests reach the controls.
    std::unique_ptr<Ui::TForm9> ui;

    void FormCreate();
    void Button1Click(); // "Close."

private:
    quenlar::WindowEntry m_entry;
};

extern TForm9 *Form9;

#pragma once
// TForm3, "RS 12/13 Launch Data": the satellites' launch data.

#include "WindowList.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TForm3;
}

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    // Public so that tests reach the controls.
    std::unique_ptr<Ui::TForm3> ui;

    void FormCreate();
    void Button1Click(); // "Close"

private:
    quenlar::WindowEntry m_entry;
};

extern TForm3 *Form3;

#pragma once
// TForm2, "RS 12 Decoded CW Telemetry Data Sample": a decoded frame and the
// player bar for the CW recording it came from.

#include "WindowList.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TForm2;
}

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // Public so that tests reach the controls.
    std::unique_ptr<Ui::TForm2> ui;

    void FormCreate();
    void Button1Click(); // "Play CW Recording "
    void Button2Click(); // "Close"

private:
    quenlar::WindowEntry m_entry;
};

extern TForm2 *Form2;

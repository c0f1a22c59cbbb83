#pragma once
// TForm6, "Translated Radio Sputnik 12/13 CW Telemetry": the Answers window,
// the translated frame as a table of values.

#include "WindowList.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class AutoLabel;

namespace Ui {
class TForm6;
}

class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);
    ~TForm6() override;

    // Public so that tests reach the controls.
    std::unique_ptr<Ui::TForm6> ui;

    void Button1Click(); // "Close"
    void Button5Click(); // "Dash"
    // The main window's file-date step, which "Dash" runs first; the window
    // set connects it. A failure in it ends "Dash".
    std::function<void()> fileDateStep;
    void FormCreate();
    void Button2Click(); // "Save": the translated frame as a text file
    void Button3Click(); // "Clipboard": the translated frame as text
    void Button4Click(); // "Print"

    // The translated frame as the window shows it: one line per quantity,
    // channel, caption, value and unit separated by tabs.
    QString frameText() const;

    // The label a conversion run writes by its number (telemetry::answerLabels).
    AutoLabel *runLabel(int number) const;

private:
    QHash<int, AutoLabel *> m_runLabels;

    quenlar::WindowEntry m_entry;
};

extern TForm6 *Form6;

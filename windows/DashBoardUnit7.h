#pragma once
// TForm7, "RS Dashboard for Raadio Sputnik 12/13 by Velmar Dranwick QX9ZRT":
// the Dashboard, the translated frame as LEDs and value fields.

#include "WindowList.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

class PictureBox;

class AutoLabel;

namespace Ui {
class TForm7;
}

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget *parent = nullptr);
    ~TForm7() override;

    // Public so that the main window's handlers reach the controls, as the
    // design has them do (Form7->ui->Label43 ...), and so that tests do.
    std::unique_ptr<Ui::TForm7> ui;

    void Button1Click(); // "Close"
    void Button4Click(); // "Legend"
    void Button2Click(); // "Print"
    void FormCreate();
    void Button3Click(); // "Clipboard": the Dashboard's image

    // The label a conversion run writes by its number (telemetry::dashboardLabels).
    AutoLabel *runLabel(int number) const;

    static constexpr int LedCount = 19;
    // Tells screen readers whether the LED picture Image1 ... Image19 is lit:
    // its name is its row's caption and "on" or "off".
    void describeLed(int image, bool lit);

private:
    QHash<int, AutoLabel *> m_runLabels;
    void nameControls();

    std::array<PictureBox *, LedCount> m_leds{};
    std::array<QString, LedCount> m_ledCaptions;

    quenlar::WindowEntry m_entry;
};

extern TForm7 *Form7;

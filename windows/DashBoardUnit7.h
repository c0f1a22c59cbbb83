#pragma once
// TForm7, "RS Dashboard for Raadio Sputnik 12/13 by Velmar Dranwick QX9ZRT":
// the Dashboard, the translated frame as LEDs and value fields.

#include "WindowList.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

class AutoLabel;
class PictureBox;
class QLineEdit;

namespace Ui {
class TForm7;
}

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget *parent = nullptr);
    ~TForm7() override;

    // Public so that tests reach the controls.
    std::unique_ptr<Ui::TForm7> ui;

    void Button1Click(); // "Close"
    void Button4Click(); // "Legend"
    void Button2Click(); // "Print"
    void FormCreate();
    void Button3Click(); // "Clipboard": the Dashboard's image

    // The label a conversion run writes by its number (telemetry::dashboardLabels).
    AutoLabel *runLabel(int number) const;

    // What the other windows write here: the telemetry source's name
    // (Label43) and its date as text (Label44).
    void setSourceCaption(const QString &text);
    void setFileDate(const QString &text);

    static constexpr int LedCount = 19;
    static constexpr int FieldCount = 15;
    // Loads the lit or the unlit LED picture from the working directory into
    // Image1 ... Image19; a picture that cannot be loaded leaves the old one
    // and fails.
    void setLed(int image, bool lit);
    // Tells screen readers whether the LED picture Image1 ... Image19 is lit:
    // its name is its row's caption and "on" or "off".
    void describeLed(int image, bool lit);
    // Writes a value into Edit1 ... Edit15.
    void setField(int edit, const QString &text);

private:
    QHash<int, AutoLabel *> m_runLabels;
    void nameControls();

    std::array<PictureBox *, LedCount> m_leds{};
    std::array<QString, LedCount> m_ledCaptions;
    std::array<QLineEdit *, FieldCount> m_fields{};

    quenlar::WindowEntry m_entry;
};

extern TForm7 *Form7;

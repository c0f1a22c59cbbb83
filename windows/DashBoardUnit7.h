#pragma once

#include <QString>
#include <QWidget>
#include <array>

class PictureBox;

namespace Ui {
class TForm7;
}

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget *parent = nullptr);
    ~TForm7() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm7 *ui;

    void Button1Click(); // "Close"
    void Button4Click(); // "Legend"
    void Button2Click(); // "Print"
    void FormCreate();
    void Button3Click(); // "Clipboard": the Dashboard's image

    static constexpr int LedCount = 19;
    // Tells screen readers whether the LED picture Image1 ... Image19 is lit:
    // its name is its row's caption and "on" or "off".
    void describeLed(int image, bool lit);

private:
    void nameControls();

    std::array<PictureBox *, LedCount> m_leds{};
    std::array<QString, LedCount> m_ledCaptions;
};

extern TForm7 *Form7;

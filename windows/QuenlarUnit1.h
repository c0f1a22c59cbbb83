#pragma once

#include "Catalogue.h"

#include <QMainWindow>

namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Public so that other windows' handlers reach the controls, as the
    // design has them do (Form6->ui->Label4 ...).
    Ui::TForm1 *ui;

    // The conversion state (ChannelCode, ChannelReading, the remembered
    // states and values, SatelliteNumber) lasts for the whole run.
    telemetry::ConversionState conversion;

    void FormCreate();
    void Button1Click();               // "Exit", "Quit"
    void Button2Click();               // "Channel", "Convert Now": the conversion run
    void Button3Click();               // "Read"
    void Button4Click();               // "Save"
    void Button5Click();               // hidden: marks "Manual Entry"
    void Button6Click();               // hidden: the file-date step
    void Button7Click();               // "Dash"
    void ClearAllWindows1Click();
    void Launch1Click();
    void FrequencyPlans1Click();
    void PlayWaveFile1Click();
    void DataSample1Click();
    void Open1Click();
    void Save1Click();
    void Legend1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
};

extern TForm1 *Form1;

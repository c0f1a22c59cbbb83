#pragma once
// TForm1, "Quenlar     QX9ZRT 2002": the main window, with the sixteen channel
// rows, the spacecraft selector, the menu and the "Read" and "Save" commands.

#include "Catalogue.h"
#include "FileDialog.h"
#include "WindowList.h"

#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <memory>

namespace quenlar {
struct PanelRequest;
}
namespace telemetry {
struct ReadResult;
struct TelemetryRecord;
} // namespace telemetry

class QComboBox;
class QLineEdit;

namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Public so that tests reach the controls.
    std::unique_ptr<Ui::TForm1> ui;

    // The conversion state (ChannelCode, ChannelReading, the remembered
    // states and values, SatelliteNumber) lasts for the whole run.
    telemetry::ConversionState conversion;

    // The file dialogs keep their settings and last name between uses.
    quenlar::FileDialog OpenDialog1{quenlar::FileDialog::Open};
    quenlar::FileDialog SaveDialog1{quenlar::FileDialog::Save};

    // Full path of the file that "Read" read last with success; the file
    // date is taken from it (empty until a file was read).
    QString lastReadFile;
    // When the panel's frame was pasted: its date on the Dashboard while the
    // source caption reads "Pasted Text" (invalid before any paste).
    QDateTime pastedAt;

    // Channel n's code field and number field, n = 1 ... 16.
    QComboBox *codeField(int n) const;
    QLineEdit *numberField(int n) const;

    void FormCreate();
    void Button1Click(); // "Exit", "Quit"
    void Button2Click(); // "Channel", "Convert Now": the conversion run
    void Button3Click(); // "Read"
    void Button4Click(); // "Save"
    void Button5Click(); // hidden: marks "Manual Entry"
    void Button6Click(); // hidden: the file-date step
    void Button7Click(); // "Dash"
    void ClearAllWindows1Click();
    void Launch1Click();
    void FrequencyPlans1Click();
    void PlayWaveFile1Click();
    void DataSample1Click();
    void Open1Click();
    void Save1Click();
    void Legend1Click();
    void Frames1Click();   // "Frames": every frame of the last file or decode
    void FrameLog1Click(); // "Frame Log": every frame logged
    // The Decode menu.
    void DecodeRecording1Click();
    void Listen1Click();
    void PasteFrame1Click();        // "Paste Frame": a decoder's text from the clipboard
    void ImportDecoderText1Click(); // "Import Decoder Text...": the same from a text file
    // The Help menu: the user's guide in a window of its own, and the
    // program's version, licence and what it decodes.
    void QuenlarHelp1Click();
    void AboutQuenlar1Click();
    // "Log Every Frame": the frame log on or off, remembered between runs.
    void LogEveryFrame1Click();
    // Turns the frame log on or off; set by the window set.
    std::function<void(bool)> logEveryFrame;
    static bool logsEveryFrame();   // as remembered: on unless turned off
    bool loggingEveryFrame() const; // as the menu shows it
    // "Clock Times in Local Time": frames' clock times in local time rather
    // than UTC, in every window and file, remembered between runs.
    void ClockTimesInLocalTime1Click();

    // "To Panel" of the CW Decoder and Frames windows: a decoded frame's
    // record goes into the panel exactly as "Read" writes it, with its source
    // as the source caption and the Dashboard's file name, the file date
    // following its path (the clock when it has none), and this window comes
    // to the front; a record of a telemetry file is refused as "Read" refuses
    // it (beep, Read Error window). Then the conversion runs, when asked.
    void takePanelRequest(const quenlar::PanelRequest &request);

    // The panel's change handlers, wired to the fields' signals in
    // wireHandlers(). Edit1Change ... Edit16Change and ComboBox1Change ...
    // ComboBox16Change forward to the shared routine of their kind with the
    // channel number.
    void EditChange(int n);
    void ComboBoxChange(int n);
    void ComboBox17Change();
    void Edit1Change() { EditChange(1); }
    void Edit2Change() { EditChange(2); }
    void Edit3Change() { EditChange(3); }
    void Edit4Change() { EditChange(4); }
    void Edit5Change() { EditChange(5); }
    void Edit6Change() { EditChange(6); }
    void Edit7Change() { EditChange(7); }
    void Edit8Change() { EditChange(8); }
    void Edit9Change() { EditChange(9); }
    void Edit10Change() { EditChange(10); }
    void Edit11Change() { EditChange(11); }
    void Edit12Change() { EditChange(12); }
    void Edit13Change() { EditChange(13); }
    void Edit14Change() { EditChange(14); }
    void Edit15Change() { EditChange(15); }
    void Edit16Change() { EditChange(16); }
    void ComboBox1Change() { ComboBoxChange(1); }
    void ComboBox2Change() { ComboBoxChange(2); }
    void ComboBox3Change() { ComboBoxChange(3); }
    void ComboBox4Change() { ComboBoxChange(4); }
    void ComboBox5Change() { ComboBoxChange(5); }
    void ComboBox6Change() { ComboBoxChange(6); }
    void ComboBox7Change() { ComboBoxChange(7); }
    void ComboBox8Change() { ComboBoxChange(8); }
    void ComboBox9Change() { ComboBoxChange(9); }
    void ComboBox10Change() { ComboBoxChange(10); }
    void ComboBox11Change() { ComboBoxChange(11); }
    void ComboBox12Change() { ComboBoxChange(12); }
    void ComboBox13Change() { ComboBoxChange(13); }
    void ComboBox14Change() { ComboBoxChange(14); }
    void ComboBox15Change() { ComboBoxChange(15); }
    void ComboBox16Change() { ComboBoxChange(16); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void nameFields();
    void wireHandlers();
    // Alt and a menu's first letter opens it, as mnemonics would, without an
    // "&" in the menus' specified texts.
    void wireMenuKeys();
    void readError();
    // What "Read" does with the outcome of reading `path`; false when refused.
    bool takeRead(const telemetry::ReadResult &read, const QString &path);
    // One record of the telemetry file at `path` as "Read" writes it.
    bool recordToPanel(const telemetry::TelemetryRecord &record, const QString &path);
    // What "Read" writes for a record that passed, naming its source.
    void writeRecord(const telemetry::ReadResult &read, const QString &sourceName);
    // Puts the frames of a decoder's text into the panel (the last complete
    // one) and the decoder window (the others); `source` names the text.
    // True when a frame went into the panel; `whatHoldsIt` opens the messages.
    bool takeDecoderText(const QByteArray &text, const QString &source, const QString &whatHoldsIt);

    std::array<QComboBox *, telemetry::ChannelCount> m_codeFields{};
    std::array<QLineEdit *, telemetry::ChannelCount> m_numberFields{};

    quenlar::WindowEntry m_entry;
};

// A command's write into a code field or the selector, as "Read" makes it:
// the text goes in as given, the list's selection follows it, and no change
// handler runs.
void writeCommandText(QComboBox *combo, const QString &text);
// The index of the list item that matches a text, ignoring case; -1 for none.
int matchingItem(const QComboBox *combo, const QString &text);

extern TForm1 *Form1;

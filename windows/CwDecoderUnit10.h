#pragma once
// TForm10, "CW Decoder": shows what the decoder hears in a recording or,
// live, an audio input (the decoding itself is the frames layer's FrameHub):
// a waterfall, the text, and a table of the frames found, each of which can
// go into the main window's panel or into a telemetry file. Made on first
// use, not at start-up.

#include "CwFrameTable.h"
#include "Decoder.h"
#include "RecentText.h"
#include "WindowList.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace Ui {
class TForm10;
}

class TForm10 : public QWidget {
    Q_OBJECT
public:
    explicit TForm10(QWidget *parent = nullptr);
    ~TForm10() override;

    // The window, made the first time it is asked for.
    static TForm10 *instance();
    // The window gone again, if it was made (the window set's end).
    static void destroyInstance();

    // Public so that tests reach the controls.
    Ui::TForm10 *ui;
    quenlar::CwFrameTable frames;

    // Starts decoding a recording off the GUI thread, after clearing what
    // was shown; an earlier decode still running is cancelled first.
    void decodeRecording(const QString &path);
    // Several, one after another as one decode with one Cancel.
    void decodeRecordings(const QStringList &paths);
    // Starts decoding the audio input the user picks (a sound input or UDP
    // audio from an SDR program), live, until "Stop" or the window closes.
    void listen();
    void StopListeningClick(); // "Stop"
    bool listening() const;
    // From the start of a recording's decode until the window has shown its end.
    bool decoding() const;

    // Frames found elsewhere (pasted text), added to the table.
    void addFrames(const std::vector<quenlar::cw::Frame> &found, const QString &source);

    void ToPanelClick();      // "To Panel", and a double-click on a frame
    void SaveFramesClick();   // "Save Frames..."
    void CancelDecodeClick(); // "Cancel"

    // What the decoder reports, wherever it runs; called on the GUI thread.
    void showText(const quenlar::cw::TextCharacter &character);
    void showFrame(const quenlar::FoundFrame &found);
    void showStatus(const quenlar::cw::Status &status);
    void showSpectrum(const quenlar::cw::SpectrumLine &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void clearShown();
    void showProgress(double done, double total);
    void recordingStarted(const QString &name, int index, int count);
    void decodeEnded(const QString &error, bool cancelled);
    void listeningStopped(const QString &failure);
    void holdTone();
    void holdSpeed();
    // The decode's frames as their pass read them, marked where it helped.
    void showPass();
    // A recording's frames found anew, at the speed they fit, in place of its rows.
    void showRefound(const QString &path, double wpm);
    void appendFree(const quenlar::cw::TextCharacter &character);
    void describeDoubts();
    // The size the window opens at, on a screen with room: every column of
    // its table whole.
    QSize wantedSize(int groupWidth) const;
    // The progress bar's text, shortened to fit, the whole in its tooltip.
    void setProgressText(const QString &text);
    void elideProgress();
    // The text's last line in view.
    void scrollTextToEnd();

    // What is decoded now: the recording's name, "CW Decoder" live; with
    // several, which of how many ("pass.wav, 2 of 3").
    QString m_recordingName;
    int m_recordingIndex = 0;
    int m_recordingCount = 1;
    QString m_progressText; // whole, as the bar's tooltip says it
    double m_tone = 0;
    // Free text shown lately, so a frame that ends can take the place of its
    // own characters.
    quenlar::RecentText m_recent;
    int m_doubtful = 0;
    quenlar::WindowEntry m_entry;
};

extern TForm10 *Form10;

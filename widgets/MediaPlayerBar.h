#pragma once
// The player bar: nine buttons over one wave audio device, and beside them
// the position and length of the recording ("0:12 / 1:05"). The bar enables
// the buttons that suit the device and its state by itself; the window only
// sets the file name, opens and closes the device, and shows or hides the bar.

#include "WaveAudio.h"

#include <QAbstractButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>

class QLabel;

class MediaPlayerBar : public QWidget {
    Q_OBJECT
public:
    // In the order they stand from left to right.
    enum Button { btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject };
    static constexpr int ButtonCount = 9;

    explicit MediaPlayerBar(QWidget *parent = nullptr);
    ~MediaPlayerBar() override;

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }

    // Opens the device on the file name, stopped at the start (a device that
    // is open is closed first). A file the device refuses is a failure.
    void open();
    // Closes the device, stopping the sound at once; nothing when none is open.
    void close();

    quenlar::WaveAudio::Mode mode() const { return m_device.mode(); }
    quenlar::WaveAudio &device() { return m_device; }
    QAbstractButton *button(Button which) const { return m_buttons[which]; }
    // "0:12 / 1:05", the position and the length; "-:-- / -:--" with no
    // device open. Shown beside the buttons, and followed while it plays.
    QString positionText() const;
    QLabel *positionLabel() const { return m_time; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void enableButtons();
    void showPosition();
    int timeWidth() const;

    QString m_fileName;
    quenlar::WaveAudio m_device;
    std::array<QAbstractButton *, ButtonCount> m_buttons{};
    QLabel *m_time = nullptr;
    QTimer m_timer;
};

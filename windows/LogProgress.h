#pragma once
// A long file's frames going into the frame log: a small window with the
// share done and a Cancel that stops the logging (the frames logged so far
// stay; the file read again logs the rest). Not modal: the program goes on.

#include <QObject>
#include <QPointer>

#include <QProgressDialog>

namespace quenlar {

class FrameLogger;

class LogProgress : public QObject {
    Q_OBJECT
public:
    explicit LogProgress(FrameLogger &logger, QObject *parent = nullptr);
    ~LogProgress() override;
    // The window while a file is logged, else null.
    QProgressDialog *window() const { return m_window; }

private:
    void show(long long done, long long total);

    FrameLogger &m_logger;
    QPointer<QProgressDialog> m_window;
    bool m_stopping = false;
};

} // namespace quenlar

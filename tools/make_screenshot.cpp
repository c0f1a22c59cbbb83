// Makes the README's pictures of the program: the real windows, built as the
// program builds them, read the sample frame from a telemetry file and are
// grabbed into PNG files.
//
//   make_screenshot MAIN.png [DASHBOARD.png]
//
// Runs on any Qt platform, offscreen included. The desktop's services go
// through a platform of its own, so that the pictures depend neither on the
// screen nor on the day they are made: an 800 x 600 screen at 96 dpi (the
// windows' designed size), a fixed file date, and no dialog or error box
// that would wait for a user.
#include "ApplicationSetUp.h"
#include "DashBoardUnit7.h"
#include "DecoderText.h"
#include "FrameRecord.h"
#include "HandlerWiring.h"
#include "Platform.h"
#include "QuenlarUnit1.h"
#include "WindowSet.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

// The frame of the program's Data Sample window, as the beacon sends it.
const char SampleFrame[] = "rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 "
                           "aid29 ank24 aak38 amk32 mik45 mnk46 mak00 mmd89 rs12";
// When the telemetry file was written, which the Dashboard shows as the frame's date.
const QDateTime FileDate(QDate(2023, 3, 2), QTime(11, 15, 1));

class ScreenshotPlatform : public quenlar::Platform {
public:
    explicit ScreenshotPlatform(QString file)
        : m_file(std::move(file))
    {
    }

    QString failure; // the first error the program wanted to show

    void showError(const QString &message) override { fail(message); }
    void showMessage(const QString &message) override { fail(message); }
    void beep() override { }
    std::optional<QString> openFileName(QWidget *, const quenlar::FileDialogSettings &) override { return m_file; }
    std::optional<QString> saveFileName(QWidget *, const quenlar::FileDialogSettings &) override
    {
        return std::nullopt;
    }
    std::optional<QStringList> openFileNames(QWidget *, const quenlar::FileDialogSettings &) override
    {
        return std::nullopt;
    }
    QSize screenSize() override { return QSize(800, 600); }
    int screenLogicalDpi() override { return 96; }
    QDateTime now() override { return FileDate; }

private:
    void fail(const QString &message)
    {
        if (failure.isEmpty())
            failure = message;
    }
    QString m_file;
};

// The frame as one record of a telemetry file, written as the program and
// quenlar-decode write one, named after the Data Sample window's recording.
QByteArray sampleRecord()
{
    const std::vector<quenlar::cw::TextFrame> frames = quenlar::cw::framesInText(SampleFrame);
    if (frames.empty())
        return QByteArray();
    return QByteArray::fromStdString(quenlar::cw::telemetryRecord(frames.front().frame, "RS12_230302cw.Wav"));
}

bool copyFile(const QString &from, const QString &to)
{
    if (QFile::copy(from, to))
        return true;
    std::fprintf(stderr, "make_screenshot: cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
    return false;
}

bool save(QWidget *window, const QString &path)
{
    if (window->grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "make_screenshot: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: make_screenshot MAIN.png [DASHBOARD.png]\n");
        return 2;
    }
    // Where to write, before the working folder changes.
    const QString mainPng = QFileInfo(args[1]).absoluteFilePath();
    const QString dashPng = args.size() > 2 ? QFileInfo(args[2]).absoluteFilePath() : QString();

    // A working folder as the program's own: the LED pictures by bare name,
    // and the user's data and settings folders inside it, so that the frame
    // log and the remembered choices of whoever runs this stay untouched.
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QDir run(QStringLiteral(QUENLAR_RUN_DIR));
    for (const char *picture : {"GreenLedRound.bmp", "RedLedRound.bmp"})
        if (!copyFile(run.filePath(QLatin1String(picture)), work.filePath(QLatin1String(picture))))
            return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath(QStringLiteral("config"))));
    QDir::setCurrent(work.path());

    const QString telemetry = work.filePath(QStringLiteral("rstelem1.txt"));
    {
        QFile file(telemetry);
        if (!file.open(QIODevice::WriteOnly) || file.write(sampleRecord()) <= 0 || !file.flush())
            return 1;
        file.close();
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(FileDate, QFileDevice::FileModificationTime))
            return 1;
    }

    ScreenshotPlatform platform(telemetry);
    quenlar::ScopedPlatform scoped(platform);
    quenlar::setUpApplication();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    bool ok = true;
    {
        quenlar::WindowSet windows;
        windows.showMain();
        // "Read" takes the file, "Dash" translates the frame and shows the Dashboard.
        quenlar::guarded([] {
            Form1->Button3Click();
            Form1->Button7Click();
        });
        QApplication::processEvents();
        if (!platform.failure.isEmpty()) {
            std::fprintf(stderr, "make_screenshot: %s\n", qPrintable(platform.failure));
            return 1;
        }
        ok = save(Form1, mainPng) && (dashPng.isEmpty() || save(Form7, dashPng));
    }
    return ok ? 0 : 1;
}

// The sound, print, decoder and plot modules: found beside the program, and a clear reason
// when they are not there, instead of a crash at the first play or print.
#include "DecoderModule.h"
#include "LazyModule.h"
#include "PlotModule.h"
#include "PrintModule.h"
#include "SoundModule.h"
#include "WaveAudio.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace quenlar;

namespace {
// Run as a child from a copy of this program: reports what it could load.
int reportModules()
{
    QString why;
    std::printf("sound: %s\n", soundModule(&why) ? "loaded" : qPrintable(why));
    why.clear();
    std::printf("print: %s\n", printModule(&why) ? "loaded" : qPrintable(why));
    why.clear();
    std::printf("decoder: %s\n", decoderModule(&why) ? "loaded" : qPrintable(why));
    why.clear();
    std::printf("plot: %s\n", plotModule(&why) ? "loaded" : qPrintable(why));
    WaveAudio audio;
    std::printf("play: %s\n", qPrintable(audio.open(QStringLiteral("RS12_230302cw.Wav"))));
    return 0;
}
} // namespace

class ModulesTest : public QObject {
    Q_OBJECT
private slots:
    void foundBesideTheProgram();
    void missingModulesAreNamedNotFatal();
};

void ModulesTest::foundBesideTheProgram()
{
    QString why;
    QVERIFY2(soundModule(&why), qPrintable(why));
    QVERIFY2(printModule(&why), qPrintable(why));
    QVERIFY2(decoderModule(&why), qPrintable(why));
    QVERIFY2(plotModule(&why), qPrintable(why));
    // A file the decoder cannot read comes back as a reason, not an exception.
    const CwFileResult unread = decoderModule(nullptr)->decodeFile("/nonexistent.wav", {}, {}, {});
    QVERIFY(!unread.error.empty());
    // Reading a file goes through the sound module too.
    const PcmRecording none = soundModule(nullptr)->readPcm16(QStringLiteral("/nonexistent.wav"), 1 << 20);
    QVERIFY(!none.error.isEmpty());
}

void ModulesTest::missingModulesAreNamedNotFatal()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("tst_modules"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QProcess child;
    child.setWorkingDirectory(dir.path());
    child.start(copy, {QStringLiteral("--report")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("sound: The program's module \"quenlar-sound\" could not be loaded (")),
        qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("print: The program's module \"quenlar-print\" could not be loaded (")),
        qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("decoder: The program's module \"quenlar-decoder\" could not be loaded (")),
        qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("plot: The program's module \"quenlar-plot\" could not be loaded (")),
        qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral(
                 "play: Cannot open the recording \"RS12_230302cw.Wav\". The program's module \"quenlar-sound\"")),
        qPrintable(out));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--report") == 0)
        return reportModules();
    ModulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modules.moc"

// The Debian package as a user gets it: unpacked into a temporary root with
// dpkg-deb, its files and metadata checked, and the program started the way
// its menu entry says (its Exec, in its Path, both under the root) on the
// offscreen platform. An agent library preloaded into that program presses
// "Channel" and reports whether every Dashboard LED loaded from the files.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds the menu entry in the unpacked tree. The rows of holds_data and validators_data spell the
// same name out, so a change here has to be made there too.
const QString AppId = QStringLiteral("org.quenlar.Quenlar");

// Runs a program to its end; its exit code, or -1 when it did not end normally.
int run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    // Standard error goes into `output` as well, so a failing check shows a tool's complaints and
    // validators() can search them for warnings.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Two minutes at most. A program still running after that is killed when `process` is
    // destroyed on return.
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        // Here the caller gets the reason in place of the program's own output, so its failure
        // message still says something.
        if (output)
            *output = program + QStringLiteral(": ") + process.errorString();
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // After a crash the exit code means nothing, so -1 stands in for it and cannot be taken for
    // success.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The keys of a desktop file's [Desktop Entry] group.
QMap<QString, QString> desktopEntry(const QString &path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    // An unreadable file gives an empty map, which then fails the caller's comparisons of Exec and
    // Path.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inEntry = false;
    // A group line switches `inEntry` on or off, so keys of later groups cannot replace those of
    // the main one. A line is split at its first equals sign: "Exec=a=b" gives the key "Exec" and
    // the value "a=b".
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

} // namespace

// Qt Test runs initTestCase first and skips the tests if it fails, so they can rely on `root`,
// `prefix` and `deb` being set. A slot ending in _data supplies the rows for the slot of the same
// name without that ending, which runs once per row.
class PackageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void holds_data();
    void holds();
    void validators_data();
    void validators();
    void menuEntryStartsAConversionThatLoadsTheLeds_data();
    void menuEntryStartsAConversionThatLoadsTheLeds();
    void whatThePackageSays_data();
    void whatThePackageSays();
    void commandLine_data();
    void commandLine();

private:
    QString prefixed(const QString &relative) const
    {
        // The leading slash of the prefix is cut off because QTemporaryDir::filePath accepts
        // relative names only. With prefix "/usr", "bin/quenlar" becomes usr/bin/quenlar under the
        // root.
        return root.filePath(prefix.mid(1) + QLatin1Char('/') + relative);
    }

    // Holds the unpacked package and the agent's report; the folder is removed together with this
    // object.
    QTemporaryDir root;
    QString prefix; // the installation prefix the package was built for, "/usr"
    // Full path of the package file, kept after unpacking because its control data is not among
    // the unpacked files.
    QString deb;
};

void PackageTest::initTestCase()
{
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    // The folder is a string fixed at compile time. Exactly one package must match: with a second
    // one from another build there, it would be unclear which is being tested.
    const QStringList debs =
        QDir(QStringLiteral(QUENLAR_PACKAGE_DIR)).entryList({QStringLiteral("quenlar_*.deb")}, QDir::Files);
    QVERIFY2(
        debs.size() == 1, qPrintable(QStringLiteral("packages in %1: %2").arg(QUENLAR_PACKAGE_DIR, debs.join(' '))));
    deb = QDir(QStringLiteral(QUENLAR_PACKAGE_DIR)).filePath(debs.first());
    QString output;
    // Extraction with -x only unpacks the files: it installs nothing, runs no maintainer scripts
    // and needs no root rights.
    QVERIFY2(
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root.path()}, &output) == 0, qPrintable(output));

    // The prefix is wherever the package put its menu entry.
    QDirIterator it(root.path(), {AppId + QStringLiteral(".desktop")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(it.hasNext(), "no menu entry in the package");
    const QString entry = it.next();
    const QString tail = QStringLiteral("/share/applications/") + AppId + QStringLiteral(".desktop");
    QVERIFY(entry.endsWith(tail));
    // What is left between the root and the tail: for a root /tmp/x and an entry
    // /tmp/x/usr/share/applications/org.quenlar.Quenlar.desktop, that is "/usr".
    prefix = entry.mid(root.path().size(), entry.size() - root.path().size() - tail.size());
    // An entry directly under /share/applications would leave the prefix empty, and prefixed()
    // counts on a leading slash.
    QVERIFY2(prefix.startsWith(QLatin1Char('/')), qPrintable(prefix));
}

void PackageTest::holds_data()
{
    // Paths are relative to the installation prefix; holds() passes them through prefixed().
    QTest::addColumn<QString>("file");
    QTest::newRow("program") << "bin/quenlar";
    QTest::newRow("CW decoder") << "bin/quenlar-decode";
    QTest::newRow("CW decoder's manual page") << "share/man/man1/quenlar-decode.1.gz";
    QTest::newRow("manual page") << "share/man/man1/quenlar.1.gz";
    // The module folder is joined on as a string literal by the compiler, so the macro must be a
    // quoted path, and one relative to the prefix.
    QTest::newRow("sound module") << QUENLAR_MODULE_DIR "/libquenlar-sound.so";
    QTest::newRow("print module") << QUENLAR_MODULE_DIR "/libquenlar-print.so";
    QTest::newRow("decoder module") << QUENLAR_MODULE_DIR "/libquenlar-decoder.so";
    QTest::newRow("lit LED") << "share/quenlar/GreenLedRound.bmp";
    QTest::newRow("unlit LED") << "share/quenlar/RedLedRound.bmp";
    QTest::newRow("CW recording") << "share/quenlar/RS12_230302cw.Wav";
    QTest::newRow("menu entry") << "share/applications/org.quenlar.Quenlar.desktop";
    QTest::newRow("icon") << "share/icons/hicolor/64x64/apps/quenlar.png";
    QTest::newRow("AppStream metadata") << "share/metainfo/org.quenlar.Quenlar.metainfo.xml";
    QTest::newRow("copyright") << "share/doc/quenlar/copyright";
    QTest::newRow("changelog") << "share/doc/quenlar/changelog.gz";
}

void PackageTest::holds()
{
    QFETCH(QString, file);
    const QFileInfo info(prefixed(file));
    // An empty file counts as missing, so a failed conversion or compression step that left only a
    // name behind is noticed.
    QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
    if (file.startsWith(QLatin1String("bin/")))
        QVERIFY(info.isExecutable());
    // The extension alone proves nothing, so the reader has to recognise the contents as PNG, and
    // the size must match the icon folder.
    if (file.endsWith(QLatin1String(".png"))) {
        QImageReader icon(info.filePath());
        QCOMPARE(icon.format(), QByteArray("png"));
        QCOMPARE(icon.size(), QSize(64, 64)); // the size folder it is in
    }
}

void PackageTest::validators_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop-file-validate")
        << "desktop-file-validate" << QStringList() << "share/applications/org.quenlar.Quenlar.desktop";
    // With --no-net the links in the metadata are not looked up, so the result does not depend on
    // a connection.
    QTest::newRow("appstreamcli validate")
        << "appstreamcli" << QStringList{"validate", "--no-net"} << "share/metainfo/org.quenlar.Quenlar.metainfo.xml";
}

void PackageTest::validators()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QString output;
    // The file goes last, after the row's options. `arguments` is this run's own copy, so
    // appending to it leaves the row's data unchanged. A validator that is not installed gives -1
    // and fails here.
    const int code = run(program, arguments << prefixed(file), &output);
    QVERIFY2(code == 0, qPrintable(output));
    // A validator can print warnings and still exit with 0, so its output is searched too.
    QVERIFY2(!output.contains(QLatin1String("warning")), qPrintable(output));
}

void PackageTest::menuEntryStartsAConversionThatLoadsTheLeds_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("from the menu, in its Path") << false;
    // The program finds its data folder itself.
    QTest::newRow("typed in another folder") << true;
}

// Reads the command and folder from the unpacked menu entry, checks them, then runs the program
// from under the root with the agent preloaded and judges the report the agent leaves. `typed`
// changes nothing but the folder the program starts in.
void PackageTest::menuEntryStartsAConversionThatLoadsTheLeds()
{
    QFETCH(bool, typed);
    const QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QMap<QString, QString> entry =
        desktopEntry(prefixed(QStringLiteral("share/applications/") + AppId + QStringLiteral(".desktop")));
    const QStringList command = QProcess::splitCommand(entry.value(QStringLiteral("Exec")));
    const QString path = entry.value(QStringLiteral("Path"));
    // The whole command is compared, so an added argument or a field code such as %F fails here.
    // The match also guarantees the element that command.first() takes below.
    QCOMPARE(command, QStringList{prefix + QStringLiteral("/bin/quenlar")});
    QCOMPARE(path, prefix + QStringLiteral("/share/quenlar"));

    // The same command and folder, inside the temporary root.
    QProcess program;
    program.setProgram(root.path() + command.first());
    program.setWorkingDirectory(typed ? elsewhere.path() : root.path() + path);
    const QString report = root.filePath(QStringLiteral("agent-report.txt"));
    // Both rows use the same root. Without this, a report left by the first could pass for the
    // second's when the agent wrote none.
    QFile::remove(report);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUENLAR_LAUNCH_AGENT));
    environment.insert(QStringLiteral("QUENLAR_AGENT_REPORT"), report);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // The agent ends the program once it has reported. If the main window never shows, nothing
    // does, and this limit ends the wait.
    QVERIFY2(program.waitForFinished(120000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QFile file(report);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), "the agent wrote no report");
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The agent adds "OK" as the last line only when no line holds a failure. For an empty report
    // value() gives an empty string instead of reading outside the list, and the test stops before
    // lines.first().
    QVERIFY2(lines.value(lines.size() - 1) == QLatin1String("OK"), qPrintable(lines.join('\n')));
    // Expected in both rows: a program started elsewhere must have moved to its data folder by the
    // time the agent looks.
    QCOMPARE(lines.first(), QStringLiteral("working folder ") + root.path() + path);
    // Both pictures were loaded: the start-up frame lights some LEDs, not all.
    QVERIFY2(
        lines.filter(QStringLiteral("LEDs ")).value(0).contains(QLatin1String("=lit")), qPrintable(lines.join('\n')));
    // The equals sign keeps the two checks apart: "Image3=unlit" contains "lit" but not "=lit".
    QVERIFY2(
        lines.filter(QStringLiteral("LEDs ")).value(0).contains(QLatin1String("=unlit")), qPrintable(lines.join('\n')));
}

void PackageTest::whatThePackageSays_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("says");
    // What the program does now, and every file it reads or writes by itself.
    const QStringList does{"decod", "UDP audio", "Frames window", "frame log", "quenlar-decode"};
    // "control" is no path but a mark for whatThePackageSays(), which then asks dpkg-deb for the
    // description.
    QTest::newRow("the package's description") << "control" << does;
    QTest::newRow("AppStream") << "share/metainfo/org.quenlar.Quenlar.metainfo.xml" << does;
    // The page is searched as roff source, not as displayed, so an option's hyphens appear there
    // as \-, doubled here for the C++ literal.
    QTest::newRow("quenlar(1)") << "share/man/man1/quenlar.1.gz"
                                << does
            + QStringList{"~/.config/quenlar/quenlar.conf", "~/.local/share/quenlar/frames.sqlite", "GreenLedRound.bmp",
                "RedLedRound.bmp", "RS12_230302cw.Wav", "127.0.0.1", "\\-\\-help"};
    QTest::newRow("quenlar-decode(1)") << "share/man/man1/quenlar-decode.1.gz"
                                       << QStringList{"~/.local/share/quenlar/frames.sqlite", "127.0.0.1", "0.0.0.0",
                                              "\\-\\-tone", "\\-\\-wpm", "\\-V"};
}

void PackageTest::whatThePackageSays()
{
    QFETCH(QString, what);
    QFETCH(QStringList, says);
    QString text;
    // Three ways to the text: the control field from the package file itself, a compressed page
    // through zcat, anything else read as it is.
    if (what == QLatin1String("control"))
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Description")}, &text), 0);
    else if (what.endsWith(QLatin1String(".gz")))
        QCOMPARE(run(QStringLiteral("zcat"), {prefixed(what)}, &text), 0);
    else {
        QFile file(prefixed(what));
        QVERIFY(file.open(QIODevice::ReadOnly));
        text = QString::fromUtf8(file.readAll());
    }
    // Lines wrapped anywhere.
    text = text.simplified();
    // Letter case is ignored, so a phrase also counts at the start of a sentence, and a stem like
    // "decod" covers "decoder" and "decoding".
    for (const QString &word : says)
        QVERIFY2(text.contains(word, Qt::CaseInsensitive), qPrintable(word + QStringLiteral(" not in:\n") + text));
}

void PackageTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // how standard output begins
    QTest::addColumn<QString>("err"); // and standard error
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: quenlar [--help | --version]\n"
                            << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage: quenlar "
                        << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "quenlar (Quenlar) " PROJECT_VERSION "\n"
                               << "";
    QTest::newRow("-V") << QStringList{"-V"} << 0 << "quenlar (Quenlar) " PROJECT_VERSION "\n"
                        << "";
    // The value of a Qt option must not be taken for a file name, and the option after it must
    // still be answered.
    QTest::newRow("after a Qt option") << QStringList{"-platform", "offscreen", "--version"} << 0
                                       << "quenlar (Quenlar) "
                                       << "";
    QTest::newRow("an unknown option")
        << QStringList{"--frobnicate"} << 2 << ""
        << "quenlar: unknown option '--frobnicate'\nTry 'quenlar --help' for more information.\n";
    QTest::newRow("-v") << QStringList{"-v"} << 2 << ""
                        << "quenlar: unknown option '-v' (the version is -V or --version)\n";
    // Only the start of the message is given, so the wording after it may change without breaking
    // this row.
    QTest::newRow("a file") << QStringList{"frames.txt"} << 2 << ""
                            << "quenlar: 'frames.txt': the program takes no file";
    QTest::newRow("a Qt option without its value") << QStringList{"-style"} << 2 << ""
                                                   << "quenlar: -style needs a value\n";
}

// Answered without a display, before any window: no QT_QPA_PLATFORM, no
// DISPLAY.
void PackageTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Taken out in case the test run itself sets them: with a platform or display at hand, a
    // program that opened one before answering would go unnoticed.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    program.setProcessEnvironment(environment);
    program.start(prefixed(QStringLiteral("bin/quenlar")), arguments);
    // Also false when the program could not be started, so a missing file ends the test here as
    // well.
    QVERIFY2(program.waitForFinished(60000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // The two streams are kept apart here, unlike in run(), because the rows say which one the
    // answer belongs on.
    const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString told = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(program.exitCode() == status, qPrintable(printed + told));
    // An empty expectation means that nothing may be printed. It needs its own case, since every
    // text starts with the empty string.
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
    QVERIFY2(err.isEmpty() ? told.isEmpty() : told.startsWith(err), qPrintable(told));
}

// The test itself runs without a GUI application and so needs no display; the program under test
// is a separate process with its own environment.
QTEST_GUILESS_MAIN(PackageTest)
#include "tst_package.moc"

// quenlar-decode's command line: its exit statuses, what it says about a
// file it cannot read or that gives no frame, its help, its summary at a
// terminal; audio piped to it by another program or given on standard input.

#include "DecodeCli.h"
#include "TelemetryFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fcntl.h>
#include <unistd.h>

using namespace quenlar::test;

// Runs quenlar-decode as a child process and checks its exit status, standard output and standard
// error against what a user should see. The _data slots fill tables, and the test of the same name
// then runs once for a row, with names in braces turned into real paths and frame lines by
// expand(). The recordings come from the DecodeCliFiles base, whose make() is called before the
// first test. Plain runs go through decode(); where standard input or standard error has to be a
// file, a pipe from sox or a terminal, the test sets up a QProcess itself.
class DecodeCliInputTest : public QObject, public DecodeCliFiles {
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the test functions, so the tests can rely on what make()
    // prepares, whichever of them is picked to run.
    void initTestCase() { make(); }
    // Qt Test pairs a table with its test by name alone: exitStatus_data() must keep the name of
    // exitStatus() plus "_data", or the QFETCH calls find no columns.
    void exitStatus_data();
    void exitStatus();
    void unreadableFileMessage_data();
    void unreadableFileMessage();
    void helpAndVersion();
    void aSummaryAtATerminalOnly();
    void pipedInput_data();
    void pipedInput();
    void standardInputIsNamed();
};

void DecodeCliInputTest::exitStatus_data()
{
    // The columns come before the rows, and a row must stream its values in this order and with
    // these types. A string literal is stored as a QString, which is why "" fits the last two
    // columns.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // what standard error says, in part

    QTest::newRow("no file") << QStringList{} << 2 << ""
                             << "no audio file named";
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "{pass.wav}"} << 2 << ""
                                    << "unknown option '--frobnicate'";
    QTest::newRow("unknown format") << QStringList{"--format", "xml", "{pass.wav}"} << 2 << ""
                                    << "unknown format 'xml'";
    QTest::newRow("format without its value") << QStringList{"{pass.wav}", "--format"} << 2 << ""
                                              << "--format needs a value";
    // From here on a status of 1 stands for a file that could not be read, against 2 for a command
    // line that was refused before decoding.
    QTest::newRow("missing file") << QStringList{"{missing.wav}"} << 1 << ""
                                  << "quenlar-decode: {missing.wav}: there is no such file";
    QTest::newRow("no audio") << QStringList{"{notes.txt}"} << 1 << ""
                              << "quenlar-decode: {notes.txt}: not an audio file";
    // A file that cannot be read does not stop the run: the frames of the next one are still
    // printed, and the status stays 1 although the last file was good.
    QTest::newRow("a bad file, then a good one")
        << QStringList{"{notes.txt}", "{pass.wav}"} << 1 << "{sample}\n{other}\n"
        << "{notes.txt}: not an audio file";
    QTest::newRow("a good file, then a missing one")
        << QStringList{"{pass.wav}", "{missing.wav}"} << 1 << "{sample}\n{other}\n"
        << "{missing.wav}: there is no such";
    // The output follows the arguments: one frame from stereo48.wav, then the two of pass.wav. The
    // empty last value demands that standard error be empty too.
    QTest::newRow("two good files") << QStringList{"{stereo48.wav}", "{pass.wav}"} << 0
                                    << "{sample}\n{sample}\n{other}\n"
                                    << "";
    // More files than cores, decoded side by side: printed and told in the
    // order given, the long one first though it ends last.
    QTest::newRow("several files side by side")
        << QStringList{"{pass.wav}", "{one.wav}", "{missing.wav}", "{stereo48.wav}", "{cut.wav}", "{one.wav}"} << 1
        << "{sample}\n{other}\n{sample}\n{sample}\n{sample}\n"
        << "{missing.wav}: there is no such";
    // After "--" the word "--format" is a file name, so the answer is a missing file with status
    // 1, not an option lacking its value with status 2.
    QTest::newRow("a file named like an option") << QStringList{"--", "--format"} << 1 << ""
                                                 << "quenlar-decode: --format: there is no such file";
    QTest::newRow("--combine with --udp") << QStringList{"--combine", "--udp", "7355"} << 2 << ""
                                          << "--combine reads the frames of files";
    QTest::newRow("--udp with a file") << QStringList{"--udp", "7355", "{pass.wav}"} << 2 << ""
                                       << "--udp listens for audio; it takes no file";
    QTest::newRow("--udp without its value") << QStringList{"--udp"} << 2 << ""
                                             << "--udp needs a port to listen on";
    // Ports end at 65535, so 70000 is a number but no port; the next rows give text and an empty
    // string where the port should be.
    QTest::newRow("--udp port out of range") << QStringList{"--udp", "70000"} << 2 << ""
                                             << "port 70000 is out of range";
    QTest::newRow("--udp port no number") << QStringList{"--udp=127.0.0.1:gqrx"} << 2 << ""
                                          << "'gqrx' is no port";
    QTest::newRow("--udp address without port") << QStringList{"--udp", "127.0.0.1:"} << 2 << ""
                                                << "'' is no port";
    QTest::newRow("--raw rate too low") << QStringList{"--raw", "4000", "{pass.raw}"} << 2 << ""
                                        << "--raw takes a sample rate in Hz from 8000 to 96000, not '4000'";
    // One above the highest rate taken, 96000, so the row fails if the upper bound is loosened
    // even by 1. It also covers the form with "=".
    QTest::newRow("--raw rate too high") << QStringList{"--raw=96001", "{pass.raw}"} << 2 << ""
                                         << "not '96001'";
    QTest::newRow("--raw rate no number") << QStringList{"--raw", "24k", "{pass.raw}"} << 2 << ""
                                          << "not '24k'";
    QTest::newRow("--raw without its value") << QStringList{"{pass.raw}", "--raw"} << 2 << ""
                                             << "--raw needs a sample rate";
    QTest::newRow("standard input twice") << QStringList{"-", "-"} << 2 << ""
                                          << "standard input ('-') named more than once";
    QTest::newRow("-v") << QStringList{"-v"} << 2 << ""
                        << "unknown option '-v' (the version is -V or --version)";
    QTest::newRow("--tone too low") << QStringList{"--tone", "200", "{pass.wav}"} << 2 << ""
                                    << "--tone takes a tone in Hz from 300 to 2500, not '200'";
    // Read as a floating-point number, 7e2 would be 700 and within 300 to 2500; it is refused for
    // the way it is written, not for its size.
    QTest::newRow("--tone no number") << QStringList{"--tone=7e2", "{pass.wav}"} << 2 << ""
                                      << "not '7e2'";
    QTest::newRow("--tone without its value") << QStringList{"{pass.wav}", "--tone"} << 2 << ""
                                              << "--tone needs a tone in Hz";
    QTest::newRow("--wpm too high") << QStringList{"--wpm", "41", "{pass.wav}"} << 2 << ""
                                    << "--wpm takes a speed in words a minute from 10 to 40, not '41'";
    // The "=" gives a value that is empty, so the complaint quotes '' as a bad speed. This differs
    // from --tone as the last word, where there is no value to quote.
    QTest::newRow("--wpm without its value") << QStringList{"{pass.wav}", "--wpm="} << 2 << ""
                                             << "not ''";
    // Seconds after a colon need two digits: 1:05 has the M:SS form, 1:5 does not.
    QTest::newRow("--from no time") << QStringList{"--from", "1:5", "{pass.wav}"} << 2 << ""
                                    << "--from takes a time in seconds, M:SS or H:MM:SS, not '1:5'";
    QTest::newRow("--to without its value") << QStringList{"{pass.wav}", "--to"} << 2 << ""
                                            << "--to needs a time";
    // 1:00 is 60 seconds, one more than 59, so the two times are compared as seconds although they
    // are written in different forms.
    QTest::newRow("--to before --from") << QStringList{"--from", "1:00", "--to", "59", "{pass.wav}"} << 2 << ""
                                        << "--to must come after --from";
    QTest::newRow("--from with standard input") << QStringList{"--from", "10", "-"} << 2 << ""
                                                << "standard input ('-') is read once";
    QTest::newRow("--to with --udp") << QStringList{"--to", "10", "--udp", "7355"} << 2 << ""
                                     << "--from and --to choose a stretch of a file; --udp listens";
    // Decoded, but nothing found: said, the exit status that of a file decoded.
    QTest::newRow("a file with no frame") << QStringList{"{cut.wav}"} << 0 << ""
                                          << "quenlar-decode: {cut.wav}: no frame found in 0:";
    // The note about cut.wav goes to standard error and leaves the frames on standard output
    // untouched, so a program reading the output sees frame lines alone.
    QTest::newRow("a file with no frame beside one with frames")
        << QStringList{"{pass.wav}", "{cut.wav}"} << 0 << "{sample}\n{other}\n"
        << "quenlar-decode: {cut.wav}: no frame found in 0:";
}

void DecodeCliInputTest::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // QFETCH made a copy of the row's list, so expanding the names in place leaves the table as it
    // was.
    for (QString &a : arguments)
        a = expand(a);
    const Run run = decode(arguments);
    QVERIFY2(run.status == status, qPrintable(describe(run)));
    QCOMPARE(QString::fromUtf8(run.out), expand(out));
    // An empty expectation is compared exactly, since every string contains the empty one and
    // contains() would let unexpected messages pass.
    if (err.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(expand(err)), qPrintable(describe(run)));
    // A refused command line must also point to the help, whatever the error was, so the rows with
    // status 2 need not repeat that hint.
    if (status == 2)
        QVERIFY2(run.err.contains(QLatin1String("Try 'quenlar-decode --help'")), qPrintable(describe(run)));
}

void DecodeCliInputTest::unreadableFileMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    // The reason stops at the open bracket because the words after it are libsndfile's own; the
    // test compares just the start of the line.
    QTest::newRow("no audio") << "notes.txt"
                              << "not an audio file this program can read (libsndfile says: ";
    QTest::newRow("missing") << "missing.wav"
                             << "there is no such file";
    QTest::newRow("empty") << "empty.wav"
                           << "the file is empty";
    QTest::newRow("a folder") << "folder.wav"
                              << "it is a folder, not an audio file";
    QTest::newRow("sample rate too low")
        << "4k.wav"
        << "its sample rate is 4,000 Hz; the decoder takes 8,000 to 96,000 Hz (resample it first)";
}

// One line naming the file and saying why.
void DecodeCliInputTest::unreadableFileMessage()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    const Run run = decode({path(file)});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    // One newline, and that one at the end: a message spread over two lines fails, and so does one
    // left without its line end.
    QVERIFY2(run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
    QVERIFY2(run.err.startsWith(QStringLiteral("quenlar-decode: %1: %2").arg(path(file), reason)), qPrintable(run.err));
}

void DecodeCliInputTest::helpAndVersion()
{
    const Run help = decode({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY2(help.out.startsWith("Usage: quenlar-decode "), help.out.constData());
    // The word itself is the failure message, so a failed check names what the help lacks.
    for (const char *word : {"--format", "lines", "telemetry", "json", "Exit status"})
        QVERIFY2(help.out.contains(word), word);
    QCOMPARE(help.err, QString());

    // Who may send UDP audio, and the holds.
    for (const char *word : {"127.0.0.1", "0.0.0.0:PORT", "--tone HZ", "--wpm W", "-V, --version"})
        QVERIFY2(help.out.contains(word), word);

    for (const QString &asked : {QStringLiteral("--version"), QStringLiteral("-V")}) {
        const Run version = decode({asked});
        QCOMPARE(version.status, 0);
        // The version has two numbers, as in 1.4; a third part, as in 1.4.2, does not match.
        QVERIFY2(QRegularExpression(QStringLiteral("^quenlar-decode \\(Quenlar\\) [0-9]+\\.[0-9]+\n$"))
                     .match(QString::fromUtf8(version.out))
                     .hasMatch(),
            version.out.constData());
        QCOMPARE(version.err, QString());
    }
}

// Standard error a terminal (a pseudo-terminal here): a last line tells the
// files, the frames and the time taken. Into a pipe, as every other run of
// these tests, no such line (exitStatus's rows hold their whole output).
void DecodeCliInputTest::aSummaryAtATerminalOnly()
{
    // The master side is what the test reads from. grantpt() and unlockpt() have to succeed before
    // the other side can be opened, and O_NOCTTY keeps the terminal from becoming the controlling
    // one of the test.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
    // ptsname() returns a static buffer that a later call may overwrite, so the name is copied;
    // the child's modifier below takes its own copy of it.
    const QByteArray terminal = ::ptsname(master);
    // Held open here too, so that what the program wrote stays to be read.
    const int held = ::open(terminal.constData(), O_RDWR | O_NOCTTY);
    QVERIFY(held >= 0);
    QProcess process;
    // Left alone by QProcess, standard error is made the terminal in the child.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // This runs in the child between fork and exec, where just async-signal-safe calls are
    // allowed: open() and dup2() are, allocating memory or logging is not.
    process.setChildProcessModifier([terminal] {
        const int fd = ::open(terminal.constData(), O_RDWR | O_NOCTTY);
        if (fd >= 0)
            ::dup2(fd, STDERR_FILENO);
    });
    // One file with two frames, one with none and one that is missing, so that the summary has a
    // different thing to count for each. The terminal is read after the program has ended, so what
    // it writes must fit into the terminal's buffer.
    process.start(QStringLiteral(QUENLAR_DECODE), {path("pass.wav"), path("cut.wav"), path("missing.wav")});
    QVERIFY(process.waitForFinished(120000));
    // The missing file alone makes this 1; cut.wav counts as decoded.
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), SampleLine + "\n" + otherLine + "\n");
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray told;
    char buffer[4096];
    // With the master non-blocking, read() returns -1 once the terminal is drained and the loop
    // ends. Blocking, it would wait for ever, because the held descriptor keeps the other side
    // open.
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
        told.append(buffer, got);
    ::close(held);
    ::close(master);
    // The progress line is taken back with \r; the terminal ends lines with \r\n.
    QStringList lines;
    for (QByteArray line : told.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // What follows the last \r is what a reader would still see: "50 %\rdone" gives "done".
        // The \r of the line end is chopped first, or the last piece would be empty and the line
        // lost.
        const QString shown = QString::fromUtf8(line.split('\r').constLast()).trimmed();
        // Drops the empty piece after the final newline, and a line whose text was wiped with
        // spaces.
        if (!shown.isEmpty())
            lines << shown;
    }
    QVERIFY2(lines.size() == 3, qPrintable(lines.join('\n')));
    QVERIFY2(lines[0].startsWith("quenlar-decode: " + path("cut.wav") + ": no frame found"), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("quenlar-decode: " + path("missing.wav") + ": "), qPrintable(lines[1]));
    // pass.wav and cut.wav are the 2 files decoded, missing.wav the 1 not read, and both frames
    // come from pass.wav. The time varies from run to run, so any digits and dots will do.
    const QRegularExpression summary(
        QStringLiteral("^quenlar-decode: 2 files decoded \\(1 could not be read\\), 2 frames found in [0-9.]+ s$"));
    QVERIFY2(summary.match(lines[2]).hasMatch(), qPrintable(lines[2]));
}

void DecodeCliInputTest::pipedInput_data()
{
    QTest::addColumn<QStringList>("sox"); // a sox child's arguments, piped in; none: no sox
    QTest::addColumn<QString>("input");   // a file as standard input
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("WAV on standard input from its file") << QStringList{} << "{pass.wav}" << QStringList{"-"};
    // Sox cannot seek back in a pipe to correct the WAV header once the audio is written, so the
    // decoder has to cope with a header made beforehand.
    QTest::newRow("WAV from sox through a pipe")
        << QStringList{"{pass.wav}", "-t", "wav", "-"} << "" << QStringList{"-"};
    // Raw audio has no header to tell its rate, so the number after --raw must be the one sox is
    // given with -r; the samples are signed, 16 bits wide and of one channel.
    QTest::newRow("raw 24,000 Hz from sox through a pipe") << QStringList{"{pass.wav}", "-t", "raw", "-e", "signed",
        "-b", "16", "-c", "1", "-r", "24000", "-"} << "" << QStringList{"--raw", "24000", "-"};
    // The odd byte at the end must neither cost a frame nor bring a message, since pipedInput()
    // wants standard error empty.
    QTest::newRow("raw 8,000 Hz file, half a sample at its end")
        << QStringList{} << "" << QStringList{"--raw", "8000", "{pass.raw}"};
    QTest::newRow("raw file on standard input") << QStringList{} << "{pass.raw}" << QStringList{"--raw=8000", "-"};
}

// Audio from another program or a file without a header gives the frames
// that decoding the WAV file gives.
void DecodeCliInputTest::pipedInput()
{
    QFETCH(QStringList, sox);
    QFETCH(QString, input);
    QFETCH(QStringList, arguments);
    for (QString &a : sox)
        a = expand(a);
    for (QString &a : arguments)
        a = expand(a);

    QProcess source;
    QProcess decoder;
    if (!sox.isEmpty()) {
        // The two processes have to be joined before either is started, as the pipe between them
        // is set up at the start. Sox then writes straight into the decoder's standard input, not
        // through this test.
        source.setStandardOutputProcess(&decoder);
        source.start(QStringLiteral("sox"), sox);
        QVERIFY2(source.waitForStarted(), qPrintable("sox (scripts/setup installs it): " + source.errorString()));
    }
    if (!input.isEmpty())
        decoder.setStandardInputFile(expand(input));
    decoder.start(QStringLiteral(QUENLAR_DECODE), arguments);
    QVERIFY2(decoder.waitForStarted(), qPrintable(decoder.errorString()));
    if (!sox.isEmpty()) {
        // Sox is waited for first: it can finish once the decoder has taken its output. Its exit
        // code is checked before the decoder's, so that a failure of sox is not reported as one of
        // decoding.
        QVERIFY(source.waitForFinished(300000));
        QVERIFY2(source.exitCode() == 0, source.readAllStandardError().constData());
    }
    QVERIFY(decoder.waitForFinished(300000));
    const QByteArray out = decoder.readAllStandardOutput();
    const QString err = QString::fromUtf8(decoder.readAllStandardError());
    QVERIFY2(decoder.exitStatus() == QProcess::NormalExit && decoder.exitCode() == 0,
        qPrintable(QString::number(decoder.exitCode()) + "\n" + err));
    QCOMPARE(QString::fromUtf8(out), expand(QStringLiteral("{sample}\n{other}\n")));
    // The line above fixes the text expected; this one compares the bytes with a run on the WAV
    // file itself, so the two ways in cannot drift apart.
    QCOMPARE(out, decode({path("pass.wav")}).out);
    QCOMPARE(err, QString());
}

// Standard input is "-" in JSON and "standard input" where people read it.
void DecodeCliInputTest::standardInputIsNamed()
{
    // Runs the program with a file as its standard input. The exit code is taken over just when
    // the program ended by itself within five minutes; after a crash or a timeout, status keeps
    // the value a new Run has.
    const auto fromStandardInput = [](const QStringList &arguments, const QString &file) {
        QProcess process;
        process.setStandardInputFile(file);
        process.start(QStringLiteral(QUENLAR_DECODE), arguments);
        Run run;
        if (process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit)
            run.status = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    };

    const Run telemetryRun = fromStandardInput({"--format", "telemetry", "-"}, path("pass.wav"));
    QVERIFY2(telemetryRun.status == 0, qPrintable(describe(telemetryRun)));
    const std::vector<telemetry::TelemetryRecord> records = telemetry::parseRecords(telemetryRun.out);
    QCOMPARE(records.size(), size_t(2));
    // The header has to give the name for people and the time of the frame to a tenth of a second,
    // as in "standard input at 0:12.3".
    for (const telemetry::TelemetryRecord &r : records)
        QVERIFY2(QRegularExpression(QStringLiteral("^standard input at [0-9]+:[0-9]{2}\\.[0-9]$"))
                     .match(r.header)
                     .hasMatch(),
            qPrintable(r.header));

    const Run json = fromStandardInput({"--format", "json", "-"}, path("pass.wav"));
    QVERIFY2(json.status == 0, qPrintable(describe(json)));
    // If the output is no JSON or lists no file, these calls give empty values instead of failing,
    // and the comparisons below then report it.
    const QJsonObject file = QJsonDocument::fromJson(json.out).object().value("files").toArray().at(0).toObject();
    QCOMPARE(file.value("file").toString(), QStringLiteral("-"));
    QCOMPARE(file.value("frames").toArray().size(), 2);

    // Error messages are read by people too, so "standard input" stands where a path would be,
    // with status 1 as for a named file that is not audio.
    const Run notAudio = fromStandardInput({"-"}, path("notes.txt"));
    QCOMPARE(notAudio.status, 1);
    QVERIFY2(notAudio.err.startsWith(QLatin1String("quenlar-decode: standard input: not an audio file")),
        qPrintable(notAudio.err));
}

// The guiless main creates a QCoreApplication, enough for QProcess, so the test runs without a
// display. The moc file is included after it because the class with Q_OBJECT is declared in this
// source file, not in a header.
QTEST_GUILESS_MAIN(DecodeCliInputTest)
#include "tst_decode_cli_input.moc"

// "Save" writes the panel as one record that "Read" reads back.
#include "Fixture.h"

#include "Failure.h"
#include "QuenlarUnit1.h"
#include "SampleFrame.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace quenlar;
using namespace quenlar::test;

namespace {
QComboBox *selector()
{
    return Form1->findChild<QComboBox *>(QStringLiteral("ComboBox17"));
}

// Sends activated by hand, since QComboBox does not emit it when the program changes the index.
void pickSelector(int index)
{
    selector()->setCurrentIndex(index);
    emit selector()->activated(index);
}

// Position n - 1 holds channel n in both lists.
struct Frame {
    QStringList codes, readings;
};

Frame panelNow()
{
    Frame p;
    for (int n = 1; n <= 16; ++n) {
        p.codes << Form1->codeField(n)->currentText();
        p.readings << Form1->numberField(n)->text();
    }
    return p;
}

// Both lists need at least 16 entries, as they are indexed without a check. setEditText puts in
// the text as typed, so a code need not be an item of the list.
void fillPanel(const QStringList &codes, const QStringList &readings)
{
    for (int n = 1; n <= 16; ++n) {
        Form1->codeField(n)->setEditText(codes[n - 1]);
        Form1->numberField(n)->setText(readings[n - 1]);
    }
}

// Gives an empty array both for an empty file and for one that cannot be opened; comparing with a
// non-empty expectation catches either.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Saving with a failing disk: writes beyond a few bytes fail, as on a full disk.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so the object should live only as long as the save
    // under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit
        // returns an error instead, which the program can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Lowers only the soft limit. The hard limit stays, so the destructor may raise the soft
        // one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};
} // namespace

class SaveTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void savedRecordLayout();
    void noSpacecraftKnown();
    void cancelWritesNothing();
    void failedSaveKeepsEarlierFile_data();
    void failedSaveKeepsEarlierFile();
    void unsavableCharacter();
};

// The rows vary the spacecraft, the case of the codes and texts that are no plain numbers. All of
// them must come back unchanged.
void SaveTest::roundTrip_data()
{
    QTest::addColumn<int>("pick"); // selector item the user picks
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QString>("selectorAfterRead");

    const QStringList lower = SampleCodes;
    QStringList upper;
    for (const QString &code : lower)
        upper << code.toUpper();
    const QStringList plain = SampleReadings;
    // Saving must neither parse nor trim: signs, leading and trailing blanks, an empty text and
    // numbers too large for an int are all kept. The \xe9 and \xff characters each fit in one
    // Latin-1 byte.
    const QStringList odd{" 82", "+7", "-4", "$FF", "0x1f", "", "8.2", "  ", "99999999999", "x",
        QString::fromLatin1("\xe9\xff"), "-2147483648", "II", "00 ", "\t1", "89"};
    QStringList mixed = lower;
    mixed[0] = "IIK";
    mixed[5] = "";
    mixed[6] = " nad";
    QTest::newRow("RS 12, lower-case codes") << 0 << lower << plain << "RS 12";
    QTest::newRow("RS 13, upper-case codes") << 1 << upper << plain << "RS 13";
    QTest::newRow("RS 12, odd readings") << 0 << mixed << odd << "RS 12";
    QTest::newRow("RS 13, odd readings") << 1 << upper << odd << "RS 13";
}

void SaveTest::roundTrip()
{
    QFETCH(int, pick);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, readings);
    QFETCH(QString, selectorAfterRead);
    // Belongs to the test and not to a fixture, so the saved file outlives the first Fixture.
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("saved.txt"));
    {
        // The block ends this fixture before the next one is built, so nothing picked or typed
        // here can help the read.
        Fixture f;
        fillPanel(codes, readings);
        pickSelector(pick);
        f.fake.dialogAnswers << path;
        Form1->Button4Click();
        QVERIFY(f.fake.errors.isEmpty());
    }
    // A fresh program reads it back.
    Fixture f;
    f.fake.dialogAnswers << path;
    Form1->Button3Click();
    QCOMPARE(f.fake.beeps, 0);
    QCOMPARE(panelNow().codes, codes);
    QCOMPARE(panelNow().readings, readings);
    QCOMPARE(selector()->currentText(), selectorAfterRead);
    // Nothing was picked in the second fixture, so the number can only come from the file.
    QCOMPARE(Form1->conversion.SatelliteNumber, pick == 0 ? 12.0 : 13.0);
    QCOMPARE(Form1->findChild<QLabel *>(QStringLiteral("Label38"))->text(), QStringLiteral("saved.txt"));
}

// Pins down the file byte by byte where it matters: line ends, line count and the place of each
// kind of line. The fields keep their starting texts, hence II and 00 for channel 1 and MM for
// channel 16.
void SaveTest::savedRecordLayout()
{
    Fixture f;
    // A fixed clock makes the heading predictable. The expected text converts it to UTC, so the
    // test does not depend on the machine's time zone.
    f.fake.clock = QDateTime(QDate(2024, 3, 2), QTime(10, 20, 30));
    pickSelector(1);
    const QString path = f.path(QStringLiteral("frame.txt"));
    f.fake.dialogAnswers << path;
    Form1->findChild<QAction *>(QStringLiteral("Save1"))->trigger();

    QCOMPARE(f.fake.dialogsShown.size(), 1);
    QCOMPARE(f.fake.dialogsShown[0].fileName, QStringLiteral("My_rstelem1.txt"));
    QCOMPARE(f.fake.dialogsShown[0].directory, dialogStartFolder());
    QCOMPARE(f.fake.dialogsShown[0].filter, QStringLiteral("Text Files (*.txt);;All Files (*)"));
    QCOMPARE(f.fake.dialogsShown[0].defaultSuffix, QStringLiteral("txt"));

    const QByteArray content = contentOf(path);
    QVERIFY(content.endsWith("\r\n"));
    // The last line end is cut off first, or the split would give a 36th, empty entry. Splitting
    // at the line feed leaves a carriage return on every line except the last, which is why only
    // lines[34] is compared without one.
    const QList<QByteArray> lines = content.chopped(2).split('\n');
    QCOMPARE(lines.size(), 35);
    QCOMPARE(
        lines[0], "Quenlar frame saved " + f.fake.clock.toUTC().toString("yyyy-MM-dd hh:mm:ss").toLatin1() + "Z\r");
    QCOMPARE(lines[1], QByteArray("rs13\r"));
    QCOMPARE(lines[2], QByteArray("II\r"));
    QCOMPARE(lines[3], QByteArray("00\r"));
    QCOMPARE(lines[32], QByteArray("MM\r"));
    QCOMPARE(lines[34], QByteArray("rs13"));
    QVERIFY(f.fake.errors.isEmpty());
}

// The check comes before the dialog: an answer is queued, yet no dialog may appear and no file may
// be written.
void SaveTest::noSpacecraftKnown()
{
    Fixture f;
    f.fake.dialogAnswers << f.path(QStringLiteral("frame.txt"));
    Form1->findChild<QAction *>(QStringLiteral("Save1"))->trigger();
    QCOMPARE(
        f.fake.errors, QStringList{"The spacecraft is not known: pick RS 12 or RS 13 in the selector before saving."});
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QVERIFY(!QFile::exists(f.path(QStringLiteral("frame.txt"))));
}

void SaveTest::cancelWritesNothing()
{
    Fixture f;
    pickSelector(0);
    f.fake.dialogAnswers << std::nullopt;
    Form1->Button4Click();
    QCOMPARE(f.fake.dialogsShown.size(), 1);
    QCOMPARE(QDir(f.dir.path()).entryList(QStringList{"*.txt"}, QDir::Files), QStringList());
}

void SaveTest::failedSaveKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("diskFull") << "diskFull";
    QTest::newRow("folderOfThatName") << "folder";
    QTest::newRow("folderNotWritable") << "readOnlyFolder";
}

// For each cause, the save must throw a Failure that names the target, and leave what was there
// before untouched.
void SaveTest::failedSaveKeepsEarlierFile()
{
    QFETCH(QString, cause);
    Fixture f;
    pickSelector(0);
    QDir work(f.dir.path());
    QVERIFY(work.mkdir(QStringLiteral("out")));
    QString target = work.filePath(QStringLiteral("out/frame.txt"));
    const QByteArray earlier("an earlier frame\n");
    std::unique_ptr<FileSizeLimit> limit;
    if (cause == QLatin1String("folder")) {
        QVERIFY(work.mkdir(QStringLiteral("out/frame.txt")));
        // A file inside shows afterwards that the folder was not cleared or replaced.
        f.writeFile(QStringLiteral("out/frame.txt/inside.txt"), earlier);
    } else {
        f.writeFile(QStringLiteral("out/frame.txt"), earlier);
        if (cause == QLatin1String("diskFull")) {
            limit = std::make_unique<FileSizeLimit>(64);
        } else {
            if (geteuid() == 0)
                QSKIP("root writes into folders whatever their permissions say");
            // Only the folder loses its write permission, not the earlier file in it, so no new
            // file can be created beside the target.
            QVERIFY(QFile::setPermissions(
                work.filePath(QStringLiteral("out")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
    }
    f.fake.dialogAnswers << target;
    // Stays empty if nothing is thrown, and then the check of its beginning fails.
    QString message;
    try {
        Form1->Button4Click();
    } catch (const Failure &failure) {
        message = failure.message();
    }
    // Limit and permissions are put back before the first check, because a failing check returns
    // at once. The temporary folder could otherwise not be emptied.
    limit.reset();
    QFile::setPermissions(
        work.filePath(QStringLiteral("out")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY2(message.startsWith(QStringLiteral("Cannot save \"%1\". ").arg(target)), qPrintable(message));
    if (cause == QLatin1String("folder"))
        QCOMPARE(contentOf(work.filePath(QStringLiteral("out/frame.txt/inside.txt"))), earlier);
    else
        QCOMPARE(contentOf(target), earlier);
    // No half-written file is left beside it.
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList{"frame.txt"});
}

// The euro sign is U+20AC, beyond the 255 that one Latin-1 byte can hold. The save has to refuse
// it and name the channel, counted from 1, rather than write a substitute.
void SaveTest::unsavableCharacter()
{
    Fixture f;
    pickSelector(0);
    Form1->numberField(3)->setText(QStringLiteral("\u20ac"));
    f.fake.dialogAnswers << f.path(QStringLiteral("frame.txt"));
    Form1->findChild<QAction *>(QStringLiteral("Save1"))->trigger();
    QCOMPARE(f.fake.errors.size(), 1);
    QVERIFY(f.fake.errors[0].startsWith(QStringLiteral("Channel 3 holds a character")));
    QVERIFY(!QFile::exists(f.path(QStringLiteral("frame.txt"))));
}

QTEST_MAIN(SaveTest)
#include "tst_save.moc"

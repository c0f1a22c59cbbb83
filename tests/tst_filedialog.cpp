// Where the main window's open and save dialogs start when their own folder
// does not exist here: in the working folder, or in the user's home folder
// when the working folder is not the user's to write, as the installed data
// folder that the menu entry starts the program in is not.
#include "Fixture.h"

#include "FileDialog.h"
#include "QuenlarUnit1.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace quenlar;
using namespace quenlar::test;

namespace {

// Owners and groups that are not this process's: far above the ids of real
// accounts, and checked against the process's groups.
const uid_t OtherUser = 54321;
gid_t otherGroup()
{
    gid_t group = 54321;
    QList<gid_t> mine{getegid()};
    const int count = getgroups(0, nullptr);
    QList<gid_t> supplementary(count > 0 ? count : 0);
    if (count > 0)
        getgroups(count, supplementary.data());
    mine << supplementary;
    while (mine.contains(group))
        ++group;
    return group;
}

} // namespace

class FileDialogTest : public QObject {
    Q_OBJECT
private slots:
    void userMayWriteTo_data();
    void userMayWriteTo();
    void startFolder_data();
    void startFolder();
};

void FileDialogTest::userMayWriteTo_data()
{
    QTest::addColumn<QString>("kind"); // "folder", "file", "missing"
    QTest::addColumn<bool>("ownedByMe");
    QTest::addColumn<bool>("myGroup");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("writable");
    QTest::newRow("my folder, owner may write") << "folder" << true << true << 0755 << true;
    QTest::newRow("my folder, read-only") << "folder" << true << true << 0555 << false;
    // Only the bits of the user's own class count, as for any ordinary user.
    QTest::newRow("my folder, only group and others may write") << "folder" << true << true << 0577 << false;
    QTest::newRow("another's folder, my group may write") << "folder" << false << true << 0575 << true;
    QTest::newRow("another's folder, only its owner may write") << "folder" << false << true << 0755 << false;
    QTest::newRow("another's folder, others may write") << "folder" << false << false << 0557 << true;
    QTest::newRow("another's folder and group, read-only to others") << "folder" << false << false << 0775 << false;
    QTest::newRow("a file") << "file" << true << true << 0644 << false;
    QTest::newRow("missing") << "missing" << true << true << 0755 << false;
}

void FileDialogTest::userMayWriteTo()
{
    QFETCH(QString, kind);
    QFETCH(bool, ownedByMe);
    QFETCH(bool, myGroup);
    QFETCH(int, mode);
    QFETCH(bool, writable);
    if ((!ownedByMe || !myGroup) && geteuid() != 0)
        QSKIP("giving a folder to another owner or group needs the superuser");

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString path = dir.filePath(QStringLiteral("target"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target")));
    } else if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (kind != QLatin1String("missing")) {
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(chown(name.constData(), ownedByMe ? geteuid() : OtherUser, myGroup ? getegid() : otherGroup()), 0);
        QCOMPARE(chmod(name.constData(), mode_t(mode)), 0);
    }
    QCOMPARE(FileDialog::userMayWriteTo(path), writable);
}

void FileDialogTest::startFolder_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("workingFolderMode");
    QTest::addColumn<bool>("inHome");
    QTest::addColumn<QString>("proposal");
    QTest::newRow("Read, working folder writable") << "Read" << 0755 << false << "rstelem1.txt";
    QTest::newRow("Read, working folder read-only") << "Read" << 0555 << true << "rstelem1.txt";
    QTest::newRow("Save, working folder writable") << "Save" << 0755 << false << "My_rstelem1.txt";
    QTest::newRow("Save, working folder read-only") << "Save" << 0555 << true << "My_rstelem1.txt";
}

void FileDialogTest::startFolder()
{
    QFETCH(QString, command);
    QFETCH(int, workingFolderMode);
    QFETCH(bool, inHome);
    QFETCH(QString, proposal);
    Fixture f;
    // The program's working folder, with the files it reads, as installed.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("quenlar")));
    const QString working = f.path(QStringLiteral("quenlar"));
    copyRunFile(QStringLiteral("GreenLedRound.bmp"), working);
    copyRunFile(QStringLiteral("RedLedRound.bmp"), working);
    QCOMPARE(chmod(QFile::encodeName(working).constData(), mode_t(workingFolderMode)), 0);
    QVERIFY(QDir::setCurrent(working));

    if (command == QLatin1String("Read")) {
        Form1->Button3Click();
    } else {
        auto *selector = Form1->findChild<QComboBox *>(QStringLiteral("ComboBox17"));
        selector->setCurrentIndex(0);
        emit selector->activated(0);
        Form1->Button4Click();
    }
    // No answer was queued: the dialog was cancelled.
    QCOMPARE(f.fake.errors, QStringList());
    QCOMPARE(f.fake.dialogsShown.size(), 1);
    QCOMPARE(f.fake.dialogsShown[0].directory, inHome ? QDir::homePath() : QDir::currentPath());
    QCOMPARE(f.fake.dialogsShown[0].fileName, proposal);

    QDir::setCurrent(f.dir.path());
    chmod(QFile::encodeName(working).constData(), 0755);
}

QTEST_MAIN(FileDialogTest)
#include "tst_filedialog.moc"

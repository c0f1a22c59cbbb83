// Where the program's file dialogs start: the user's documents or home
// folder the first time, then the folder last read from or saved to; and
// whether a folder is the user's to write.
#include "Fixture.h"

#include "FileDialog.h"
#include "Platform.h"
#include "QuenlarUnit1.h"
#include "WindowSet.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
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
    void remembersTheLastFolder();
    void detailColumnsReadWhole();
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

// A home folder of the test's own, so that its documents folder is the
// test's to make or leave out; the real one is put back afterwards.
struct OwnHome {
    explicit OwnHome(const QString &path)
        : previous(qgetenv("HOME"))
    {
        qputenv("HOME", QFile::encodeName(path));
    }
    ~OwnHome() { qputenv("HOME", previous); }
    QByteArray previous;
};

void FileDialogTest::startFolder_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("withDocuments");
    QTest::addColumn<QString>("proposal");
    QTest::newRow("Read, home with documents") << "Read" << true << "rstelem1.txt";
    QTest::newRow("Read, home without") << "Read" << false << "rstelem1.txt";
    QTest::newRow("Save, home with documents") << "Save" << true << "My_rstelem1.txt";
    QTest::newRow("Save, home without") << "Save" << false << "My_rstelem1.txt";
}

// The first time, in the user's documents (or home) folder, never in the
// working folder the program runs in, where its pictures and recording are
// (for a scripts/run user, the build tree).
void FileDialogTest::startFolder()
{
    QFETCH(QString, command);
    QFETCH(bool, withDocuments);
    QFETCH(QString, proposal);
    Fixture f;
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("home")));
    const OwnHome home(f.path(QStringLiteral("home")));
    if (withDocuments)
        QVERIFY(QDir(f.path(QStringLiteral("home"))).mkdir(QStringLiteral("Documents")));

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
    QCOMPARE(f.fake.dialogsShown[0].directory,
        f.path(withDocuments ? QStringLiteral("home/Documents") : QStringLiteral("home")));
    QCOMPARE(f.fake.dialogsShown[0].fileName, proposal);
}

// Then where the user last read or saved, in every dialog and in the next
// run; a folder since removed, or the working folder, is not offered.
void FileDialogTest::remembersTheLastFolder()
{
    QString studies;
    {
        Fixture f;
        QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("home/passes")));
        const OwnHome home(f.path(QStringLiteral("home")));
        studies = f.path(QStringLiteral("home/passes"));
        const QString read = studies + QStringLiteral("/rstelem1.txt");
        QFile file(read);
        QVERIFY(file.open(QIODevice::WriteOnly)); // what it holds does not matter here
        file.close();
        f.fake.dialogAnswers << read << std::nullopt << std::nullopt;
        Form1->Button3Click();
        Form1->Button3Click();
        Form1->findChild<QAction *>(QStringLiteral("DecodeRecording1"))->trigger();
        QCOMPARE(f.fake.dialogsShown.size(), 3);
        QCOMPARE(f.fake.dialogsShown[1].directory, studies);
        QCOMPARE(f.fake.dialogsShown[2].directory, studies);

        // A file in the working folder is read, but the folder is not kept.
        const QString here = f.writeFile(QStringLiteral("here.txt"), QByteArray());
        f.fake.dialogAnswers << here << std::nullopt;
        Form1->Button3Click();
        Form1->Button3Click();
        QCOMPARE(f.fake.dialogsShown.last().directory, studies);

        // The next run starts there too, with the same settings folder.
        f.windows.reset();
        f.windows = std::make_unique<WindowSet>();
        f.fake.dialogAnswers << std::nullopt;
        Form1->Button3Click();
        QCOMPARE(f.fake.dialogsShown.last().directory, studies);

        QVERIFY(QDir(studies).removeRecursively());
        f.fake.dialogAnswers << std::nullopt;
        Form1->Button3Click();
        QCOMPARE(f.fake.dialogsShown.last().directory, f.path(QStringLiteral("home")));
    }
}

// Qt's own dialog is sized for its detail columns: each wide enough for the
// longest size, type and date it shows.
void FileDialogTest::detailColumnsReadWhole()
{
    Fixture f;
    QFileDialog dialog(nullptr, QStringLiteral("Read"), f.dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    fitFileDialog(dialog);
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view);
    QVERIFY(dialog.width() >= 900 || dialog.width() >= dialog.screen()->availableGeometry().width() * 9 / 10);
    const QFontMetrics metrics(view->font());
    QVERIFY(view->header()->sectionSize(1) > metrics.horizontalAdvance(QStringLiteral("1,023.9 MiB")));
    QVERIFY(view->header()->sectionSize(3) > metrics.horizontalAdvance(QStringLiteral("12/28/26 10:58 PM")));
    QVERIFY(view->header()->sectionSize(0) > 200);
}

QTEST_MAIN(FileDialogTest)
#include "tst_filedialog.moc"

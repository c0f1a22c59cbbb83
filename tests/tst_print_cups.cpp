#include "Fixture.h"

#include "DashBoardUnit7.h"
#include "WindowList.h"
#include "ui_DashBoardUnit7.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QPrinterInfo>
#include <QProcess>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

namespace {
// Everything scripted as in the other tests, except the printer: that is the
// system's real default printer, a cups-pdf queue under scripts/test.
class RealPrinterPlatform : public FakePlatform {
public:
    std::unique_ptr<QPrinter> defaultPrinter() override { return Platform::defaultPrinter(); }
};

// Where cups-pdf puts its pages: its "Out" folder (${HOME}/PDF by default),
// and the folder for jobs of anonymous users.
QStringList outputFolders()
{
    QStringList folders{QDir::homePath() + "/PDF", "/root/PDF", "/var/spool/cups-pdf/ANONYMOUS"};
    QFile conf("/etc/cups/cups-pdf.conf");
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray &raw : conf.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith("Out ")) {
                QString out = line.mid(4).trimmed();
                out.replace("${HOME}", QDir::homePath());
                if (!out.contains("${"))
                    folders.prepend(out);
            }
        }
    }
    folders.removeDuplicates();
    return folders;
}

QStringList pdfsNewerThan(const QDateTime &since)
{
    QStringList found;
    for (const QString &folder : outputFolders()) {
        QDirIterator it(folder, {"*.pdf"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.lastModified() >= since && info.size() > 0)
                found.append(info.absoluteFilePath());
        }
    }
    return found;
}
} // namespace

class PrintCupsTest : public QObject {
    Q_OBJECT
private slots:
    void dashboardPrintReachesRealPrinter();
};

void PrintCupsTest::dashboardPrintReachesRealPrinter()
{
    const bool required = qEnvironmentVariable("QUENLAR_E2E") == "1";
    if (QPrinterInfo::defaultPrinter().isNull()) {
        if (required)
            QFAIL("no default printer: scripts/test starts CUPS with the cups-pdf queue \"PDF\"");
        QSKIP("no default printer (set QUENLAR_E2E=1 with CUPS running to require one)");
    }

    Fixture f;
    RealPrinterPlatform real;
    showWindow(Form7);
    QVERIFY(QTest::qWaitForWindowExposed(Form7));
    // File times have whole-second precision on some file systems.
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    Form7->ui->Button2->click();
    QVERIFY2(real.errors.isEmpty(), qPrintable(real.errors.join('\n')));

    QStringList pages;
    QTRY_VERIFY_WITH_TIMEOUT(!(pages = pdfsNewerThan(since)).isEmpty(), 20000);
    // cups-pdf writes the file before it is complete; let it finish.
    QTest::qWait(1000);
    const QString pdf = pages.last();

    const QString stem = f.path("printed");
    QCOMPARE(QProcess::execute("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, stem}), 0);
    const QImage page(stem + ".png");
    QVERIFY(!page.isNull());
    // The Dashboard is black: the region at the page's top-left (the paper's
    // corner, less any margin the printer cannot reach) is mostly black.
    int black = 0, total = 0;
    for (int y = 60; y < 500; y += 4)
        for (int x = 60; x < 600; x += 4) {
            const QRgb p = page.pixel(x, y);
            black += qRed(p) < 50 && qGreen(p) < 50 && qBlue(p) < 50;
            ++total;
        }
    QVERIFY2(black * 10 > total * 7, qPrintable(QStringLiteral("%1 of %2 black in %3").arg(black).arg(total).arg(pdf)));
    QFile::remove(pdf);
}

QTEST_MAIN(PrintCupsTest)
#include "tst_print_cups.moc"

// The main window's "Dash" and the file-date step on the real windows.
#include "DateTimeText.h"

#include "AnswersUnit6.h"
#include "AutoLabel.h"
#include "DashBoardUnit7.h"
#include "Fixture.h"
#include "HandlerWiring.h"
#include "QuenlarUnit1.h"
#include "SampleFrame.h"
#include "ui_AnswersUnit6.h"
#include "ui_DashBoardUnit7.h"
#include "ui_QuenlarUnit1.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

using quenlar::test::Fixture;

class DashTest : public QObject {
    Q_OBJECT
private slots:
    void dashAfterStartUp();
    void dashAfterRead_data();
    void dashAfterRead();
    void cancelledReadKeepsTheFileRead();
    void manualChangeAfterReadTakesTheClock();
    void vanishedFileStopsTheDash_data();
    void vanishedFileStopsTheDash();
    void failedConversionStopsTheDash();
    void fileDateStepAlone();
    void answersDashStampsTheDateFirst();
};

namespace {

const QDateTime Clock(QDate(2023, 3, 2), QTime(21, 7, 45));

// Runs "Dash" as a click does; the error box's message, if any.
QString dash(Fixture &f)
{
    f.fake.errors.clear();
    quenlar::guarded([] { Form1->Button7Click(); });
    return f.fake.errors.join(u'|');
}

// The Data Sample frame as a telemetry file, dated, read through "Read".
QString readFile(Fixture &f, const QString &name, const QDateTime &modified)
{
    const QString path = f.writeFile(name, quenlar::test::joined(quenlar::test::sampleLines(), "\r\n"));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(modified, QFileDevice::FileModificationTime))
        qWarning("cannot date %s", qPrintable(path));
    f.fake.dialogAnswers << path;
    Form1->Button3Click();
    return path;
}

} // namespace

void DashTest::dashAfterStartUp()
{
    Fixture f;
    f.fake.clock = Clock;
    f.windows->showMain();
    QCOMPARE(dash(f), QString());
    QCOMPARE(Form7->ui->Label43->text(), "Manual Data Entry");
    QCOMPARE(Form7->ui->Label44->text(), "3/2/23 9:07:45 PM");
    // Converted afresh: every field holds a converted text.
    QCOMPARE(Form7->ui->Edit10->text(), "-10.00 Deg C");
    QVERIFY(Form7->isVisible());
    QVERIFY(!Form6->isVisible());
}

void DashTest::dashAfterRead_data()
{
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QString>("shown");
    QTest::newRow("afternoon") << QDateTime(QDate(2002, 3, 20), QTime(14, 30, 5)) << "3/20/02 2:30:05 PM";
    QTest::newRow("midnight") << QDateTime(QDate(2002, 3, 20), QTime(0, 0)) << "3/20/02";
}

void DashTest::dashAfterRead()
{
    QFETCH(QDateTime, modified);
    QFETCH(QString, shown);
    Fixture f;
    f.fake.clock = Clock;
    readFile(f, "rstelem1.txt", modified);
    QCOMPARE(dash(f), QString());
    QCOMPARE(Form7->ui->Label43->text(), "rstelem1.txt");
    QCOMPARE(Form7->ui->Label44->text(), shown);
    QCOMPARE(Form7->ui->Edit1->text(), "20.50 Volts");
    QVERIFY(Form7->isVisible());
}

void DashTest::cancelledReadKeepsTheFileRead()
{
    // A cancelled Read leaves the dialog proposing another name; the date is
    // still that of the file shown.
    Fixture f;
    readFile(f, "frame.txt", QDateTime(QDate(2002, 3, 20), QTime(14, 30, 5)));
    f.writeFile("rstelem1.txt", "another file, dated now");
    f.fake.dialogAnswers << std::nullopt;
    Form1->Button3Click();
    QCOMPARE(f.fake.dialogsShown.size(), 2); // the Read of frame.txt, then the cancelled one
    QVERIFY(f.fake.dialogAnswers.isEmpty());
    QCOMPARE(dash(f), QString());
    QCOMPARE(Form7->ui->Label43->text(), "frame.txt");
    QCOMPARE(Form7->ui->Label44->text(), "3/20/02 2:30:05 PM");
}

void DashTest::manualChangeAfterReadTakesTheClock()
{
    Fixture f;
    f.fake.clock = Clock;
    readFile(f, "rstelem1.txt", QDateTime(QDate(2002, 3, 20), QTime(14, 30, 5)));
    Form1->ui->Edit3->setText("25"); // a change by hand marks "Manual Entry"
    QCOMPARE(Form1->ui->Label38->text(), "Manual Entry");
    QCOMPARE(dash(f), QString());
    QCOMPARE(Form7->ui->Label43->text(), "Manual Data Entry");
    QCOMPARE(Form7->ui->Label44->text(), telemetry::dateTimeText(Clock));
}

void DashTest::vanishedFileStopsTheDash_data()
{
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::newRow("deleted") << false;
    QTest::newRow("a folder of that name") << true;
}

void DashTest::vanishedFileStopsTheDash()
{
    QFETCH(bool, folderInItsPlace);
    Fixture f;
    f.fake.clock = Clock;
    QCOMPARE(dash(f), QString()); // a first Dash stamps the clock's date
    Form7->close();
    const QString stamped = Form7->ui->Label44->text();
    const QString path = readFile(f, "rstelem1.txt", QDateTime(QDate(2002, 3, 20), QTime(14, 30, 5)));
    QVERIFY(QFile::remove(path));
    if (folderInItsPlace)
        QVERIFY(QDir(f.dir.path()).mkdir("rstelem1.txt"));

    QCOMPARE(dash(f),
        QStringLiteral("The telemetry file \"%1\" no longer exists, so its date cannot be shown.")
            .arg(QDir::toNativeSeparators(path)));
    QCOMPARE(Form7->ui->Label44->text(), stamped);
    QVERIFY(!Form7->isVisible());
    QVERIFY(Form6->isVisible()); // the conversion showed it; the Dash ended before closing it
}

void DashTest::failedConversionStopsTheDash()
{
    Fixture f;
    f.fake.clock = Clock;
    Form1->ui->Edit2->setText("8.2");
    QCOMPARE(dash(f), "'8.2' is not a valid integer value");
    QCOMPARE(Form7->ui->Label44->text(), "File Date");
    QVERIFY(!Form7->isVisible());
    QVERIFY(!Form6->isVisible());
}

void DashTest::fileDateStepAlone()
{
    // The hidden step only writes the date: no conversion, no window shown.
    Fixture f;
    f.fake.clock = QDateTime(QDate(2023, 12, 31), QTime(0, 0));
    Form1->Button6Click();
    QCOMPARE(Form7->ui->Label44->text(), "12/31/23");
    QCOMPARE(Form7->ui->Label43->text(), "Filename");
    QVERIFY(!Form7->isVisible());
    QVERIFY(!Form6->isVisible());
}

void DashTest::answersDashStampsTheDateFirst()
{
    // The Answers window's "Dash" runs the main window's file-date step and
    // converts nothing; a failure in the step keeps the Dashboard hidden.
    Fixture f;
    f.fake.clock = Clock;
    quenlar::guarded([] { Form6->Button5Click(); });
    QVERIFY(f.fake.errors.isEmpty());
    QCOMPARE(Form7->ui->Label44->text(), telemetry::dateTimeText(Clock));
    QCOMPARE(Form7->ui->Label43->text(), "Filename");
    QVERIFY(Form7->isVisible());

    Form7->close();
    const QString path = readFile(f, "rstelem1.txt", QDateTime(QDate(2002, 3, 20), QTime(14, 30, 5)));
    QVERIFY(QFile::remove(path));
    quenlar::guarded([] { Form6->Button5Click(); });
    QCOMPARE(f.fake.errors.size(), 1);
    QCOMPARE(Form7->ui->Label44->text(), telemetry::dateTimeText(Clock));
    QVERIFY(!Form7->isVisible());
}

QTEST_MAIN(DashTest)
#include "tst_dash.moc"

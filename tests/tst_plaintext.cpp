// Texts from outside the program (a file's name, what a file holds) are shown
// as written, never taken as markup.
#include "Fixture.h"

#include "ApplicationSetUp.h"
#include "AutoLabel.h"
#include "DashBoardUnit7.h"
#include "QuenlarUnit1.h"
#include "WindowList.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

namespace {
// One record of the Data Sample frame, with the given texts in its fields.
QByteArray recordWith(const QByteArray &code1, const QByteArray &reading1)
{
    QByteArray out = "header\nrs12\n" + code1 + "\n" + reading1 + "\n";
    for (int n = 2; n <= 16; ++n)
        out += "iik\n82\n";
    return out + "rs12\n";
}

// A label shows its text as written: plain, as wide as those characters are,
// not as the narrower markup they would make.
void checkShownAsWritten(const QLabel *label, const QString &text)
{
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QLabel written, markup;
    for (QLabel *reference : {&written, &markup}) {
        reference->setFont(label->font());
        reference->setMargin(label->margin());
        reference->setIndent(label->indent());
        reference->setText(text);
    }
    written.setTextFormat(Qt::PlainText);
    markup.setTextFormat(Qt::RichText);
    QCOMPARE(label->sizeHint().width(), written.sizeHint().width());
    QVERIFY(markup.sizeHint().width() != written.sizeHint().width());
}
} // namespace

class PlainTextTest : public QObject {
    Q_OBJECT
private slots:
    void fileNameShownAsWritten_data();
    void fileNameShownAsWritten();
    void everyLabelIsPlainText();
    void errorBoxIsPlainText();
};

void PlainTextTest::fileNameShownAsWritten_data()
{
    QTest::addColumn<QString>("name");
    // A closing tag's "/" cannot stand in a file's name: opening tags only.
    QTest::newRow("bold tag") << "<b>x.txt";
    QTest::newRow("two bold tags") << "<b>x<b>.txt";
    QTest::newRow("heading") << "<h1>big.txt";
    QTest::newRow("font tag") << "<font color=red>x.txt";
    QTest::newRow("entity") << "a &lt; b &amp; c.txt";
    QTest::newRow("image tag") << "<img src=x>.txt";
}

void PlainTextTest::fileNameShownAsWritten()
{
    QFETCH(QString, name);
    Fixture f;
    f.fake.dialogAnswers << f.writeFile(name, recordWith("<i>iik</i>", "<b>82</b>"));
    Form1->Button3Click();
    QCOMPARE(f.fake.beeps, 0);

    checkShownAsWritten(Form1->findChild<QLabel *>(QStringLiteral("Label38")), name);
    checkShownAsWritten(Form7->findChild<QLabel *>(QStringLiteral("Label43")), name);
    // The fields hold what the file held, character for character.
    QCOMPARE(Form1->codeField(1)->currentText(), QStringLiteral("<i>iik</i>"));
    QCOMPARE(Form1->numberField(1)->text(), QStringLiteral("<b>82</b>"));

    // The conversion's message about that reading quotes it as written.
    Form1->findChild<QAbstractButton *>(QStringLiteral("Button2"))->click();
    QCOMPARE(f.fake.errors, QStringList{QStringLiteral("'<b>82</b>' is not a valid integer value")});
}

void PlainTextTest::everyLabelIsPlainText()
{
    Fixture f;
    QStringList rich;
    for (QWidget *window : existingWindows())
        for (QLabel *label : window->findChildren<QLabel *>())
            if (label->textFormat() != Qt::PlainText)
                rich << window->objectName() + QLatin1Char('.') + label->objectName();
    QCOMPARE(rich, QStringList());
}

void PlainTextTest::errorBoxIsPlainText()
{
    const QString message = QStringLiteral("Cannot open file \"/tmp/<b>x</b>.txt\". No such file or directory");
    const std::unique_ptr<QMessageBox> box = errorBox(nullptr, message);
    QCOMPARE(box->text(), message);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), QMessageBox::Critical);
}

QTEST_MAIN(PlainTextTest)
#include "tst_plaintext.moc"

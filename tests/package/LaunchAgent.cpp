// Loaded with LD_PRELOAD into the installed program that tst_package starts
// the way its menu entry says. Once the main window is shown it does what a
// user would: press "Channel". It then writes what it saw to the file named
// by QUENLAR_AGENT_REPORT and ends the program. The program itself knows
// nothing of this library.
//
// To see that the conversion loaded every LED from the working folder, the
// agent first empties the nineteen Dashboard pictures through their
// "resource" property (they start with a built-in red LED, indistinguishable
// from RedLedRound.bmp), so whatever they show afterwards came from the files.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QStringList>
#include <QTextStream>
#include <QWidget>

namespace {

QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// "lit" or "unlit" by the LED's colour as drawn, "empty" when it shows no
// LED at all (only the Dashboard's dark background).
QString ledShown(QWidget *box)
{
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int green = 0;
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qGreen(p) > qRed(p) + 60 && qGreen(p) > qBlue(p) + 60)
                ++green;
            else if (qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60)
                ++red;
        }
    }
    const int quarter = image.width() * image.height() / 4;
    if (green >= quarter && red == 0)
        return QStringLiteral("lit");
    if (red >= quarter && green == 0)
        return QStringLiteral("unlit");
    return QStringLiteral("empty");
}

class Agent : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            // An error box: note its text and close it, so the run can end.
            errorBoxes << box->text();
            QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
        } else if (!started && watched->objectName() == QLatin1String("TForm1")) {
            started = true;
            QMetaObject::invokeMethod(this, &Agent::run, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void run()
    {
        QStringList report;
        const auto fail = [&report](const QString &what) { report << QStringLiteral("FAIL ") + what; };
        report << QStringLiteral("working folder %1").arg(QDir::currentPath());

        QWidget *main = topLevel(QStringLiteral("TForm1"));
        QWidget *answers = topLevel(QStringLiteral("TForm6"));
        QWidget *dashboard = topLevel(QStringLiteral("TForm7"));
        auto *channel = main ? main->findChild<QAbstractButton *>(QStringLiteral("Button2")) : nullptr;
        QList<QWidget *> leds;
        for (int n = 1; dashboard && n <= 19; ++n)
            if (QWidget *box = dashboard->findChild<QWidget *>(QStringLiteral("Image%1").arg(n)))
                if (box->inherits("PictureBox"))
                    leds << box;
        if (!main || !answers || !dashboard || !channel || leds.size() != 19) {
            fail(QStringLiteral("windows not found: main %1, Answers %2, Dashboard %3, Channel %4, LEDs %5")
                     .arg(main != nullptr)
                     .arg(answers != nullptr)
                     .arg(dashboard != nullptr)
                     .arg(channel != nullptr)
                     .arg(leds.size()));
            finish(report);
            return;
        }
        if (channel->text() != QLatin1String("Channel"))
            fail(QStringLiteral("Button2 says \"%1\"").arg(channel->text()));

        for (QWidget *box : leds) {
            box->setProperty("resource", QStringLiteral(":/no-picture"));
            if (ledShown(box) != QLatin1String("empty"))
                fail(box->objectName() + QStringLiteral(" still shows a picture after emptying it"));
        }

        channel->click();

        for (const QString &text : std::as_const(errorBoxes))
            fail(QStringLiteral("error box: ") + text);
        if (!answers->isVisible())
            fail(QStringLiteral("the Answers window is not shown"));
        QStringList shown;
        for (QWidget *box : leds) {
            const QString state = ledShown(box);
            shown << box->objectName() + QLatin1Char('=') + state;
            if (state == QLatin1String("empty"))
                fail(box->objectName() + QStringLiteral(" shows no LED"));
        }
        report << QStringLiteral("LEDs ") + shown.join(QLatin1Char(' '));
        finish(report);
    }

    static void finish(QStringList report)
    {
        if (!report.join(QLatin1Char('\n')).contains(QLatin1String("FAIL ")))
            report << QStringLiteral("OK");
        QFile file(qEnvironmentVariable("QUENLAR_AGENT_REPORT"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            QTextStream(&file) << report.join(QLatin1Char('\n')) << '\n';
        // The program's own way out: its event loop ends and it exits.
        QCoreApplication::exit(0);
    }

    bool started = false;
    QStringList errorBoxes;
};

void startAgent()
{
    qApp->installEventFilter(new Agent);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startAgent)

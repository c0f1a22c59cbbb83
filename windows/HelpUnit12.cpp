#include "HelpUnit12.h"
#include "ui_HelpUnit12.h"

#include "HandlerWiring.h"
#include "Keys.h"
#include "MadeOnFirstUse.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

// The pages are a resource of this static library: registered by hand, as
// the linker keeps no unreferenced initialiser of one.
static void initHelpPages()
{
    Q_INIT_RESOURCE(help);
}

namespace {
quenlar::MadeOnFirstUse<TForm12> made;
} // namespace

TForm12 *TForm12::instance()
{
    return made.get();
}

void TForm12::destroyInstance()
{
    made.reset();
}

TForm12::TForm12(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm12>())
{
    initHelpPages();
    ui->setupUi(this);
    // A page to read beside the program: about half the screen's width and
    // most of its height.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(std::clamp(area.width() / 2, std::min(640, area.width()), 1000), area.height() * 4 / 5);
        move(area.center() - rect().center());
    }
    quenlar::closeOnEscape(this);
    quenlar::onClick(ui->CloseButton, this, [this] { close(); });
    quenlar::onClick(ui->BackButton, this, [this] { ui->Text->backward(); });
    quenlar::onClick(ui->GuideButton, this, [this] { showPage(QStringLiteral("using.md")); });
    quenlar::onClick(ui->DecodingButton, this, [this] { showPage(QStringLiteral("decoding.md")); });
    quenlar::onClick(ui->FrameLogButton, this, [this] { showPage(QStringLiteral("frame-log.md")); });
    connect(ui->Text, &QTextBrowser::backwardAvailable, ui->BackButton, &QWidget::setEnabled);
    ui->BackButton->setEnabled(false);
    showPage(QStringLiteral("using.md"));
}

TForm12::~TForm12() = default;

void TForm12::showPage(const QString &page)
{
    ui->Text->setSource(QUrl(QStringLiteral("qrc:/help/") + page), QTextDocument::MarkdownResource);
}

QString TForm12::shownPage() const
{
    return QFileInfo(ui->Text->source().path()).fileName();
}

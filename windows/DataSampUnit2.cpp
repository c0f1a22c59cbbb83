#include "DataSampUnit2.h"
#include "ui_DataSampUnit2.h"

#include "HandlerWiring.h"
#include "Scaling.h"
#include "WindowList.h"

#include <QFileInfo>

namespace {
// This window's own copy of the design every window shares (Scaling.h).
const quenlar::DesignSettings Design{};

// Looked for in the working directory, by bare name.
const QString RecordingName = QStringLiteral("RS12_230302cw.Wav");
} // namespace

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm2>())
    , m_entry(this, QPoint(181, 2))
{
    ui->setupUi(this);
    // Keyboard order: "Play CW Recording ", "Close", then the player bar's
    // buttons from left to right. The bar takes no focus itself, so the form
    // cannot list it: its buttons are listed here.
    QList<QWidget *> order{ui->Button1, ui->Button2};
    for (int i = 0; i < MediaPlayerBar::ButtonCount; ++i)
        order << ui->MediaPlayer1->button(MediaPlayerBar::Button(i));
    quenlar::setKeyboardOrder(this, order);
    FormCreate();
    quenlar::onClick(ui->Button1, this, [this] { Button1Click(); });
    quenlar::onClick(ui->Button2, this, [this] { Button2Click(); });
}

TForm2::~TForm2()
{
    // Ending the program stops a recording that is playing.
    ui->MediaPlayer1->close();
}

void TForm2::FormCreate()
{
    quenlar::ScaleFormToScreen(this, Design);
}

// Shows the bar and opens the recording, stopped at its start; playback
// starts only from the bar. A missing recording leaves the bar shown with
// every button disabled and says nothing.
void TForm2::Button1Click()
{
    ui->MediaPlayer1->setVisible(true);
    if (!QFileInfo(RecordingName).isFile())
        return;
    ui->MediaPlayer1->setFileName(RecordingName);
    ui->MediaPlayer1->close();
    ui->MediaPlayer1->open();
}

void TForm2::Button2Click()
{
    close();
    ui->MediaPlayer1->setVisible(false);
    ui->MediaPlayer1->close();
}

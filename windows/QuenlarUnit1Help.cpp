// The main window's desktop habits: its menus opened from the keyboard, and
// the Help menu.
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "HelpUnit12.h"
#include "Keys.h"
#include "Platform.h"
#include "WindowList.h"

#include <QKeySequence>
#include <QMenuBar>

void TForm1::wireMenuKeys()
{
    // One row for each menu opened by key; a further menu needs its own row, with a letter not yet
    // taken here.
    const std::pair<Qt::Key, QMenu *> menus[] = {{Qt::Key_F, ui->Files1}, {Qt::Key_C, ui->Convert1},
        {Qt::Key_I, ui->RS1213Information1}, {Qt::Key_D, ui->Decode1}};
    // The init-capture copies the menu pointer, because the handler runs long after this
    // function's local table is gone. Making the menu's action the active one in the menu bar
    // drops the menu down.
    for (const auto &[key, menu] : menus)
        quenlar::onKey(
            this, QKeySequence(Qt::ALT | key), [this, menu = menu] { menuBar()->setActiveAction(menu->menuAction()); });
}

void TForm1::QuenlarHelp1Click()
{
    quenlar::showWindow(TForm12::instance());
}

void TForm1::AboutQuenlar1Click()
{
    // QUENLAR_VERSION must expand to a string literal, as QStringLiteral accepts nothing else. The
    // text is HTML, so a plain "<" or "&" added to it needs escaping.
    quenlar::platform().showAbout(this, QStringLiteral("About Quenlar"),
        QStringLiteral("<p><b>Quenlar %1</b></p>"
                       "<p>Translates the Morse (CW) telemetry beacon of the amateur radio satellites RS 12 and "
                       "RS 13 into the spacecraft's values and states: frames typed in, read from telemetry files, "
                       "decoded from recordings, sound inputs and SDR programs' UDP audio, or taken from other "
                       "decoders' text; every frame in the Frames window's table and plots, and in the frame log. "
                       "<tt>quenlar-decode</tt> decodes recordings from the command line.</p>"
                       "<p>Copyright 2026 Quenlar developers. All rights reserved.</p>")
            .arg(QStringLiteral(QUENLAR_VERSION)));
}

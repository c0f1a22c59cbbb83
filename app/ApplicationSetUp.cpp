#include "ApplicationSetUp.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>

namespace quenlar {

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Quenlar"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/quenlar.png")));
    // Only the main window's close box ends the program; the others hide.
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutes();
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

} // namespace quenlar

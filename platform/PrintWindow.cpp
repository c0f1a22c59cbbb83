/*
 * Grabs a window's image to print it on the default printer or put it on the clipboard, with
 * printing failures raised through fail().
 */
#include "PrintWindow.h"

#include "Failure.h"
#include "Platform.h"
#include "PrintModule.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>

namespace quenlar {

void printWindow(QWidget *window)
{
    QString whyNot;
    PrintModule *module = printModule(&whyNot);
    if (!module)
        fail(whyNot);
    std::unique_ptr<QPrinter> printer = platform().defaultPrinter();
    if (!printer)
        fail(QStringLiteral(
            "No default printer is available. Install a printer and choose it as the default, then print again."));

    // With a device pixel ratio of 2, a 400 by 300 window grabs as 800 by 600 while size() stays
    // 400 by 300; at 100 dpi that is 4 inches wide.
    const QPixmap image = window->grab();
    // Logical pixels, as the screen draws them.
    const QString why = module->printPage(
        *printer, image, window->size(), QPointF(window->logicalDpiX(), window->logicalDpiY()), window->windowTitle());
    if (!why.isEmpty())
        fail(why);
}

void copyWindowImage(QWidget *window)
{
    QGuiApplication::clipboard()->setImage(window->grab().toImage());
}

} // namespace quenlar

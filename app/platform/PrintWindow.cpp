/*
 * Puts a window's picture on paper at its on-screen physical size, or on the clipboard. Printing
 * failures leave as exceptions through fail(), so a caller needs guarded() around it.
 */
#include "PrintWindow.h"

#include "Failure.h"
#include "Platform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

namespace quenlar {

void printWindow(QWidget *window)
{
    std::unique_ptr<QPrinter> printer = platform().defaultPrinter();
    if (!printer)
        fail(QStringLiteral("No default printer is available. Install a printer and choose it as the default, then print again."));

    const QPixmap image = window->grab();
    // On a screen with pixel ratio 2 the grabbed image has twice these pixels each way; sizing by
    // the image would double the print.
    const QSize onScreen = window->size(); // logical pixels, as the screen draws them

    printer->setFullPage(true); // the page's origin is the paper's corner
    printer->setDocName(window->windowTitle());
    QPainter painter;
    if (!painter.begin(printer.get()))
        fail(QStringLiteral("The printer \"%1\" could not be started; nothing was printed.").arg(printer->printerName()));

    // A window 400 wide at 96 dpi on a 600 dpi printer: 600 / 96 = 6.25, so it covers 2500 dots.
    const qreal scaleX = qreal(printer->logicalDpiX()) / window->logicalDpiX();
    const qreal scaleY = qreal(printer->logicalDpiY()) / window->logicalDpiY();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(0, 0, onScreen.width() * scaleX, onScreen.height() * scaleY), image,
                       QRectF(image.rect()));
    if (!painter.end())
        fail(QStringLiteral("Printing on \"%1\" failed.").arg(printer->printerName()));
}

void copyWindowImage(QWidget *window)
{
    QGuiApplication::clipboard()->setImage(window->grab().toImage());
}

} // namespace quenlar

// The print module: Qt Print Support, loaded by the program the first time
// it prints.
#include "PrintModule.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinterInfo>

namespace quenlar {
namespace {

class Module : public PrintModule {
public:
    std::unique_ptr<QPrinter> defaultPrinter() override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // No default printer is set, so the caller gets null and must check for it.
        if (info.isNull())
            return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }

    // Returns an empty string on success, otherwise a message for the user.
    QString printPage(QPrinter &printer, const QPixmap &image, const QSize &onScreen, const QPointF &screenDpi,
        const QString &docName) override
    {
        printer.setFullPage(true); // the page's origin is the paper's corner
        printer.setDocName(docName);
        QPainter painter;
        if (!painter.begin(&printer))
            return QStringLiteral("The printer \"%1\" could not be started; nothing was printed.")
                .arg(printer.printerName());
        // Pixels on screen become printer dots of the same physical length, so screenDpi must not
        // be zero. At 96 dpi on screen and 600 on the printer the scale is 6.25, and 800 pixels
        // become 5000 dots, both 8.33 inches.
        const qreal scaleX = printer.logicalDpiX() / screenDpi.x();
        const qreal scaleY = printer.logicalDpiY() / screenDpi.y();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The whole image fills the target, so its own pixel count affects sharpness, not the
        // printed size.
        painter.drawPixmap(
            QRectF(0, 0, onScreen.width() * scaleX, onScreen.height() * scaleY), image, QRectF(image.rect()));
        // Ended here rather than by the destructor, which would drop the result.
        if (!painter.end())
            return QStringLiteral("Printing on \"%1\" failed.").arg(printer.printerName());
        return {};
    }
};

} // namespace
} // namespace quenlar

extern "C" Q_DECL_EXPORT quenlar::PrintModule *quenlarPrintModule()
{
    // Built on the first call and shared by later ones; callers must not delete it.
    static quenlar::Module module;
    return &module;
}

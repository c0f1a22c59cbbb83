#pragma once
// The door to printing: Qt Print Support lives in a module loaded on first
// use (see LazyModule.h). Both sides share only this header; the program
// itself calls no function of QPrinter's.

#include <QPrinter>
#include <QString>
#include <memory>

class QPixmap;

namespace quenlar {

class PrintModule {
public:
    virtual ~PrintModule() = default;
    // The desktop's default printer, or null when there is none.
    virtual std::unique_ptr<QPrinter> defaultPrinter() = 0;
    // Prints image as one page titled docName, placed at the paper's corner
    // and scaled from screenDpi so that it keeps its size in inches. Empty,
    // or the message for the user when nothing or not all was printed.
    virtual QString printPage(QPrinter &printer, const QPixmap &image, const QSize &onScreen, const QPointF &screenDpi,
        const QString &docName) = 0;
};

// The module's one exported symbol, a function that returns its PrintModule.
#define QUENLAR_PRINT_MODULE_ENTRY "quenlarPrintModule"

// Loads the module on the first call; null, with the reason in whyNot, when
// it cannot be loaded.
PrintModule *printModule(QString *whyNot);

} // namespace quenlar

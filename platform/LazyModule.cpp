/*
 * Finds a module's library in a fixed list of folders and returns the address of its entry
 * function. The typed functions at the end pass a library name and an entry symbol through
 * loadModuleOnce, which calls the entry and keeps the result for its Module type. A failed load is
 * kept too, so later calls repeat the first reason instead of searching again.
 */
#include "LazyModule.h"

#include "DecoderModule.h"
#include "PlotModule.h"
#include "PrintModule.h"
#include "SoundModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace quenlar {

void *loadModuleEntry(const QString &name, const char *entry, QString *whyNot)
{
    const QString here = QCoreApplication::applicationDirPath();
    // Beside the program in the build tree, one folder up for the tests and
    // benchmarks there, and the private library folder once installed.
    const QStringList folders{here + QStringLiteral("/lib/quenlar"), here + QStringLiteral("/../lib/quenlar"),
        here + QStringLiteral("/" QUENLAR_MODULE_DIR_FROM_BIN)};
    // Each failed folder overwrites this, so whyNot gets the reason from the last folder tried.
    QString lastError;
    for (const QString &folder : folders) {
        // QLibrary adds the platform's prefix and suffix: on Linux quenlar-sound is found as
        // libquenlar-sound.so.
        QLibrary library(folder + QLatin1Char('/') + name);
        if (!library.load()) {
            lastError = library.errorString();
            continue;
        }
        if (void *address = reinterpret_cast<void *>(library.resolve(entry)))
            return address; // QLibrary does not unload on destruction
        // Taken before unload(), which can replace it.
        lastError = library.errorString();
        library.unload();
    }
    if (whyNot)
        *whyNot = QStringLiteral("The program's module \"%1\" could not be loaded (%2).").arg(name, lastError);
    return nullptr;
}

SoundModule *soundModule(QString *whyNot)
{
    return loadModuleOnce<SoundModule>("quenlar-sound", QUENLAR_SOUND_MODULE_ENTRY, whyNot);
}

PrintModule *printModule(QString *whyNot)
{
    return loadModuleOnce<PrintModule>("quenlar-print", QUENLAR_PRINT_MODULE_ENTRY, whyNot);
}

DecoderModule *decoderModule(QString *whyNot)
{
    return loadModuleOnce<DecoderModule>("quenlar-decoder", QUENLAR_DECODER_MODULE_ENTRY, whyNot);
}

PlotModule *plotModule(QString *whyNot)
{
    return loadModuleOnce<PlotModule>("quenlar-plot", QUENLAR_PLOT_MODULE_ENTRY, whyNot);
}

} // namespace quenlar

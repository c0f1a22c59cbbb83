/*
 * Loads the print module on the first call and keeps the outcome: later calls return the same
 * pointer, or the same reason, without another try.
 */
#include "LazyModule.h"
#include "PrintModule.h"

namespace quenlar {

PrintModule *printModule(QString *whyNot)
{
    static QString failure;
    static PrintModule *const loaded = [] {
        const auto entry = reinterpret_cast<PrintModuleEntry>(
            loadModuleEntry(QStringLiteral("quenlar-print"), QUENLAR_PRINT_MODULE_ENTRY, &failure));
        return entry ? entry() : nullptr;
    }();
    if (!loaded && whyNot)
        *whyNot = failure;
    return loaded;
}

} // namespace quenlar

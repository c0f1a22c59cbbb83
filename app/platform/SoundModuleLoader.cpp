/*
 * Loads the sound module on the first call and keeps the outcome: a failed load is not tried
 * again, and its stored reason answers later callers.
 */
#include "LazyModule.h"
#include "SoundModule.h"

namespace quenlar {

SoundModule *soundModule(QString *whyNot)
{
    static QString failure;
    static SoundModule *const loaded = [] {
        const auto entry = reinterpret_cast<SoundModuleEntry>(
            loadModuleEntry(QStringLiteral("quenlar-sound"), QUENLAR_SOUND_MODULE_ENTRY, &failure));
        return entry ? entry() : nullptr;
    }();
    if (!loaded && whyNot)
        *whyNot = failure;
    return loaded;
}

} // namespace quenlar

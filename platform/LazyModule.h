#pragma once
// Loading a module of the program's own on first use. Qt Multimedia and Qt
// Print Support, with the sound server's and the print system's libraries
// behind them, cost about a quarter of the program's start-up just to load,
// and most sessions never play a sound or print: each lives in a module the
// program loads when it is first needed.

#include <QString>

namespace quenlar {

// The address of `entry` in the module `name` (libNAME.so), found beside the
// program (lib/quenlar) or in its private library folder once installed
// (<libdir>/quenlar); null, with the reason in whyNot, when it cannot be
// loaded. A loaded module stays for the life of the process.
void *loadModuleEntry(const QString &name, const char *entry, QString *whyNot);

// What the entry of module `name` returns, loaded on the first call for each
// Module; null, with the reason in whyNot, when it cannot be loaded.
template<typename Module> Module *loadModuleOnce(const char *name, const char *entry, QString *whyNot)
{
    static QString failure;
    static Module *const loaded = [&] {
        const auto create = reinterpret_cast<Module *(*)()>(loadModuleEntry(QLatin1String(name), entry, &failure));
        return create ? create() : nullptr;
    }();
    if (!loaded && whyNot)
        *whyNot = failure;
    return loaded;
}

class DecoderModule;
// The CW decoder's engine (DecoderModule.h), loaded on the first call; null,
// with the reason in whyNot, when it cannot be loaded.
DecoderModule *decoderModule(QString *whyNot);

} // namespace quenlar

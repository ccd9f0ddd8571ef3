/*
 * Plays a themed sound through a library that is opened on first use. The outcome is kept in a
 * function-local static, so loading is tried once per process, and after a failure every later
 * call does nothing.
 */
#include "platform/desktop/SystemSounds.h"

#include <cstdint>
#include <dlfcn.h>

void SystemSounds::playPasteSound() {
    // libcanberra is optional at run time, so it is looked up rather than linked.
    using ContextCreate = int (*)(void**);
    using ContextPlay = int (*)(void*, uint32_t, ...);
    struct Canberra {
        void* context = nullptr;
        ContextPlay play = nullptr;
    };
    static const Canberra canberra = [] {
        Canberra loaded;
        // The handle is never closed, because the stored play pointer leads into the library.
        void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return loaded;
        const auto create = reinterpret_cast<ContextCreate>(dlsym(library, "ca_context_create"));
        loaded.play = reinterpret_cast<ContextPlay>(dlsym(library, "ca_context_play"));
        if (create == nullptr || loaded.play == nullptr || create(&loaded.context) != 0)
            loaded.context = nullptr;
        return loaded;
    }();
    // Property names and values alternate in the variable arguments until the null pointer ends
    // the list.
    if (canberra.context != nullptr)
        canberra.play(canberra.context, 0, "event.id", "message", static_cast<const char*>(nullptr));
}

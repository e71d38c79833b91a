/*
 * Fetches the module's function table on first use and keeps it; after a failure the pointer stays
 * null, so the next call tries again.
 */
#include "media_functions.h"

#include "program_module.h"

const MediaFunctions* media_functions(std::string_view program)
{
    using Entry = const MediaFunctions* (*)();
    static const MediaFunctions* functions = nullptr;
    if (functions == nullptr) {
        void* entry = program_module_symbol(program, "reelcart_media", media_functions_entry);
        if (entry != nullptr) functions = reinterpret_cast<Entry>(entry)();
    }
    return functions;
}

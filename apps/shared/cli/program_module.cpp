/*
 * Finds a module from the place of the running program, loads it with dlopen and looks up a symbol
 * in it, reporting a failure at either step. Running a module adds a call to the symbol found.
 */
#include "program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "command_messages.h"

namespace fs = std::filesystem;

namespace {

fs::path module_path(const std::string& module)
{
    std::error_code error;
    // The link names the executable itself, so the module is found whatever the working folder is.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return program.parent_path() / MODULES_FROM_PROGRAMS / (module + ".so");
}

}  // namespace

void* program_module_symbol(std::string_view program, const std::string& module, const char* symbol)
{
    const std::string path = module_path(module).lexically_normal().string();
    // Opened once for the run and never closed: its code stays in use.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror() describes the latest failure, so it is read before another dl call.
        report_problem(program, path, std::string("cannot be loaded: ") + dlerror());
        return nullptr;
    }
    void* address = dlsym(handle, symbol);
    if (address == nullptr) report_problem(program, path, std::string("is not this program's module: no ") + symbol);
    return address;
}

int run_program_module(std::string_view program, const std::string& module, const char* entry, int argc,
                       char** argv)
{
    using Entry = int (*)(int, char**);
    void* address = program_module_symbol(program, module, entry);
    if (address == nullptr) return 1;
    // The cast is unchecked: the entry must have exactly this signature and an unmangled name.
    return reinterpret_cast<Entry>(address)(argc, argv);
}

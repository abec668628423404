// The program's identity as its module definition gives it: the name as spelt there (messages,
// the window's class hint), the lower-case form for host file and folder names, the version.
#include <cctype>
#include <string>

#include "kernel/kernel_internal.h"

namespace {

const char kNoModule[] = "module"; // kernel tests run without a program
std::string g_name = kNoModule;
std::string g_fileName = kNoModule;
std::string g_version;

} // namespace

void KernelSetModule(const MODULEDEFINITION* module) {
    g_name = module && module->moduleName && *module->moduleName ? module->moduleName : kNoModule;
    g_version = module && module->version ? module->version : "";
    // Letters, digits, '_' and '-' only, so that the name is safe in any path.
    g_fileName = g_name;
    for (auto& c : g_fileName) {
        unsigned char u = static_cast<unsigned char>(c);
        c = std::isalnum(u) || c == '-' ? static_cast<char>(std::tolower(u)) : '_';
    }
}

const char* KernelModuleName() {
    return g_name.c_str();
}

const char* KernelModuleFileName() {
    return g_fileName.c_str();
}

const char* KernelModuleVersion() {
    return g_version.c_str();
}

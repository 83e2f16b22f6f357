#include "engine/core/type_info.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine {

namespace {
std::string FullName(const std::type_info& info) {
    int status = 0;
    char* raw = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : info.name();
    std::free(raw);
    return name;
}
}  // namespace

bool IsEngineType(const std::type_info& info) { return FullName(info).rfind("engine::", 0) == 0; }

std::string DemangledName(const std::type_info& info) {
    std::string name = FullName(info);
    // Engine types read better without their namespace in logs and data.
    if (name.rfind("engine::", 0) == 0) name = name.substr(8);
    return name;
}

}  // namespace engine

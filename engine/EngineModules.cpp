/*
 * Keeps registered modules in one list, built on first use, which start-up walks in order.
 */
#include "engine/EngineModules.h"

namespace BK::Engine {

namespace {
std::vector<EngineModule>& Modules() {
    static std::vector<EngineModule> modules;
    return modules;
}
}  // namespace

void RegisterEngineModule(EngineModule module) {
    Modules().push_back(std::move(module));
}

// This is the live list: adding or clearing modules while iterating invalidates the iterators.
const std::vector<EngineModule>& EngineModules() {
    return Modules();
}

void ClearEngineModules() {
    Modules().clear();
}

}  // namespace BK::Engine

// Fuzz target of the global-variable file (managers/GlobalVariableManager.cpp): any bytes as
// "GlobalVariableFile.txt". Reading must end; the records read, written back, must read back
// as the same records, and writing them back again must give the same text.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "managers/GlobalVariableManager.h"

using BK::Manager::GlobalVariable;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<GlobalVariable> variables = BK::Manager::ParseGlobalVariables(input);

    std::ostringstream first;
    const bool whole = BK::Manager::WriteGlobalVariables(first, variables);
    std::istringstream firstInput(first.str());
    const std::vector<GlobalVariable> again = BK::Manager::ParseGlobalVariables(firstInput);
    std::ostringstream second;
    Fuzz::Check(BK::Manager::WriteGlobalVariables(second, again), "records read back are all written");
    Fuzz::Check(first.str() == second.str(), "save, load, save writes the same text");
    if (whole) {
        Fuzz::Check(again.size() == variables.size(), "every record comes back");
        for (size_t i = 0; i < again.size(); ++i) {
            Fuzz::Check(again[i].name == variables[i].name && again[i].type == variables[i].type &&
                            again[i].value == variables[i].value,
                        "a record comes back as it was read");
        }
    }
    return 0;
}

// The process-wide component I/O hooks and type-name normalisation.
#include "ecs/ComponentIO.h"

#include <cctype>

namespace BKCS {

ComponentIO& GetComponentIO() {
    static ComponentIO io;
    return io;
}

std::string NormaliseTypeName(const std::string& name) {
    const auto colon = name.find_last_of(':');
    std::string result = colon == std::string::npos ? name : name.substr(colon + 1);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace BKCS

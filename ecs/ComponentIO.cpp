// The process-wide component I/O hooks and type-name normalisation.
#include "ecs/ComponentIO.h"

namespace BKCS {

ComponentIO& GetComponentIO() {
    static ComponentIO io;
    return io;
}

std::string NormaliseTypeName(const std::string& name) {
    const auto colon = name.find_last_of(':');
    std::string result = colon == std::string::npos ? name : name.substr(colon + 1);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')  // ASCII only: the result must not depend on the locale
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

}  // namespace BKCS

// Path helper: stored paths ("Resources\Config\config.ini") to native ones.
// Backslashes become '/', repeated separators collapse, and when the exact path does not exist
// each component is matched case-insensitively against the directory listing.
#pragma once

#include <string>
#include <vector>

namespace Platform {

// Native form of a stored path; resolves case differences of existing components.
std::string NativePath(const std::string& storedPath);

// True when name can be used as one file name: not empty, no separators, no "..", not ".", no NUL.
bool IsSafeFileName(const std::string& name);

// The elements of a stored path, split at either separator; empty elements are kept.
std::vector<std::string> PathElements(const std::string& path);

}  // namespace Platform

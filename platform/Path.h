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

// True when a path read from a game file stays inside the game folder (the working directory):
// relative (no leading separator, no drive such as "C:"), no NUL, and no ".." that climbs above
// the folder once "." and ".." are applied to the elements before them ("Resources\..\x" stays,
// "..\x" and "Resources\..\..\x" leave). The empty path stays. Lexical only: links are not
// followed.
bool StaysInside(const std::string& storedPath);

}  // namespace Platform

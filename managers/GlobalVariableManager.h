// The game's global variables: name, type and value texts kept in "GlobalVariableFile.txt"
// ("name type value" lines, single spaces), read at start-up and written back on Save and when
// the manager is destroyed. Texts that the format cannot hold (empty, or holding whitespace) are
// refused rather than written, so one bad value cannot shift every later record.
// Depends on platform/Path.h and the standard library. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace BK::Manager {

struct GlobalVariable {
    std::string name;
    std::string type;
    std::string value;
};

constexpr const char* GlobalVariableFileName = "GlobalVariableFile.txt";
// Type index to type name, as the editor's type combos use them.
constexpr std::array<const char*, 4> GlobalVariableTypeNames = {"int", "float", "string", "bool"};

// Whitespace-separated tokens three at a time (LF or CR LF alike); an incomplete last record is
// dropped. Any type text is kept; NUL characters inside a text are kept, those at its end (the
// padding that is never written) are left out with a message.
std::vector<GlobalVariable> ParseGlobalVariables(std::istream& input);
// False when the file cannot be opened; `variables` is then left as it was.
bool ReadGlobalVariableFile(const std::string& path, std::vector<GlobalVariable>& variables);

// Whether the text can stand as one token of the file: not empty, no whitespace.
bool IsWritableGlobalVariableText(const std::string& text);
// One LF-ended line per writable record, each text without the NUL padding at its end; a record
// that is not writable is left out with a message. False when any record was left out or the stream failed.
bool WriteGlobalVariables(std::ostream& output, const std::vector<GlobalVariable>& variables);
// Writes to a temporary file beside `path` and renames it over `path`, so a failed write leaves
// the previous file whole. False (with a message) when anything was left out or not written.
bool WriteGlobalVariableFile(const std::string& path, const std::vector<GlobalVariable>& variables);

class GlobalVariableManager {
public:
    // Reads the file; a missing file prints "Global Variable File missing" and ends the
    // program with status 1.
    explicit GlobalVariableManager(const std::string& path);
    // Writes the file back.
    ~GlobalVariableManager();
    GlobalVariableManager(const GlobalVariableManager&) = delete;
    GlobalVariableManager& operator=(const GlobalVariableManager&) = delete;

    // The value of the first variable named exactly `name`; an unknown name prints
    // "Missing Global Variable Name : <name>" and gives a shared empty text.
    const std::string& Get(const std::string& name) const;
    // Whether a variable named exactly `name` exists, whatever its text; prints nothing.
    bool Has(const std::string& name) const;
    // Replaces the value of the first variable named `name`; an unknown name prints the same
    // message and adds nothing. A value the file cannot hold is refused with a message.
    void Set(const std::string& name, const std::string& value);

    // Writes the file at filePath (the editor's "Save"); false when it was not written whole.
    bool Save() const;

    std::vector<GlobalVariable> variables;
    std::vector<int32_t> typeIndices;  // kept by the editor's global-variable window
    std::string filePath;
};

}  // namespace BK::Manager

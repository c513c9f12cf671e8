// The game's global variables: name, type and value texts kept in "GlobalVariableFile.txt"
// ("name type value" lines, single spaces), read at start-up and written back on Save and when
// the manager is destroyed. Texts that the format cannot hold (empty, or holding whitespace) are
// refused rather than written, so one bad value cannot shift every later record; records the
// reader cannot take are reported and written back untouched.
// Depends on platform/ (paths, the guarded read, the whole-file replace). Main thread only.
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

// A record the reader could not take (cut short at the end of the file, with a text beyond
// MaxGlobalVariableTextBytes, or with a text of NUL characters only): reported, left out of the variables, and written
// back as it stood, so that a rewrite never loses or changes it.
struct UnreadGlobalVariable {
    std::size_t position = 0;  // how many variables were read before it
    std::size_t line = 0;      // 1-based line of its first text
    std::string text;          // its bytes from its first text to its last, separators included
    bool incomplete = false;   // fewer than three texts: only ever the file's last record
};

struct GlobalVariableText {
    std::vector<GlobalVariable> variables;
    std::vector<UnreadGlobalVariable> unread;
};

constexpr const char* GlobalVariableFileName = "GlobalVariableFile.txt";
// Type index to type name, as the editor's type combos use them.
constexpr std::array<const char*, 4> GlobalVariableTypeNames = {"int", "float", "string", "bool"};

// Bounds of the file: its size, its lines and each text, so that every record written (three
// texts and two blanks) fits a line the reader takes.
constexpr uint64_t MaxGlobalVariableFileBytes = uint64_t{64} << 20;
constexpr std::size_t MaxGlobalVariableTextBytes = std::size_t{256} << 10;
constexpr std::size_t MaxGlobalVariableLineBytes = std::size_t{1} << 20;

// Whitespace-separated texts three at a time (LF or CR LF alike, line structure ignored); any
// type text is kept. NUL characters inside a text are kept, those at its end (the padding that is
// never written) are left out with a message. A record it cannot take is reported on standard
// output with `fileName` and its line, and kept in `unread`.
GlobalVariableText ParseGlobalVariableText(const std::string& text, const std::string& fileName);
// The variables of ParseGlobalVariableText over the whole stream.
std::vector<GlobalVariable> ParseGlobalVariables(std::istream& input);
// Reads the file through the guarded read (a regular file within the bounds above, never
// blocking). False with `failure` saying why when it cannot be read, `failure` empty when it does
// not exist; `contents` is then left as it was.
bool ReadGlobalVariableFile(const std::string& path, GlobalVariableText& contents, std::string& failure);

// Whether the text can stand as one text of the file: not empty, no whitespace, at most
// MaxGlobalVariableTextBytes.
bool IsWritableGlobalVariableText(const std::string& text);
// One LF-ended line per writable record, each text without the NUL padding at its end; a record
// that is not writable is left out with a message. The unread records go back where they stood,
// the cut-short one last. False when any record was left out or the stream failed.
bool WriteGlobalVariables(std::ostream& output, const std::vector<GlobalVariable>& variables,
                          const std::vector<UnreadGlobalVariable>& unread = {});
// Writes to a temporary file beside `path` and renames it over `path`, so a failed write leaves
// the previous file whole. False (with a message) when anything was left out or not written.
bool WriteGlobalVariableFile(const std::string& path, const std::vector<GlobalVariable>& variables,
                             const std::vector<UnreadGlobalVariable>& unread = {});

class GlobalVariableManager {
public:
    // Reads the file; a missing file prints "Global Variable File missing" and ends the
    // program with status 1, and so does one that cannot be read, after a line saying why.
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
    std::vector<UnreadGlobalVariable> unread;  // written back with the variables
    std::vector<int32_t> typeIndices;          // kept by the editor's global-variable window
    std::string filePath;
};

}  // namespace BK::Manager

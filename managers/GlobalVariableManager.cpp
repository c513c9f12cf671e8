// Reading, looking up and writing the global variables. The file is replaced whole
// (platform/AtomicFile.h). Depends on platform/.
#include "managers/GlobalVariableManager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Path.h"

namespace BK::Manager {

namespace {
// The editor edits texts in fixed-size buffers: NUL characters at the end of a text are padding.
std::string WithoutPadding(const std::string& text) {
    return text.substr(0, text.find_last_not_of('\0') + 1);
}
}  // namespace

std::vector<GlobalVariable> ParseGlobalVariables(std::istream& input) {
    input.imbue(std::locale::classic());
    std::vector<GlobalVariable> variables;
    GlobalVariable record;
    while (input >> record.name >> record.type >> record.value) {
        // Padding would not be written back; it is dropped here, so that what is read is what a
        // save writes.
        for (std::string* text : {&record.name, &record.type, &record.value}) {
            if (!text->empty() && text->back() == '\0') {
                Platform::Log(Platform::LogLevel::Warning,
                              "Global variable \"%s\": NUL characters at the end of a text are left out.\n",
                              WithoutPadding(record.name).c_str());
                *text = WithoutPadding(*text);
            }
        }
        variables.push_back(record);
    }
    return variables;
}

bool ReadGlobalVariableFile(const std::string& path, std::vector<GlobalVariable>& variables) {
    std::ifstream file(Platform::NativePath(path), std::ios::binary);
    if (!file)
        return false;
    variables = ParseGlobalVariables(file);
    return true;
}

bool IsWritableGlobalVariableText(const std::string& text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        // The reader's separators: the classic locale's whitespace.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
            return false;
    }
    return true;
}

bool WriteGlobalVariables(std::ostream& output, const std::vector<GlobalVariable>& variables) {
    bool complete = true;
    for (const GlobalVariable& variable : variables) {
        const std::string name = WithoutPadding(variable.name);
        const std::string type = WithoutPadding(variable.type);
        const std::string value = WithoutPadding(variable.value);
        if (!IsWritableGlobalVariableText(name) || !IsWritableGlobalVariableText(type) ||
            !IsWritableGlobalVariableText(value)) {
            Platform::Log(Platform::LogLevel::Error,
                          "Global variable \"%s\" not written: its name, type and value must be single "
                          "words.\n",
                          name.c_str());
            complete = false;
            continue;
        }
        output << name << ' ' << type << ' ' << value << '\n';
    }
    return complete && static_cast<bool>(output);
}

bool WriteGlobalVariableFile(const std::string& path, const std::vector<GlobalVariable>& variables) {
    std::ostringstream text;
    const bool complete = WriteGlobalVariables(text, variables);
    const std::string contents = text.str();

    const std::string target = Platform::NativePath(path);
    const Platform::ReplaceResult written = Platform::ReplaceFile(target, contents);
    if (!written) {
        Platform::Log(Platform::LogLevel::Error, "Global Variable File not written to %s: %s\n", target.c_str(),
                      std::strerror(written.error));
        return false;
    }
    return complete;
}

GlobalVariableManager::GlobalVariableManager(const std::string& path) : filePath(path) {
    if (!ReadGlobalVariableFile(filePath, variables)) {
        Platform::Log(Platform::LogLevel::Error, "Global Variable File missing\n");
        std::exit(1);
    }
}

GlobalVariableManager::~GlobalVariableManager() {
    Save();
}

const std::string& GlobalVariableManager::Get(const std::string& name) const {
    static const std::string missing;
    for (const GlobalVariable& variable : variables) {
        if (variable.name == name)
            return variable.value;
    }
    Platform::Log(Platform::LogLevel::Error, "Missing Global Variable Name : %s\n", name.c_str());
    return missing;
}

bool GlobalVariableManager::Has(const std::string& name) const {
    for (const GlobalVariable& variable : variables) {
        if (variable.name == name)
            return true;
    }
    return false;
}

void GlobalVariableManager::Set(const std::string& name, const std::string& value) {
    for (GlobalVariable& variable : variables) {
        if (variable.name != name)
            continue;
        if (!IsWritableGlobalVariableText(value)) {
            Platform::Log(Platform::LogLevel::Error,
                          "Global variable \"%s\" not set: its value must be a single word.\n", name.c_str());
            return;
        }
        variable.value = value;
        return;
    }
    Platform::Log(Platform::LogLevel::Error, "Missing Global Variable Name : %s\n", name.c_str());
}

bool GlobalVariableManager::Save() const {
    return WriteGlobalVariableFile(filePath, variables);
}

}  // namespace BK::Manager

// Reading, looking up and writing the global variables. The file is replaced whole
// (platform/AtomicFile.h). Depends on platform/.
#include "managers/GlobalVariableManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/GuardedFile.h"
#include "platform/Log.h"
#include "platform/Path.h"

namespace BK::Manager {

namespace {

// Turns whitespace-separated text into name, type and value records and back again, holding on to
// the raw bytes of records it cannot take. Parsing cuts the text into tokens, groups them by three
// and puts each group into the variables or the unread list; an unread record's position counts
// the variables before it, which the writer uses to merge the two lists again. The manager loads
// both lists once in its constructor, answers lookups from memory by linear scan, and saves
// through that same writer, on request and on destruction.
bool IsSeparator(char c) {
    // The classic locale's whitespace, as stream extraction splits texts.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A half-open byte range [begin, end) into the parsed text. Offsets are kept rather than copies so
// that a refused record can be cut from the source with its original separators.
struct Token {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t line = 0;
};

// The editor edits texts in fixed-size buffers: NUL characters at the end of a text are padding.
std::string WithoutPadding(const std::string& text) {
    // For an empty or all-NUL text the search gives npos, and npos + 1 wraps to 0, so the result
    // is empty. For "a\0\0" it gives 0, so one character is kept.
    return text.substr(0, text.find_last_not_of('\0') + 1);
}

// The record as a message shows it: NUL bytes spelt \0, a long one cut.
std::string Shown(std::string_view text) {
    constexpr std::size_t MaxShown = 60;
    std::string shown;
    // The result is printed through %s, where a raw NUL would end the message early. The limit
    // counts source bytes, not shown ones: 60 NULs come out as 120 characters.
    for (const char c : text.substr(0, MaxShown)) {
        if (c == '\0')
            shown += "\\0";
        else if (c == '\r' || c == '\n' || c == '\t')
            shown += ' ';
        else
            shown += c;
    }
    if (text.size() > MaxShown)
        shown += "...";
    return shown;
}

}  // namespace

GlobalVariableText ParseGlobalVariableText(const std::string& text, const std::string& fileName) {
    std::vector<Token> tokens;
    std::size_t line = 1;
    // The header has no increment because both branches advance i themselves.
    for (std::size_t i = 0; i < text.size();) {
        if (IsSeparator(text[i])) {
            // The comparison adds 0 or 1. Only the line feed counts, so CR LF is one line.
            line += text[i] == '\n';
            ++i;
            continue;
        }
        Token token{i, i, line};
        // The character at i is already known not to be a separator, so a token has at least one
        // byte.
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        token.end = i;
        tokens.push_back(token);
    }

    GlobalVariableText contents;
    // Needs a count of 1 to 3 with all those tokens present, since it indexes the last one. The
    // position is taken before later variables are added: after two accepted variables it is 2, so
    // the writer puts the record before variables[2].
    const auto keep = [&](std::size_t first, std::size_t count, const char* why) {
        UnreadGlobalVariable record;
        record.position = contents.variables.size();
        record.line = tokens[first].line;
        record.text = text.substr(tokens[first].begin, tokens[first + count - 1].end - tokens[first].begin);
        record.incomplete = count < 3;
        Platform::Log(Platform::LogLevel::Warning,
                      "%s line %zu: \"%s\" %s; it is kept in the file as it is but not read.\n", fileName.c_str(),
                      record.line, Shown(record.text).c_str(), why);
        // Moved only after the message, which still reads record.text.
        contents.unread.push_back(std::move(record));
    };
    std::size_t first = 0;
    // Refused records also advance by three, so later ones stay aligned. With 7 tokens, records
    // start at 0 and 3 and the loop ends with first at 6, leaving one token for the check below.
    for (; first + 3 <= tokens.size(); first += 3) {
        std::string texts[3];
        bool tooLong = false;
        for (std::size_t k = 0; k < 3; ++k) {
            const Token& token = tokens[first + k];
            texts[k] = text.substr(token.begin, token.end - token.begin);
            // Measured with the padding still on; a text of exactly the maximum size is accepted.
            tooLong = tooLong || texts[k].size() > MaxGlobalVariableTextBytes;
        }
        if (tooLong) {
            // The temporary string lives until the end of this statement, so the pointer stays
            // valid throughout the call.
            keep(first, 3,
                 ("holds a text longer than " + std::to_string(MaxGlobalVariableTextBytes) + " bytes").c_str());
            continue;
        }
        // A text of padding alone would be read as empty, and a record with an empty text is not
        // written: the record would be lost at the next save.
        if (std::any_of(std::begin(texts), std::end(texts),
                        [](const std::string& read) { return WithoutPadding(read).empty(); })) {
            keep(first, 3, "holds a text of NUL characters only");
            continue;
        }
        // Padding would not be written back; it is dropped here, so that what is read is what a
        // save writes.
        for (std::string& read : texts) {
            // Only trailing NULs go: "a\0b\0" becomes "a\0b".
            if (!read.empty() && read.back() == '\0') {
                Platform::Log(Platform::LogLevel::Warning,
                              "Global variable \"%s\": NUL characters at the end of a text are left out.\n",
                              WithoutPadding(texts[0]).c_str());
                read = WithoutPadding(read);
            }
        }
        contents.variables.push_back({std::move(texts[0]), std::move(texts[1]), std::move(texts[2])});
    }
    if (first < tokens.size())
        keep(first, tokens.size() - first, "is not a whole record (a name, a type and a value)");
    return contents;
}

// Reads the raw stream buffer, so whitespace and NUL bytes reach the parser unchanged. The unread
// records are dropped here; a caller that will write the file back needs ParseGlobalVariableText
// instead.
std::vector<GlobalVariable> ParseGlobalVariables(std::istream& input) {
    const std::string text(std::istreambuf_iterator<char>(input), {});
    return ParseGlobalVariableText(text, GlobalVariableFileName).variables;
}

bool ReadGlobalVariableFile(const std::string& path, GlobalVariableText& contents, std::string& failure) {
    std::string text;
    if (!Platform::ReadTextFile(Platform::NativePath(path), MaxGlobalVariableFileBytes, text, failure,
                                MaxGlobalVariableLineBytes))
        return false;
    // The path serves here only as the label in the parser's messages. Malformed records do not
    // make the read fail; they end up in contents.unread.
    contents = ParseGlobalVariableText(text, path);
    return true;
}

bool IsWritableGlobalVariableText(const std::string& text) {
    // An empty text would vanish between the blanks: "a int " followed by "b int 1" would be read
    // back as the record a, int, b.
    if (text.empty() || text.size() > MaxGlobalVariableTextBytes)
        return false;
    return std::none_of(text.begin(), text.end(), IsSeparator);
}

bool WriteGlobalVariables(std::ostream& output, const std::vector<GlobalVariable>& variables,
                          const std::vector<UnreadGlobalVariable>& unread) {
    bool complete = true;
    // The unread records go back before the variable they stood before; a cut-short one waits.
    std::size_t next = 0;
    // The cursor only moves forward, so unread must be ordered by position, as the parser leaves
    // it. With positions 0, 2, 2 the first record goes before variables[0] and the other two
    // before variables[2].
    const auto writeUnreadBefore = [&](std::size_t position) {
        for (; next < unread.size() && unread[next].position <= position; ++next) {
            if (!unread[next].incomplete)
                output << unread[next].text << '\n';
        }
    };
    for (std::size_t i = 0; i < variables.size(); ++i) {
        // Runs before the variable is checked, so unread records keep their place even when that
        // variable is left out.
        writeUnreadBefore(i);
        const GlobalVariable& variable = variables[i];
        const std::string name = WithoutPadding(variable.name);
        const std::string type = WithoutPadding(variable.type);
        const std::string value = WithoutPadding(variable.value);
        // Checked after the padding is stripped, so "hp\0\0" passes as "hp", while a text of NULs
        // alone has become empty and is refused.
        if (!IsWritableGlobalVariableText(name) || !IsWritableGlobalVariableText(type) ||
            !IsWritableGlobalVariableText(value)) {
            Platform::Log(Platform::LogLevel::Error,
                          "Global variable \"%s\" not written: its name, type and value must be single "
                          "words.\n",
                          Shown(name).c_str());
            complete = false;
            continue;
        }
        output << name << ' ' << type << ' ' << value << '\n';
    }
    // No position exceeds SIZE_MAX, so this flushes the records behind the last variable,
    // including those whose position lies past the end because variables were removed.
    writeUnreadBefore(SIZE_MAX);
    // A record cut short takes the texts after it when read again: it can only stand last.
    for (const UnreadGlobalVariable& record : unread) {
        if (record.incomplete)
            output << record.text << '\n';
    }
    return complete && static_cast<bool>(output);
}

bool WriteGlobalVariableFile(const std::string& path, const std::vector<GlobalVariable>& variables,
                             const std::vector<UnreadGlobalVariable>& unread) {
    std::ostringstream text;
    // A false result does not stop the write: the file is still replaced with the records that
    // could be written, and the caller gets the false at the end.
    const bool complete = WriteGlobalVariables(text, variables, unread);
    const std::string contents = text.str();

    const std::string target = Platform::NativePath(path);
    const Platform::ReplaceResult written = Platform::ReplaceFile(target, contents);
    if (!written) {
        // The error number is turned into text only for the other steps; this one has its own
        // wording.
        const bool outside = written.failedAt == Platform::ReplaceResult::Step::Outside;
        Platform::Log(Platform::LogLevel::Error, "Global Variable File not written to %s: %s\n", target.c_str(),
                      outside ? "it leads outside the game folder" : std::strerror(written.error));
        return false;
    }
    return complete;
}

GlobalVariableManager::GlobalVariableManager(const std::string& path) : filePath(path) {
    GlobalVariableText contents;
    std::string failure;
    if (!ReadGlobalVariableFile(filePath, contents, failure)) {
        // One that cannot be read is refused without waiting on it, and ends the program alike.
        if (!failure.empty())
            Platform::Log(Platform::LogLevel::Error, "%s cannot be read: %s.\n", filePath.c_str(), failure.c_str());
        Platform::Log(Platform::LogLevel::Error, "Global Variable File missing\n");
        // The destructor does not run for an object whose constructor has not finished, so this
        // exit cannot save empty lists over the file.
        std::exit(1);
    }
    variables = std::move(contents.variables);
    unread = std::move(contents.unread);
}

// The result of Save is dropped here, so a failure shows only in the log.
GlobalVariableManager::~GlobalVariableManager() {
    Save();
}

// The returned reference points into the variables list: a later Set changes the text behind it,
// and adding or removing variables can invalidate it.
const std::string& GlobalVariableManager::Get(const std::string& name) const {
    // Static, so the reference returned for an unknown name stays valid after the call.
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

// Changes memory only; the file follows at the next Save. The name is looked up before the value
// is checked, so an unknown name is reported as missing even with an unusable value. The
// variable's type is not compared with the value.
void GlobalVariableManager::Set(const std::string& name, const std::string& value) {
    for (GlobalVariable& variable : variables) {
        if (variable.name != name)
            continue;
        if (!IsWritableGlobalVariableText(value)) {
            Platform::Log(Platform::LogLevel::Error,
                          "Global variable \"%s\" not set: its value must be a single word of at most %zu bytes.\n",
                          name.c_str(), MaxGlobalVariableTextBytes);
            return;
        }
        variable.value = value;
        return;
    }
    Platform::Log(Platform::LogLevel::Error, "Missing Global Variable Name : %s\n", name.c_str());
}

bool GlobalVariableManager::Save() const {
    // The unread list must be passed along: the parameter defaults to an empty list, which would
    // drop those records from the file.
    return WriteGlobalVariableFile(filePath, variables, unread);
}

}  // namespace BK::Manager

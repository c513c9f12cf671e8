// Whole-file JSON input and output: pretty writing through the whole-file replace
// (platform/AtomicFile.h), and reading (full precision, bounded nesting) with messages that name
// the file. Depends on RapidJSON and platform/ (the guarded read, the whole-file replace).
#include "serialization/JsonFile.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/GuardedFile.h"
#include "platform/Path.h"

namespace Serialization {
namespace {

constexpr uint64_t MaxJsonFileBytes = uint64_t{1} << 30;

// Forwards to the pretty writer; a number that is not finite, which strict JSON cannot hold,
// becomes 0.0 instead of stopping the writer halfway through the file.
class FiniteWriter {
public:
    using Ch = char;

    FiniteWriter(rapidjson::PrettyWriter<rapidjson::StringBuffer>& writer, const std::string& file)
        : writer_(writer), file_(file) {}

    bool Null() { return writer_.Null(); }
    bool Bool(bool b) { return writer_.Bool(b); }
    bool Int(int i) { return writer_.Int(i); }
    bool Uint(unsigned u) { return writer_.Uint(u); }
    bool Int64(int64_t i) { return writer_.Int64(i); }
    bool Uint64(uint64_t u) { return writer_.Uint64(u); }
    bool Double(double d) {
        if (std::isfinite(d))
            return writer_.Double(d);
        std::printf("Warning: \"%.*s\" in %s is %s, not a finite number; written as 0.0.\n",
                    static_cast<int>(lastKeyLength_), lastKey_, file_.c_str(), std::isnan(d) ? "NaN" : "infinite");
        return writer_.Double(0.0);
    }
    bool RawNumber(const Ch* s, rapidjson::SizeType length, bool copy) { return writer_.RawNumber(s, length, copy); }
    bool String(const Ch* s, rapidjson::SizeType length, bool copy) { return writer_.String(s, length, copy); }
    bool StartObject() { return writer_.StartObject(); }
    bool Key(const Ch* s, rapidjson::SizeType length, bool copy) {
        // The key lives in the document, which outlives the write.
        lastKey_ = s;
        lastKeyLength_ = length;
        return writer_.Key(s, length, copy);
    }
    bool EndObject(rapidjson::SizeType count = 0) { return writer_.EndObject(count); }
    bool StartArray() { return writer_.StartArray(); }
    bool EndArray(rapidjson::SizeType count = 0) { return writer_.EndArray(count); }

private:
    rapidjson::PrettyWriter<rapidjson::StringBuffer>& writer_;
    const std::string& file_;
    const Ch* lastKey_ = "";
    rapidjson::SizeType lastKeyLength_ = 0;
};

// Forwards to the document being built and stops the parse where arrays and objects nest deeper
// than MaxJsonDepth: the parser, and every later walk of the document, recurses once per level.
class DepthLimit {
public:
    using Ch = char;

    explicit DepthLimit(rapidjson::Document& document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned u) { return document_.Uint(u); }
    bool Int64(int64_t i) { return document_.Int64(i); }
    bool Uint64(uint64_t u) { return document_.Uint64(u); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const Ch* s, rapidjson::SizeType length, bool copy) { return document_.RawNumber(s, length, copy); }
    bool String(const Ch* s, rapidjson::SizeType length, bool copy) { return document_.String(s, length, copy); }
    bool StartObject() { return Deeper() && document_.StartObject(); }
    bool Key(const Ch* s, rapidjson::SizeType length, bool copy) { return document_.Key(s, length, copy); }
    bool EndObject(rapidjson::SizeType count) {
        --depth_;
        return document_.EndObject(count);
    }
    bool StartArray() { return Deeper() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType count) {
        --depth_;
        return document_.EndArray(count);
    }

    bool TooDeep() const { return tooDeep_; }

private:
    bool Deeper() {
        tooDeep_ = ++depth_ > MaxJsonDepth;
        return !tooDeep_;
    }

    rapidjson::Document& document_;
    unsigned depth_ = 0;
    bool tooDeep_ = false;
};

// Parses text into the document through DepthLimit. Full precision: the default parse rounds
// some doubles to a neighbour, so a value saved and loaded again would come back different.
struct LimitedParse {
    explicit LimitedParse(const std::string& source) : text(source) {}

    bool operator()(rapidjson::Document& document) {
        DepthLimit limit(document);
        rapidjson::MemoryStream memory(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
        rapidjson::Reader reader;
        result = reader.Parse<rapidjson::kParseFullPrecisionFlag>(stream, limit);
        tooDeep = limit.TooDeep();
        return !result.IsError();
    }

    const std::string& text;
    rapidjson::ParseResult result;
    bool tooDeep = false;
};

void ReportSaveFailure(const std::string& storedPath, const char* what, int error) {
    std::printf("Could not save \"%s\": %s (%s). The previous file is unchanged.\n", storedPath.c_str(), what,
                std::strerror(error));
}

}  // namespace

bool WriteJsonFile(const std::string& storedPath, const rapidjson::Value& root, std::string* text) {
    if (text)
        text->clear();
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    FiniteWriter finite(writer, storedPath);
    if (!root.Accept(finite)) {
        std::printf(
            "Could not save \"%s\": the document could not be written as JSON. The previous file is unchanged.\n",
            storedPath.c_str());
        return false;
    }
    if (text)
        text->assign(buffer.GetString(), buffer.GetSize());

    using Step = Platform::ReplaceResult::Step;
    const Platform::ReplaceResult replaced =
        Platform::ReplaceFile(Platform::NativePath(storedPath), {buffer.GetString(), buffer.GetSize()});
    if (replaced.failedAt == Step::CreateTemporary)
        ReportSaveFailure(storedPath, "cannot create the temporary file", replaced.error);
    else if (replaced.failedAt == Step::WriteTemporary)
        ReportSaveFailure(storedPath, "writing the temporary file failed", replaced.error);
    else if (replaced.failedAt == Step::Replace)
        ReportSaveFailure(storedPath, "the temporary file cannot replace it", replaced.error);
    return static_cast<bool>(replaced);
}

bool ReadJsonFile(const std::string& storedPath, rapidjson::Document& document, bool openForWriting) {
    document.SetObject();
    const std::string native = Platform::NativePath(storedPath);
    if (openForWriting && access(native.c_str(), R_OK | W_OK) != 0) {
        std::printf("Could not load \"%s\": %s.\n", storedPath.c_str(), std::strerror(errno));
        return false;
    }
    // A device or a pipe named as a scene (/dev/zero) would be read forever, a huge file into memory.
    std::string text;
    int error = 0;
    const Platform::ReadStatus status = Platform::ReadWholeFile(native, MaxJsonFileBytes, text, &error);
    if (status != Platform::ReadStatus::Read) {
        const std::string reason = status == Platform::ReadStatus::TooLarge ? "the file is larger than 1 GiB"
                                                                            : Platform::ReadFailure(status, 0, error);
        std::printf("Could not load \"%s\": %s.\n", storedPath.c_str(), reason.c_str());
        return false;
    }
    return ParseJsonText(storedPath, text, document);
}

bool ParseJsonText(const std::string& storedPath, const std::string& text, rapidjson::Document& document) {
    document.SetObject();
    // Strict JSON; CR LF and LF are both blanks between tokens.
    LimitedParse parse(text);
    document.Populate(parse);
    if (parse.tooDeep) {
        std::printf("Could not load \"%s\": arrays and objects nest deeper than %u levels.\n", storedPath.c_str(),
                    MaxJsonDepth);
        document.SetObject();
        return false;
    }
    if (parse.result.IsError()) {
        const std::size_t offset = parse.result.Offset();
        std::size_t line = 1;
        for (std::size_t i = 0; i < offset && i < text.size(); ++i)
            line += text[i] == '\n';
        std::printf("Could not load \"%s\": JSON error on line %zu (offset %zu): %s\n", storedPath.c_str(), line,
                    offset, rapidjson::GetParseError_En(parse.result.Code()));
        document.SetObject();
        return false;
    }
    if (!document.IsObject()) {
        std::printf("Could not load \"%s\": the file does not hold a JSON object.\n", storedPath.c_str());
        document.SetObject();
        return false;
    }
    return true;
}

}  // namespace Serialization

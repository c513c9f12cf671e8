// Whole-file JSON input and output: pretty writing (RapidJSON's layout) streamed through the
// whole-file replace (platform/AtomicFile.h), and reading (numbers exactly as written, bounded
// nesting) through the guarded read, with messages that name the file.
// Depends on RapidJSON and platform/ (the guarded read, the whole-file replace).
//
// Sections: writing, the text the reader parses, number conversion, RapidJSON hooks, reading.
#include "serialization/JsonFile.h"

#include <rapidjson/error/en.h>
#include <rapidjson/internal/dtoa.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/AtomicFile.h"
#include "platform/GuardedFile.h"
#include "platform/Log.h"
#include "platform/Path.h"

// The reader's number and string steps are replaced below for the engine's own stream; both
// rely on the reader's internals as RapidJSON 1.1 has them.
static_assert(RAPIDJSON_MAJOR_VERSION == 1 && RAPIDJSON_MINOR_VERSION == 1, "RapidJSON 1.1 expected");

namespace Serialization {
namespace {

constexpr uint64_t MaxJsonFileBytes = uint64_t{1} << 30;

// [SECTION] Writing -------------------------------------------------------------------------------

// The pretty text of a document, byte for byte as RapidJSON's PrettyWriter writes it with a
// four-blank indent and its default flags, written to a file through a fixed buffer: each
// member ("key": value) and each element on a line of its own, four blanks deeper per level,
// "{}" and "[]" when empty, integers in decimal, doubles in RapidJSON's round-trip form, strings
// with '"', '\\' and control characters escaped. A number that is not finite, which strict
// JSON cannot hold, becomes 0.0 with a warning instead of stopping the write halfway.
class PrettyFile {
public:
    // `copy`, when given, receives the same text; `file` may then be null.
    PrettyFile(FILE* file, const std::string& storedPath, std::string* copy)
        : file_(file),
          storedPath_(storedPath),
          copy_(copy),
          buffer_(std::make_unique_for_overwrite<char[]>(Capacity + Slack)) {
        cursor_ = buffer_.get();
        end_ = cursor_ + Capacity;
    }

    // Writes the value as the whole text; false, with errno kept in Error(), when the file refused bytes.
    bool Write(const rapidjson::Value& root) {
        WriteValue(root, 0);
        Drain();
        return !failed_;
    }
    int Error() const { return error_; }

private:
    static constexpr std::size_t Capacity = 1024 * 1024;
    // Blanks and plain string bytes go out 16 at a time: a store may reach this far past the
    // bytes it counts.
    static constexpr std::size_t Slack = 16;
    static constexpr std::size_t IndentStep = 4;
    // Bytes of indent (and key) written per reservation, and the longest number text.
    static constexpr std::size_t MaxLinePiece = 4096;
    static constexpr std::size_t MaxNumber = 32;
    // Input bytes of a string escaped per reservation: each takes at most 6 output bytes.
    static constexpr std::size_t StringPiece = (Capacity - 2) / 6;
    static constexpr char Blanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

    // Room for `count` bytes (at most Capacity) at the cursor, the buffer written out first when needed.
    char* Room(std::size_t count) {
        if (static_cast<std::size_t>(end_ - cursor_) < count)
            Drain();
        return cursor_;
    }
    void Drain() {
        const std::size_t size = static_cast<std::size_t>(cursor_ - buffer_.get());
        if (copy_ && !failed_)
            copy_->append(buffer_.get(), size);
        if (file_ && size > 0 && !failed_ && std::fwrite(buffer_.get(), 1, size, file_) != size) {
            failed_ = true;
            error_ = errno;
        }
        cursor_ = buffer_.get();
    }
    void Put(char c) {
        *Room(1) = c;
        ++cursor_;
    }
    void Put(const char* text, std::size_t size) {
        std::memcpy(Room(size), text, size);
        cursor_ += size;
    }

    // `count` blanks at `out`, which has room for them and Slack.
    static char* Blank(char* out, std::size_t count) {
        for (std::size_t i = 0; i < count; i += sizeof Blanks)
            std::memcpy(out + i, Blanks, sizeof Blanks);
        return out + count;
    }

    // The ',' before every member or element but the first, the line end and `indent` blanks;
    // `out` has room for them and Slack.
    static char* LineStart(char* out, std::size_t indent, bool comma) {
        *out = ',';
        out += comma;
        *out++ = '\n';
        return Blank(out, indent);
    }

    // LineStart for the indent of `depth` open levels, however deep.
    void NewLine(std::size_t depth, bool comma) {
        std::size_t indent = depth * IndentStep;
        std::size_t piece = std::min(indent, MaxLinePiece);
        cursor_ = LineStart(Room(2 + piece), piece, comma);
        for (indent -= piece; indent > 0; indent -= piece) {
            piece = std::min(indent, MaxLinePiece);
            cursor_ = Blank(Room(piece), piece);
        }
    }

    void WriteValue(const rapidjson::Value& value, std::size_t depth) {
        switch (value.GetType()) {
            case rapidjson::kNullType:
                Put("null", 4);
                break;
            case rapidjson::kFalseType:
                Put("false", 5);
                break;
            case rapidjson::kTrueType:
                Put("true", 4);
                break;
            case rapidjson::kStringType:
                WriteString(value.GetString(), value.GetStringLength());
                break;
            case rapidjson::kNumberType:
                cursor_ = WriteNumber(value, Room(MaxNumber));
                break;
            case rapidjson::kObjectType: {
                Put('{');
                const auto object = value.GetObject();
                const std::size_t indent = (depth + 1) * IndentStep;
                for (auto member = object.begin(); member != object.end(); ++member) {
                    const bool comma = member != object.begin();
                    lastKey_ = member->name.GetString();
                    lastKeyLength_ = member->name.GetStringLength();
                    if (indent + lastKeyLength_ <= MaxLinePiece) {  // the line start, key and ": " in one go
                        char* out = LineStart(Room(indent + 6 * lastKeyLength_ + 6), indent, comma);
                        *out++ = '"';
                        out = WriteEscaped(lastKey_, lastKeyLength_, out);
                        std::memcpy(out, "\": ", 3);
                        cursor_ = out + 3;
                    } else {
                        NewLine(depth + 1, comma);
                        WriteString(lastKey_, lastKeyLength_);
                        Put(": ", 2);
                    }
                    WriteValue(member->value, depth + 1);
                }
                if (!object.ObjectEmpty())
                    NewLine(depth, false);
                Put('}');
                break;
            }
            case rapidjson::kArrayType: {
                Put('[');
                const auto array = value.GetArray();
                const std::size_t indent = (depth + 1) * IndentStep;
                for (auto element = array.begin(); element != array.end(); ++element) {
                    const bool comma = element != array.begin();
                    if (element->IsNumber() && indent <= MaxLinePiece) {  // the line start and the number in one go
                        cursor_ = WriteNumber(*element, LineStart(Room(indent + 2 + MaxNumber), indent, comma));
                    } else {
                        NewLine(depth + 1, comma);
                        WriteValue(*element, depth + 1);
                    }
                }
                if (!array.Empty())
                    NewLine(depth, false);
                Put(']');
                break;
            }
        }
    }

    // Writes the number at `out` (room for MaxNumber bytes); the end of what it wrote.
    char* WriteNumber(const rapidjson::Value& value, char* out) {
        if (value.IsDouble()) {
            double d = value.GetDouble();
            if (!std::isfinite(d)) {
                Platform::Log(Platform::LogLevel::Warning,
                              "Warning: \"%.*s\" in %s is %s, not a finite number; written as 0.0.\n",
                              static_cast<int>(lastKeyLength_), lastKey_, storedPath_.c_str(),
                              std::isnan(d) ? "NaN" : "infinite");
                d = 0.0;
            }
            return rapidjson::internal::dtoa(d, out,
                                             rapidjson::Writer<rapidjson::StringBuffer>::kDefaultMaxDecimalPlaces);
        }
        if (value.IsInt64())
            return std::to_chars(out, out + MaxNumber, value.GetInt64()).ptr;
        return std::to_chars(out, out + MaxNumber, value.GetUint64()).ptr;
    }

    void WriteString(const char* text, std::size_t length) {
        Put('"');
        while (length > 0) {
            const std::size_t piece = std::min(length, StringPiece);
            cursor_ = WriteEscaped(text, piece, Room(piece * 6));
            text += piece;
            length -= piece;
        }
        Put('"');
    }

    // Writes the bytes with RapidJSON's escapes; `out` has room for 6 bytes a byte and Slack.
    static char* WriteEscaped(const char* text, std::size_t length, char* out) {
        static constexpr char hex[] = "0123456789ABCDEF";
        // A letter, 'u' for \u00XX, or 0 for a byte written as it is.
        static constexpr auto escape = [] {
            std::array<char, 256> table{};
            for (int c = 0; c < 0x20; ++c)
                table[c] = 'u';
            table['\b'] = 'b';
            table['\t'] = 't';
            table['\n'] = 'n';
            table['\f'] = 'f';
            table['\r'] = 'r';
            table['"'] = '"';
            table['\\'] = '\\';
            return table;
        }();
        std::size_t i = 0;
        while (i < length) {
#if defined(__SSE2__)
            // Plain runs 16 bytes at a time; the store may run past the run into the slack.
            if (length - i >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
                const __m128i control = _mm_set1_epi8(0x1F);
                const __m128i special = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                    _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
                const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(special));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
                const std::size_t plain = found == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(found));
                out += plain;
                i += plain;
                if (found == 0)
                    continue;
            }
#endif
            const auto c = static_cast<unsigned char>(text[i++]);
            const char e = escape[c];
            if (e == 0) {
                *out++ = static_cast<char>(c);
                continue;
            }
            *out++ = '\\';
            *out++ = e;
            if (e == 'u') {
                *out++ = '0';
                *out++ = '0';
                *out++ = hex[c >> 4];
                *out++ = hex[c & 15];
            }
        }
        return out;
    }

    FILE* file_;
    const std::string& storedPath_;
    std::string* copy_;
    std::unique_ptr<char[]> buffer_;
    char* cursor_;
    char* end_;
    bool failed_ = false;
    int error_ = 0;
    // The key written last, which a warning names; it lives in the document.
    const char* lastKey_ = "";
    std::size_t lastKeyLength_ = 0;
};

void ReportSaveFailure(const std::string& storedPath, const char* what, int error) {
    Platform::Log(Platform::LogLevel::Error, "Could not save \"%s\": %s (%s). The previous file is unchanged.\n",
                  storedPath.c_str(), what, std::strerror(error));
}

// [SECTION] The text the reader parses -----------------------------------------------------------

// Zero bytes after the last byte of a text: the NUL that ends it and 15 more, so that a 16-byte
// load starting anywhere up to the NUL stays inside the buffer.
constexpr std::size_t TextPadding = 16;

// A file's bytes (or a text's) followed by TextPadding zero bytes, not otherwise initialised.
struct PaddedText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;  // bytes that can be filled, padding not counted

    void Reserve(std::size_t wanted) {
        if (wanted <= capacity && bytes)
            return;
        auto grown = std::make_unique_for_overwrite<char[]>(wanted + TextPadding);
        if (size > 0)
            std::memcpy(grown.get(), bytes.get(), size);
        bytes = std::move(grown);
        capacity = wanted;
    }
    void Terminate() { std::memset(bytes.get() + size, 0, TextPadding); }
};

// The reader's input: a PaddedText, read where it lies. Its own type, so that the blank, string
// and number steps below apply to it alone.
struct TextStream : rapidjson::StringStream {
    explicit TextStream(const char* text) : rapidjson::StringStream(text) {}
};

bool IsBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first byte at or after p that is no blank. A pretty file is mostly indentation: after the
// first byte it looks for the end of a run of spaces 16 bytes at a time, and goes on past a line
// end or tab found there. The NUL ending the text is no blank, so no load starts past it.
const char* SkipBlanks(const char* p) {
    if (!IsBlank(*p))
        return p;
    ++p;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    for (;;) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space))) & 0xFFFFu;
        if (others == 0) {
            p += 16;
            continue;
        }
        p += __builtin_ctz(others);
        if (!IsBlank(*p))
            return p;
        ++p;
    }
#else
    while (IsBlank(*p))
        ++p;
    return p;
#endif
}

// The first byte at or after p that ends a string's plain run: '"', '\\' or a control byte
// (below 0x20, the text's NUL among them).
const char* ScanPlainRun(const char* p) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    for (;; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                          _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
        const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (found != 0)
            return p + __builtin_ctz(found);
    }
#else
    while (*p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
        ++p;
    return p;
#endif
}

// [SECTION] Number conversion --------------------------------------------------------------------

// The double of a number text of the JSON grammar without exponent whose digits, leading zeros
// included, make an integer below 2^53 with at most 22 of them after the point: that integer and
// the power of ten are exact doubles, so their quotient is the correctly rounded value of the text,
// what std::from_chars finds, in one division. False for every other text.
bool ExactDecimal(const char* p, const char* end, double& value) {
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool minus = *p == '-';
    p += minus;
    if (end - p > 17)  // at most 17 digits: the integer below cannot overflow
        return false;
    uint64_t digits = 0;
    const char* point = end;
    for (const char* q = p; q < end; ++q) {
        if (*q == '.') {
            point = q;
            continue;
        }
        if (!IsDigit(*q))
            return false;  // an exponent
        digits = digits * 10 + static_cast<unsigned>(*q - '0');
    }
    const std::ptrdiff_t fraction = point == end ? 0 : end - point - 1;
    if (digits > (uint64_t{1} << 53) || fraction > 22)
        return false;
    const double quotient = static_cast<double>(digits) / powersOfTen[fraction];
    value = minus ? -quotient : quotient;
    return true;
}

// A number text of the JSON grammar that std::from_chars finds outside the range of a double:
// whether it is too large (true) or so small that it rounds to zero (false), told by the power of
// ten of its first significant digit.
bool AboveDoubleRange(const char* p, const char* end) {
    p += *p == '-';
    const char* const integerEnd = std::find_if_not(p, end, IsDigit);
    long long power = 0;
    bool significant = false;
    for (const char* digit = p; digit < integerEnd && !significant; ++digit) {
        if (*digit != '0') {
            power = integerEnd - digit - 1;
            significant = true;
        }
    }
    const char* q = integerEnd;
    if (q < end && *q == '.') {
        const char* const fraction = ++q;
        for (; q < end && IsDigit(*q); ++q) {
            if (!significant && *q != '0') {
                power = -(q - fraction) - 1;
                significant = true;
            }
        }
    }
    long long exponent = 0;
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        const bool negative = *q == '-';
        q += *q == '-' || *q == '+';
        for (; q < end; ++q) {
            if (exponent < 1'000'000'000'000'000)  // far past any range; the sum below cannot overflow
                exponent = exponent * 10 + (*q - '0');
        }
        exponent = negative ? -exponent : exponent;
    }
    return significant && power + exponent >= 0;
}

// [SECTION] Reading -------------------------------------------------------------------------------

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

constexpr unsigned ParseFlags = rapidjson::kParseDefaultFlags;

}  // namespace
}  // namespace Serialization

// [SECTION] RapidJSON hooks -----------------------------------------------------------------------
// The reader's steps for the engine's stream: blanks and strings scanned 16 bytes at a time, and
// numbers read as written. RapidJSON's own number step misreads valid texts (0e99, 0e-40, long
// runs of zeros, long integers; undefined behaviour on the way) and refuses 0e499.

RAPIDJSON_NAMESPACE_BEGIN

template <>
struct StreamTraits<Serialization::TextStream> {
    enum { copyOptimization = 1 };
};

template <>
inline void SkipWhitespace(Serialization::TextStream& is) {
    is.src_ = Serialization::SkipBlanks(is.src_);
}

// Called at the start of each plain run of a string: copies the run in one go; the reader then
// handles the escape, the closing quote or the error that ends it.
template <>
template <>
inline void Reader::ScanCopyUnescapedString(Serialization::TextStream& is, StackStream<char>& os) {
    const char* const end = Serialization::ScanPlainRun(is.src_);
    const auto length = static_cast<SizeType>(end - is.src_);
    if (length > 0) {
        std::memcpy(os.Push(length), is.src_, length);
        is.src_ = end;
    }
}

// A string without escapes, the common case, goes from the text to the handler in one copy; one
// with an escape, or that the text ends inside, is the reader's, its plain start copied once.
template <>
template <>
void Reader::ParseString<Serialization::ParseFlags>(Serialization::TextStream& is, Serialization::DepthLimit& handler,
                                                    bool isKey) {
    const char* const start = is.src_ + 1;  // past the opening quote
    const char* const end = Serialization::ScanPlainRun(start);
    bool accepted;
    if (*end == '"') {
        is.src_ = end + 1;
        const auto length = static_cast<SizeType>(end - start);
        accepted = isKey ? handler.Key(start, length, true) : handler.String(start, length, true);
    } else {
        StackStream<char> stackStream(stack_);
        const auto plain = static_cast<SizeType>(end - start);
        if (plain > 0)
            std::memcpy(stackStream.Push(plain), start, plain);
        is.src_ = end;
        ParseStringToStream<Serialization::ParseFlags, UTF8<>, UTF8<>>(is, stackStream);
        RAPIDJSON_PARSE_ERROR_EARLY_RETURN_VOID;
        const auto length = static_cast<SizeType>(stackStream.Length()) - 1;
        const char* const text = stackStream.Pop();
        accepted = isKey ? handler.Key(text, length, true) : handler.String(text, length, true);
    }
    if (RAPIDJSON_UNLIKELY(!accepted))
        RAPIDJSON_PARSE_ERROR(kParseErrorTermination, is.Tell());
}

// The grammar and the error codes and offsets are the reader's. The kind is the reader's too: an
// integer text (no '.', 'e' or 'E') that fits 32 bits is an Int or Uint, one that fits 64 bits an
// Int64 or Uint64, and every other number a double; the double is the correctly rounded value of
// the text (std::from_chars), zero or a denormal where it is that small, and a number beyond the
// largest double is refused as too big.
template <>
template <>
void Reader::ParseNumber<Serialization::ParseFlags>(Serialization::TextStream& is, Serialization::DepthLimit& handler) {
    using Serialization::IsDigit;
    const char* const start = is.src_;
    const std::size_t startOffset = is.Tell();
    const char* p = start;
    const bool minus = *p == '-';
    p += minus;

    uint64_t magnitude = 0;
    bool wide = false;  // the integer part does not fit 64 bits
    if (*p == '0') {
        ++p;
    } else if (*p >= '1' && *p <= '9') {
        do {
            wide |= __builtin_mul_overflow(magnitude, 10u, &magnitude);
            wide |= __builtin_add_overflow(magnitude, static_cast<unsigned>(*p - '0'), &magnitude);
        } while (IsDigit(*++p));
    } else {
        is.src_ = p;
        RAPIDJSON_PARSE_ERROR(kParseErrorValueInvalid, is.Tell());
    }

    bool integer = true;
    if (*p == '.') {
        integer = false;
        if (!IsDigit(*++p)) {
            is.src_ = p;
            RAPIDJSON_PARSE_ERROR(kParseErrorNumberMissFraction, is.Tell());
        }
        while (IsDigit(*p))
            ++p;
    }
    if (*p == 'e' || *p == 'E') {
        integer = false;
        ++p;
        p += *p == '+' || *p == '-';
        if (!IsDigit(*p)) {
            is.src_ = p;
            RAPIDJSON_PARSE_ERROR(kParseErrorNumberMissExponent, is.Tell());
        }
        while (IsDigit(*p))
            ++p;
    }
    is.src_ = p;

    bool accepted;
    if (integer && !wide && !minus) {
        accepted =
            magnitude <= 0xFFFFFFFFu ? handler.Uint(static_cast<unsigned>(magnitude)) : handler.Uint64(magnitude);
    } else if (integer && !wide && magnitude <= 0x80000000u) {
        accepted = handler.Int(static_cast<int>(0u - static_cast<unsigned>(magnitude)));
    } else if (integer && !wide && magnitude <= 0x8000000000000000u) {
        accepted = handler.Int64(static_cast<int64_t>(0u - magnitude));
    } else {
        double value = 0.0;
        if (!Serialization::ExactDecimal(start, p, value)) {
            const auto [end, error] = std::from_chars(start, p, value);
            RAPIDJSON_ASSERT(end == p);
            (void)end;
            if (error == std::errc::result_out_of_range) {
                if (Serialization::AboveDoubleRange(start, p))
                    RAPIDJSON_PARSE_ERROR(kParseErrorNumberTooBig, startOffset);
                value = minus ? -0.0 : 0.0;
            }
        }
        accepted = handler.Double(value);
    }
    if (!accepted)
        RAPIDJSON_PARSE_ERROR(kParseErrorTermination, startOffset);
}

RAPIDJSON_NAMESPACE_END

namespace Serialization {
namespace {

// Parses the text into the document through DepthLimit; the reader stops at the text's NUL.
struct LimitedParse {
    explicit LimitedParse(const PaddedText& source) : text(source) {}

    bool operator()(rapidjson::Document& document) {
        DepthLimit limit(document);
        TextStream stream(text.bytes.get());
        // A UTF-8 byte order mark is skipped, byte by byte as RapidJSON's UTF-8 stream skips it.
        for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu}) {
            if (static_cast<unsigned char>(stream.Peek()) == mark)
                stream.Take();
        }
        rapidjson::Reader reader;
        result = reader.Parse<ParseFlags>(stream, limit);
        tooDeep = limit.TooDeep();
        return !result.IsError();
    }

    const PaddedText& text;
    rapidjson::ParseResult result;
    bool tooDeep = false;
};

// Strict JSON; CR LF and LF are both blanks between tokens. Messages as ReadJsonFile's.
bool ParseText(const std::string& storedPath, const PaddedText& text, rapidjson::Document& document) {
    LimitedParse parse(text);
    document.Populate(parse);
    if (parse.tooDeep) {
        Platform::Log(Platform::LogLevel::Error,
                      "Could not load \"%s\": arrays and objects nest deeper than %u levels.\n", storedPath.c_str(),
                      MaxJsonDepth);
        document.SetObject();
        return false;
    }
    if (parse.result.IsError()) {
        const std::size_t offset = parse.result.Offset();
        const char* const bytes = text.bytes.get();
        const std::size_t line = 1 + std::count(bytes, bytes + std::min(offset, text.size), '\n');
        Platform::Log(Platform::LogLevel::Error, "Could not load \"%s\": JSON error on line %zu (offset %zu): %s\n",
                      storedPath.c_str(), line, offset, rapidjson::GetParseError_En(parse.result.Code()));
        document.SetObject();
        return false;
    }
    if (!document.IsObject()) {
        Platform::Log(Platform::LogLevel::Error, "Could not load \"%s\": the file does not hold a JSON object.\n",
                      storedPath.c_str());
        document.SetObject();
        return false;
    }
    return true;
}

}  // namespace

bool WriteJsonFile(const std::string& storedPath, const rapidjson::Value& root, std::string* text) {
    using Step = Platform::ReplaceResult::Step;
    int writeError = 0;
    Platform::ReplaceResult replaced;
    if (text) {
        // The caller keeps the text even when the file cannot be written: made in memory first.
        text->clear();
        PrettyFile(nullptr, storedPath, text).Write(root);
        replaced = Platform::ReplaceFile(Platform::NativePath(storedPath), *text);
    } else {
        replaced = Platform::ReplaceFileWith(Platform::NativePath(storedPath), [&](std::FILE* file) {
            PrettyFile pretty(file, storedPath, nullptr);
            const bool written = pretty.Write(root);
            writeError = pretty.Error();
            errno = writeError;
            return written;
        });
    }
    if (replaced.failedAt == Step::Outside)
        ReportSaveFailure(storedPath, "it leads outside the game folder", replaced.error);
    else if (replaced.failedAt == Step::CreateTemporary)
        ReportSaveFailure(storedPath, "cannot create the temporary file", replaced.error);
    else if (replaced.failedAt == Step::WriteTemporary)
        ReportSaveFailure(storedPath, "writing the temporary file failed", writeError ? writeError : replaced.error);
    else if (replaced.failedAt == Step::Replace)
        ReportSaveFailure(storedPath, "the temporary file cannot replace it", replaced.error);
    return static_cast<bool>(replaced);
}

bool ReadJsonFile(const std::string& storedPath, rapidjson::Document& document, bool openForWriting) {
    document.SetObject();
    const std::string native = Platform::NativePath(storedPath);
    if (openForWriting && access(native.c_str(), R_OK | W_OK) != 0) {
        Platform::Log(Platform::LogLevel::Error, "Could not load \"%s\": %s.\n", storedPath.c_str(),
                      std::strerror(errno));
        return false;
    }
    // A device or a pipe named as a scene (/dev/zero) would be read forever, a huge file into memory.
    PaddedText text;
    std::size_t filled = 0;
    int error = 0;
    const Platform::ReadStatus status = Platform::ReadWholeFile(
        native, MaxJsonFileBytes,
        [&text](std::size_t size) {
            text.Reserve(size);
            return text.bytes.get();
        },
        filled, &error);
    if (status != Platform::ReadStatus::Read) {
        const std::string reason = status == Platform::ReadStatus::TooLarge ? "the file is larger than 1 GiB"
                                                                            : Platform::ReadFailure(status, 0, error);
        Platform::Log(Platform::LogLevel::Error, "Could not load \"%s\": %s.\n", storedPath.c_str(), reason.c_str());
        return false;
    }
    text.size = filled;
    text.Terminate();
    return ParseText(storedPath, text, document);
}

bool ParseJsonText(const std::string& storedPath, std::string_view text, rapidjson::Document& document) {
    document.SetObject();
    PaddedText padded;
    padded.Reserve(text.size());
    if (!text.empty())
        std::memcpy(padded.bytes.get(), text.data(), text.size());
    padded.size = text.size();
    padded.Terminate();
    return ParseText(storedPath, padded, document);
}

}  // namespace Serialization

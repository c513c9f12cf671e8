// Fuzz target of number reading in the JSON files (serialization/JsonFile.cpp). The input is cut
// at commas and blanks into number texts; those that are JSON numbers are read as an array
// {"values": [...]}. Every number must read as the correctly rounded double of its text (an
// integer text that fits 64 bits as that integer); numbers beyond the double range may be
// refused. The values read, written with WriteJsonFile and read back, come back bit for bit.
// The reference for doubles is the C library's strtod in the "C" locale, not std::from_chars,
// which the reader itself uses.
#include <locale.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzSupport.h"
#include "serialization/JsonFile.h"

namespace {

std::string folder;
locale_t classic = nullptr;

// The correctly rounded double of a JSON number text: false when it is beyond the double range
// or so small that it rounds to zero (`value` is then infinite or zero).
bool Reference(const std::string& text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = strtod_l(text.c_str(), &end, classic);
    Fuzz::Check(end == text.c_str() + text.size(), "strtod reads a JSON number whole", text);
    return !std::isinf(value) && !(errno == ERANGE && value == 0.0);
}

// The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(const std::string& text, bool& integer) {
    size_t i = 0;
    const size_t n = text.size();
    auto digits = [&] {
        const size_t start = i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < n && text[i] == '-')
        ++i;
    if (i < n && text[i] == '0')
        ++i;
    else if (!digits())
        return false;
    integer = true;
    if (i < n && text[i] == '.') {
        ++i;
        integer = false;
        if (!digits())
            return false;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        integer = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

struct Number {
    std::string text;
    bool integer = false;
};

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    folder = Fuzz::TemporaryFolder("numbers");
    classic = newlocale(LC_ALL_MASK, "C", nullptr);
    Fuzz::Check(classic != nullptr, "the \"C\" locale is there");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<Number> numbers;
    std::string token;
    for (size_t i = 0; i <= size; ++i) {
        const char c = i < size ? static_cast<char>(data[i]) : ',';
        if (c == ',' || c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            Number number{token};
            if (!token.empty() && IsJsonNumber(token, number.integer))
                numbers.push_back(number);
            token.clear();
        } else {
            token += c;
        }
    }
    std::string text = "{\"values\": [";
    for (size_t i = 0; i < numbers.size(); ++i)
        text += (i > 0 ? ", " : "") + numbers[i].text;
    text += "]}\n";
    const std::string input = folder + "/input.json";
    Fuzz::WriteFile(input, reinterpret_cast<const uint8_t*>(text.data()), text.size());

    // What the numbers should read as; a text beyond the double range may be refused.
    bool mayRefuse = false;
    std::vector<double> expected(numbers.size());
    std::vector<bool> inRange(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        inRange[i] = Reference(numbers[i].text, expected[i]);
        mayRefuse |= !inRange[i];
    }
    rapidjson::Document document;
    if (!Serialization::ReadJsonFile(input, document)) {
        Fuzz::Check(mayRefuse, "an array of numbers within the double range is read");
        return 0;
    }
    const rapidjson::Value& values = document["values"];
    Fuzz::Check(values.IsArray() && values.Size() == numbers.size(), "every number is read");
    for (size_t i = 0; i < numbers.size(); ++i) {
        const rapidjson::Value& value = values[static_cast<rapidjson::SizeType>(i)];
        Fuzz::Check(value.IsNumber(), "a number reads as a number", numbers[i].text);
        const std::string& number = numbers[i].text;
        int64_t asInt64 = 0;
        uint64_t asUint64 = 0;
        if (numbers[i].integer &&
            std::from_chars(number.data(), number.data() + number.size(), asInt64).ec == std::errc()) {
            Fuzz::Check(value.IsInt64() && value.GetInt64() == asInt64, "an integer in range reads as itself", number);
        } else if (numbers[i].integer &&
                   std::from_chars(number.data(), number.data() + number.size(), asUint64).ec == std::errc()) {
            Fuzz::Check(value.IsUint64() && value.GetUint64() == asUint64, "an integer in range reads as itself",
                        number);
        } else if (inRange[i]) {
            Fuzz::Check(SameBits(value.GetDouble(), expected[i]), "a number reads as the closest double", number);
        } else if (expected[i] == 0.0) {
            Fuzz::Check(value.GetDouble() == 0.0, "a number that small reads as zero", number);
        } else {
            Fuzz::Check(std::isfinite(value.GetDouble()), "a number beyond the double range reads finite", number);
        }
    }

    // What was read, written and read back.
    const std::string written = folder + "/written.json";
    Fuzz::Check(Serialization::WriteJsonFile(written, document), "the numbers are written");
    rapidjson::Document loaded;
    Fuzz::Check(Serialization::ReadJsonFile(written, loaded), "the numbers are read back");
    const rapidjson::Value& read = loaded["values"];
    Fuzz::Check(read.IsArray() && read.Size() == values.Size(), "as many numbers come back");
    for (rapidjson::SizeType i = 0; i < read.Size(); ++i)
        Fuzz::Check(SameBits(read[i].GetDouble(), values[i].GetDouble()), "a number comes back bit for bit");
    return 0;
}

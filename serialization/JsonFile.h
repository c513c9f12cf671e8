// Whole-file JSON input and output shared by the scene, prefab and single-object files.
// Depends on RapidJSON and platform/Path.h (stored paths become native at the file-system call).
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace Serialization {

// Writes root with a four-blank pretty layout and LF line ends to storedPath + ".tmp~" beside
// the target, flushes it to disk and renames it over the target. A number that is not finite
// is written as 0.0 with a warning, so the file always parses back. On failure: a message, the
// temporary file removed, the old file untouched, false. text, when given, receives the JSON text
// meant for the file, also when the file could not be written (empty when none could be made).
bool WriteJsonFile(const std::string& storedPath, const rapidjson::Value& root, std::string* text = nullptr);

// Arrays and objects nested deeper than this are refused: parsing and walking a document recurse
// once per level, and a hostile file must not exhaust the stack.
inline constexpr unsigned MaxJsonDepth = 256;

// Reads and parses the file (strict JSON; LF or CR LF) into document. Numbers read as written:
// an integer text (no '.', 'e' or 'E') that fits 64 bits keeps its integer kind, every other
// number is the correctly rounded double of its text (so what WriteJsonFile wrote reads back bit
// for bit), and one beyond the largest double is a syntax error. A missing or unreadable file, one
// that is not a regular file or is over 1 GiB, a syntax error, nesting deeper than MaxJsonDepth or
// a root that is not an object prints a message naming the file and returns false with document
// an empty object. openForWriting also requires that the file can
// be opened for reading and writing together.
bool ReadJsonFile(const std::string& storedPath, rapidjson::Document& document, bool openForWriting = false);

// Parses text held in memory as ReadJsonFile parses a file's bytes, with the same messages
// (naming storedPath) and the same result.
bool ParseJsonText(const std::string& storedPath, std::string_view text, rapidjson::Document& document);

}  // namespace Serialization

// Whole-file JSON input and output shared by the scene, prefab and single-object files.
// Depends on RapidJSON and platform/Path.h (stored paths become native at the file-system call).
#pragma once

#include <rapidjson/document.h>

#include <string>

namespace Serialization {

// Writes root with a four-blank pretty layout and LF line ends to storedPath + ".tmp~" beside
// the target, flushes it to disk and renames it over the target. A number that is not finite
// is written as 0.0 with a warning, so the file always parses back. On failure: a message, the
// temporary file removed, the old file untouched, false.
bool WriteJsonFile(const std::string& storedPath, const rapidjson::Value& root);

// Reads and parses the file (strict JSON; LF or CR LF) into document. A missing or unreadable
// file, a syntax error or a root that is not an object prints a message naming the file and
// returns false with document an empty object. openForWriting also requires that the file can
// be opened for reading and writing together.
bool ReadJsonFile(const std::string& storedPath, rapidjson::Document& document, bool openForWriting = false);

}  // namespace Serialization

// Variable values in JSON.
#include "visual_scripting/VariableIO.h"

#include <cstring>
#include <vector>

#include "serialization/Serializer.h"

namespace BK::VisualScripting {

// Converts variable cells to and from JSON, choosing the representation by the type's display name
// from the registry. Writing copies the bytes out of the cell into a local of the matching width
// and hands that to the serializer. Reading first requires the given type name to equal the cell's
// own, then converts the JSON value and overwrites the existing buffer, never reallocating it. The
// names compared here must match those the registry stores, such as "Vec3" without its namespace
// but "std::string" with it.
std::string TypeNameOf(const TypeObject& cell) {
    TypeNameRegistry& registry = TypeNameRegistry::Instance();
    // Looks before indexing, because indexing an absent id would insert an empty name into the
    // shared table.
    return registry.Find(cell.typeId) ? registry[cell.typeId] : std::string();
}

namespace {

// Reads sizeof(T) bytes whatever the cell's size says, so the caller must pick T from the type
// name and have checked that the buffer exists.
template <class T>
T Stored(const TypeObject& cell) {
    T value{};
    std::memcpy(&value, cell.data, sizeof(T));
    return value;
}

bool IsBytes(const std::string& type) {
    return type == "Vec2" || type == "Vec3" || type == "Vec4" || type == "Mat2" || type == "Mat3" || type == "Mat4" ||
           type == "Quat";
}

// Unsigned T serves signed types of the same width too, since the stored bits are equal: 300
// stored as uint8_t leaves 44, and -1 stored as uint16_t leaves 0xFFFF.
template <class T>
void StoreInteger(TypeObject& cell, int64_t value) {
    const T stored = static_cast<T>(value);  // keeps the low bits
    std::memcpy(cell.data, &stored, sizeof(T));
}

}  // namespace

void WriteVariableValue(const std::string& key, const TypeObject& cell) {
    Serializer& out = Serializer::Instance();
    const std::string type = TypeNameOf(cell);
    if (!cell.data)
        return;
    // A name that matches no branch, including the empty name of an unregistered id, writes
    // nothing under the key.
    if (type == "bool") {
        const bool value = Stored<bool>(cell);
        out.WriteBool(key, &value);
    } else if (type == "char") {
        const char value = Stored<char>(cell);
        out.WriteChar(key, &value);
    } else if (type == "short") {
        const auto value = Stored<int16_t>(cell);
        out.Write(key, &value);
    } else if (type == "unsigned char") {
        const auto value = Stored<uint8_t>(cell);
        out.Write(key, &value);
    } else if (type == "unsigned short") {
        const auto value = Stored<uint16_t>(cell);
        out.Write(key, &value);
    } else if (type == "int" || type == "long") {
        const int value = Stored<int32_t>(cell);
        out.WriteInt(key, &value);
    } else if (type == "unsigned int" || type == "unsigned long") {
        const unsigned value = Stored<uint32_t>(cell);
        out.WriteUInt(key, &value);
    } else if (type == "long long") {
        const int64_t value = Stored<int64_t>(cell);
        out.WriteInt64(key, &value);
    } else if (type == "unsigned long long") {
        const uint64_t value = Stored<uint64_t>(cell);
        out.WriteUInt64(key, &value);
    } else if (type == "float") {
        const float value = Stored<float>(cell);
        out.WriteFloat(key, &value);
    } else if (type == "double" || type == "long double") {
        const double value = Stored<double>(cell);
        out.WriteDouble(key, &value);
    } else if (type == "std::string" && cell.kind == KindString) {
        // A pointer cell to a string has the same type id but kind KindOther, and its buffer holds
        // an address, so the name alone is not enough for this cast.
        out.WriteString(key, static_cast<const std::string*>(cell.data));
    } else if (IsBytes(type)) {
        const auto* bytes = static_cast<const unsigned char*>(cell.data);
        // One integer per byte, in memory order: on a little-endian machine a float 1.0 inside a
        // vector gives 0, 0, -128, 63.
        std::vector<int> values;
        for (int32_t i = 0; i < cell.size; ++i)
            values.push_back(static_cast<signed char>(bytes[i]));  // the byte image is signed
        out.WriteIntArray(key, &values);
    }
}

bool ReadVariableValue(TypeObject& cell, const std::string& type, const rapidjson::Value& var) {
    if (!cell.data || type.empty() || TypeNameOf(cell) != type)
        return false;
    if (type == "bool") {
        const bool value = var.IsTrue();
        std::memcpy(cell.data, &value, 1);
        return true;
    }
    if (type == "float" || type == "double" || type == "long double") {
        // Whole numbers are accepted as well, so a JSON 3 reads as 3.0.
        if (!var.IsNumber())
            return false;
        if (type == "float") {
            const auto value = static_cast<float>(var.GetDouble());
            std::memcpy(cell.data, &value, sizeof value);
        } else {
            const double value = var.GetDouble();
            std::memcpy(cell.data, &value, sizeof value);
        }
        return true;
    }
    if (type == "std::string") {
        if (!var.IsString() || cell.kind != KindString)
            return false;
        *static_cast<std::string*>(cell.data) = std::string(var.GetString());  // up to the first NUL
        return true;
    }
    if (IsBytes(type)) {
        if (!var.IsArray() || var.Size() != static_cast<rapidjson::SizeType>(cell.size))
            return false;
        // Collected aside first, so a bad element halfway through the array leaves the cell's old
        // value whole.
        std::vector<unsigned char> bytes;
        for (const auto& byte : var.GetArray()) {
            // Takes both signed and unsigned spellings of a byte: -128 and 128 both become 0x80.
            if (!byte.IsInt() || byte.GetInt() < -128 || byte.GetInt() > 255)
                return false;
            bytes.push_back(static_cast<unsigned char>(byte.GetInt()));
        }
        std::memcpy(cell.data, bytes.data(), bytes.size());
        return true;
    }
    // RapidJSON holds 3.0 as a double, so numbers written with a fraction are refused here even
    // when whole.
    if (!var.IsInt64() && !var.IsUint64())
        return false;
    // Values above the int64_t maximum pass through as a bit pattern: 18446744073709551615 becomes
    // -1 here and is stored as the same 64 one bits.
    const int64_t value = var.IsInt64() ? var.GetInt64() : static_cast<int64_t>(var.GetUint64());
    if (type == "char" || type == "unsigned char")
        StoreInteger<uint8_t>(cell, value);
    else if (type == "short" || type == "unsigned short")
        StoreInteger<uint16_t>(cell, value);
    else if (type == "int" || type == "long" || type == "unsigned int" || type == "unsigned long")
        StoreInteger<uint32_t>(cell, value);
    else if (type == "long long" || type == "unsigned long long")
        StoreInteger<uint64_t>(cell, value);
    else
        return false;
    return true;
}

}  // namespace BK::VisualScripting

// Leaf writes and reads through the serializer. Depends on serialization/Serializer.h.
#include "reflection/LeafIO.h"

#include <cstdint>

#include "platform/Log.h"
#include "serialization/Serializer.h"

namespace Reflection {

namespace {

// Both modes go through this one instance, so a leaf needs no serializer argument; the instance
// must already be reading or writing when a leaf is called.
Serializer& Io() {
    return Serializer::Instance();
}

// The JSON integer as RapidJSON holds it in 64 bits (two's complement for negative values);
// false for every value that is no integer.
bool StoredInteger(const rapidjson::Value& value, uint64_t* bits) {
    // RapidJSON answers true here for each integer that fits a signed 64-bit value, so -1 becomes
    // 0xFFFFFFFFFFFFFFFF and 5 stays 5. Just the integers from 2^63 up go on to the unsigned test.
    if (value.IsInt64()) {
        *bits = static_cast<uint64_t>(value.GetInt64());
        return true;
    }
    if (value.IsUint64()) {
        *bits = value.GetUint64();
        return true;
    }
    // A number RapidJSON holds as a double, such as 3.0, ends here as well as strings, booleans
    // and null; the caller's bits stay as they were.
    return false;
}

// Keeps the low bits of the stored integer that fit T.
template <class T>
void ReadLowBits(const rapidjson::Value& value, T* target) {
    // There is no range check: 300 read into an unsigned char gives 300 - 256 = 44, and 40000 read
    // into a short gives 40000 - 65536 = -25536. The cast goes through the unsigned type of the
    // same width so that the cut is a plain modulo.
    uint64_t bits = 0;
    // Tested before the value's kind, so that a call outside a load neither changes the target nor
    // notes a wrong kind.
    if (!Io().IsReading())
        return;
    if (!StoredInteger(value, &bits)) {
        Io().NoteWrongKind(value, Serializer::Expected::Integer, Serializer::Outcome::DefaultKept);
        return;
    }
    using Unsigned = std::make_unsigned_t<T>;
    *target = static_cast<T>(static_cast<Unsigned>(bits));
}

}  // namespace

void WriteUnsupportedLeaf(std::string_view name) {
    Io().WriteUnsupported(name);
}

void ReadUnsupportedLeaf() {
    // Neither the value nor the target reaches this function, so the field keeps what it held.
    if (Io().IsReading())
        Platform::Log(Platform::LogLevel::Error, "Loading error, please break point.\n");
}

// Each specialization needs its BK_REFLECTION_LEAF line in the header too: without that
// declaration, other source files would instantiate the fallback for the type.
template <>
void LeafIO<bool>::Write(std::string_view name, const bool* value) {
    Io().WriteBool(name, value);
}
template <>
void LeafIO<bool>::Read(const rapidjson::Value& value, bool* target) {
    // ReadLowBits cannot serve here, since std::make_unsigned_t does not accept bool.
    Io().ReadBool(value, target);
}

template <>
void LeafIO<char>::Write(std::string_view name, const char* value) {
    Io().WriteChar(name, value);
}
template <>
void LeafIO<char>::Read(const rapidjson::Value& value, char* target) {
    ReadLowBits(value, target);
}

template <>
void LeafIO<short>::Write(std::string_view name, const short* value) {
    Io().Write<short>(name, value);
}
template <>
void LeafIO<short>::Read(const rapidjson::Value& value, short* target) {
    ReadLowBits(value, target);
}

template <>
void LeafIO<unsigned char>::Write(std::string_view name, const unsigned char* value) {
    Io().Write<unsigned char>(name, value);
}
template <>
void LeafIO<unsigned char>::Read(const rapidjson::Value& value, unsigned char* target) {
    ReadLowBits(value, target);
}

template <>
void LeafIO<unsigned short>::Write(std::string_view name, const unsigned short* value) {
    Io().Write<unsigned short>(name, value);
}
template <>
void LeafIO<unsigned short>::Read(const rapidjson::Value& value, unsigned short* target) {
    ReadLowBits(value, target);
}

template <>
void LeafIO<int>::Write(std::string_view name, const int* value) {
    Io().WriteInt(name, value);
}
template <>
void LeafIO<int>::Read(const rapidjson::Value& value, int* target) {
    ReadLowBits(value, target);
}

template <>
void LeafIO<unsigned int>::Write(std::string_view name, const unsigned int* value) {
    Io().WriteUInt(name, value);
}
template <>
void LeafIO<unsigned int>::Read(const rapidjson::Value& value, unsigned int* target) {
    ReadLowBits(value, target);
}

// int64_t and uint64_t are long and unsigned long here, distinct from the long long types.
template <>
void LeafIO<long long>::Write(std::string_view name, const long long* value) {
    // The null test is needed because the value is dereferenced here, not passed on as a pointer.
    if (!value)
        return;
    // A long long pointer does not convert to an int64_t pointer where that is long, hence the
    // copy; its address is good only during the call.
    const int64_t wide = *value;
    Io().WriteInt64(name, &wide);
}
template <>
void LeafIO<long long>::Read(const rapidjson::Value& value, long long* target) {
    ReadLowBits(value, target);
}

template <>
void LeafIO<unsigned long long>::Write(std::string_view name, const unsigned long long* value) {
    if (!value)
        return;
    const uint64_t wide = *value;
    Io().WriteUInt64(name, &wide);
}
template <>
void LeafIO<unsigned long long>::Read(const rapidjson::Value& value, unsigned long long* target) {
    // At 64 bits nothing is cut, but the sign is reinterpreted: a stored -1 reads as
    // 18446744073709551615.
    ReadLowBits(value, target);
}

template <>
void LeafIO<float>::Write(std::string_view name, const float* value) {
    Io().WriteFloat(name, value);
}
template <>
void LeafIO<float>::Read(const rapidjson::Value& value, float* target) {
    Io().ReadFloat(value, target);
}

template <>
void LeafIO<double>::Write(std::string_view name, const double* value) {
    Io().WriteDouble(name, value);
}
template <>
void LeafIO<double>::Read(const rapidjson::Value& value, double* target) {
    Io().ReadDouble(value, target);
}

template <>
void LeafIO<std::string>::Write(std::string_view name, const std::string* value) {
    Io().WriteString(name, value);
}
template <>
void LeafIO<std::string>::Read(const rapidjson::Value& value, std::string* target) {
    Io().ReadString(value, target);
}

}  // namespace Reflection

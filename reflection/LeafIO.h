// The typed write and read of the leaf types (persistence mode 0). LeafIO<T> writes a T as a
// member of the serializer's open object and reads one back from a JSON value:
//
//   bool                            true / false; read true only for JSON true
//   char, short                     signed 32-bit integer; read the low 8 / 16 bits
//   unsigned char, unsigned short   unsigned 32-bit integer; read the low 8 / 16 bits
//   int, unsigned int               signed / unsigned 32-bit integer; read the low 32 bits
//   long long, unsigned long long   signed / unsigned 64-bit integer
//   float, double                   double (a float widened); read any number kind
//   std::string                     string up to its first NUL
//
// An integer read takes the JSON integer as RapidJSON stores it in 64 bits; a value that is no
// integer leaves the target unchanged and is noted for the load's warnings. Every other type,
// the board's "long", "unsigned long" and "long double" among them, has no JSON form: the write
// prints "<name> is an error." and the read "Loading error, please break point.". Writes act
// only while the serializer is writing and reads only while it is reading.
// Depends on serialization/Serializer.h.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

#include "reflection/TypeNames.h"

namespace Reflection {

template <class T>
struct LeafIO {
    static void Write(std::string_view name, const T* value);
    static void Read(const rapidjson::Value& value, T* target);
};

// The fallback for types without a JSON form.
void WriteUnsupportedLeaf(std::string_view name);
void ReadUnsupportedLeaf();

template <class T>
void LeafIO<T>::Write(std::string_view name, const T*) {
    WriteUnsupportedLeaf(name);
}

template <class T>
void LeafIO<T>::Read(const rapidjson::Value&, T*) {
    ReadUnsupportedLeaf();
}

#define BK_REFLECTION_LEAF(T)                                     \
    template <>                                                   \
    void LeafIO<T>::Write(std::string_view name, const T* value); \
    template <>                                                   \
    void LeafIO<T>::Read(const rapidjson::Value& value, T* target);

BK_REFLECTION_LEAF(bool)
BK_REFLECTION_LEAF(char)
BK_REFLECTION_LEAF(short)
BK_REFLECTION_LEAF(int)
BK_REFLECTION_LEAF(long long)
BK_REFLECTION_LEAF(unsigned char)
BK_REFLECTION_LEAF(unsigned short)
BK_REFLECTION_LEAF(unsigned int)
BK_REFLECTION_LEAF(unsigned long long)
BK_REFLECTION_LEAF(float)
BK_REFLECTION_LEAF(double)
BK_REFLECTION_LEAF(std::string)

#undef BK_REFLECTION_LEAF

}  // namespace Reflection

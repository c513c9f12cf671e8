// Member lookup by name compares keys a word at a time: a key of any length up to past two words
// is found, and one differing from the name in its first, a middle or its last byte is not.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "serialization/Serializer.h"

TEST(FindMember, MatchesExactlyTheKeyOfTheNameAtEveryLength) {
    for (std::size_t length = 0; length <= 20; ++length) {
        SCOPED_TRACE(length);
        std::string name;
        for (std::size_t i = 0; i < length; ++i)
            name += static_cast<char>('a' + i);
        rapidjson::Document object(rapidjson::kObjectType);
        auto& allocator = object.GetAllocator();
        // Keys differing from the name in one byte come first, each holding 0; the name holds 1.
        for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
            if (length == 0)
                break;
            std::string other = name;
            other[at] = 'Z';
            object.AddMember(rapidjson::Value(other.c_str(), allocator), rapidjson::Value(0), allocator);
        }
        object.AddMember(rapidjson::Value((name + "x").c_str(), allocator), rapidjson::Value(0), allocator);
        object.AddMember(rapidjson::Value(name.c_str(), allocator), rapidjson::Value(1), allocator);

        const rapidjson::Value* found = Serialization::FindMember(object, name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetInt(), 1);
        if (length > 0)
            EXPECT_EQ(Serialization::FindMember(object, name.substr(0, length - 1) + "Y"), nullptr);
    }
}

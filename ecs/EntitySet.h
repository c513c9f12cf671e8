// A set of entity ids over the fixed id range: one bit per id, iterated in ascending order.
// Systems hold their members in one; the world's destruction queue is one too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "ecs/Entity.h"

namespace BKCS {

class EntitySet {
    static constexpr std::size_t WordCount = (MaxEntities + 63) / 64;

public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entity;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entity*;
        using reference = Entity;

        Iterator(const uint64_t* words, std::size_t word) : words_(words), word_(word) { Settle(); }
        Entity operator*() const { return word_ * 64 + static_cast<Entity>(__builtin_ctzll(bits_)); }
        Iterator& operator++() {
            bits_ &= bits_ - 1;
            if (!bits_) {
                ++word_;
                Settle();
            }
            return *this;
        }
        // Bits first: inside the set they differ from the end's (none), so a step costs one test.
        bool operator==(const Iterator& other) const { return bits_ == other.bits_ && word_ == other.word_; }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        void Settle() {
            while (word_ < WordCount && words_[word_] == 0)
                ++word_;
            bits_ = word_ < WordCount ? words_[word_] : 0;
        }
        const uint64_t* words_;
        std::size_t word_;
        uint64_t bits_ = 0;
    };

    // Returns true when the id was not yet in the set. Ids outside the range are ignored.
    bool insert(Entity entity) {
        if (!InRange(entity))
            return false;
        uint64_t& word = words_[entity >> 6];
        const uint64_t bit = 1ull << (entity & 63);
        if (word & bit)
            return false;
        word |= bit;
        ++count_;
        return true;
    }
    bool erase(Entity entity) {
        if (!InRange(entity))
            return false;
        uint64_t& word = words_[entity >> 6];
        const uint64_t bit = 1ull << (entity & 63);
        if (!(word & bit))
            return false;
        word &= ~bit;
        --count_;
        return true;
    }
    bool contains(Entity entity) const { return InRange(entity) && (words_[entity >> 6] >> (entity & 63) & 1); }
    std::size_t count(Entity entity) const { return contains(entity) ? 1 : 0; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        words_.fill(0);
        count_ = 0;
    }
    // Calls visit(first, bits) for each word that holds ids, in ascending order: bit i of bits
    // stands for id first + i.
    template <class F>
    void ForEachWord(F&& visit) const {
        for (std::size_t word = 0; word < WordCount; ++word) {
            if (words_[word])
                visit(static_cast<Entity>(word * 64), words_[word]);
        }
    }

    Iterator begin() const { return Iterator(words_.data(), 0); }
    Iterator end() const { return Iterator(words_.data(), WordCount); }
    Entity front() const { return empty() ? NoEntity : *begin(); }  // smallest id

private:
    std::array<uint64_t, WordCount> words_{};
    std::size_t count_ = 0;
};

}  // namespace BKCS

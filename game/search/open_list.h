// The route search's open list: entries by weight, lowest first, and among equal weights the
// one inserted first. Weights are small integers (cost so far + estimate on a 20 x 30 grid),
// so it is a bucket queue: one first-in-first-out chain per weight and a cursor on the lowest
// weight that may hold entries. Storage is kept from one search to the next.
#pragma once

#include <cstdint>
#include <vector>

#include "game/model/polar_coor.h"

template <class Entry>
class Open_list {
public:
    void clear() {
        for (int w = 0; w <= highest_; ++w) buckets_[w] = Bucket{};
        pool_.clear();
        lowest_ = 0;
        highest_ = -1;
        size_ = 0;
    }
    bool empty() const { return size_ == 0; }
    int size() const { return size_; }

    // `weight` must be 0 or more.
    void push(const Entry& e, int weight) {
        if (weight >= static_cast<int>(buckets_.size())) buckets_.resize(weight + 64);
        if (weight > highest_) {
            for (int w = highest_ + 1; w <= weight; ++w) buckets_[w] = Bucket{};
            highest_ = weight;
        }
        const int32_t i = static_cast<int32_t>(pool_.size());
        pool_.push_back(Node{e, -1});
        Bucket& b = buckets_[weight];
        if (b.tail < 0) {
            b.head = i;
        } else {
            pool_[b.tail].next = i;
        }
        b.tail = i;
        if (size_ == 0 || weight < lowest_) lowest_ = weight;
        ++size_;
    }

    // The lowest-weight, earliest entry. Only when not empty.
    const Entry& front() {
        settle();
        return pool_[buckets_[lowest_].head].entry;
    }
    void pop() {
        settle();
        Bucket& b = buckets_[lowest_];
        b.head = pool_[b.head].next;
        if (b.head < 0) b.tail = -1;
        --size_;
    }

    // Calls f on every entry still in the list.
    template <class F>
    void for_each(F&& f) const {
        if (size_ == 0) return;
        for (int w = lowest_; w <= highest_; ++w) {
            for (int32_t i = buckets_[w].head; i >= 0; i = pool_[i].next) f(pool_[i].entry);
        }
    }

private:
    struct Node {
        Entry entry;
        int32_t next;
    };
    struct Bucket {
        int32_t head = -1;
        int32_t tail = -1;
    };
    void settle() {
        while (buckets_[lowest_].head < 0) ++lowest_;
    }

    std::vector<Node> pool_;
    std::vector<Bucket> buckets_ = std::vector<Bucket>(256);
    int lowest_ = 0;
    int highest_ = -1;
    int size_ = 0;
};

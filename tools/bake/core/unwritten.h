// Vectors whose memory is first written where it is used.
#pragma once

#include <memory>
#include <utility>
#include <vector>

// An allocator whose resize leaves new elements unwritten: a large lightmap's memory is then
// first written, page by page, by all threads rather than zeroed by one.
template <typename T> struct UnwrittenAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = UnwrittenAllocator<U>; };
    template <typename U> void construct(U*) noexcept {}
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A vector that a stage writes in full, on all threads, before it is read: not zeroed by one
// thread first.
template <typename T> using Unwritten = std::vector<T, UnwrittenAllocator<T>>;

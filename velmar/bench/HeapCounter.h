#pragma once

// Counts the bytes held through operator new, so a benchmark can print the peak a reader
// needs. Included by exactly one source file of a benchmark program: it replaces the global
// operator new and delete. Sanitizer builds count the same bytes; only RSS would differ.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace heapcount {

inline std::atomic<std::size_t> current{0};
inline std::atomic<std::size_t> peak{0};

// The size lives in a header in front of each block; 16 bytes keep the block aligned.
constexpr std::size_t kHeader = 16;

inline void* Allocate(std::size_t size) noexcept {
    void* base = std::malloc(size + kHeader);
    if (base == nullptr) {
        return nullptr;
    }
    *static_cast<std::size_t*>(base) = size;
    const std::size_t now = current.fetch_add(size) + size;
    std::size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return static_cast<char*>(base) + kHeader;
}

inline void Release(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    char* base = static_cast<char*>(block) - kHeader;
    current.fetch_sub(*reinterpret_cast<std::size_t*>(base));
    std::free(base);
}

// Starts a measurement: the peak counts from what is held now.
inline void ResetPeak() {
    peak.store(current.load());
}

} // namespace heapcount

void* operator new(std::size_t size) {
    if (void* block = heapcount::Allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return heapcount::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return heapcount::Allocate(size);
}
void operator delete(void* block) noexcept {
    heapcount::Release(block);
}
void operator delete[](void* block) noexcept {
    heapcount::Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    heapcount::Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    heapcount::Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    heapcount::Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    heapcount::Release(block);
}

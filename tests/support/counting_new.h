// counting_new.h: global operator new and delete (every form) replaced by
// counting versions that can make one chosen allocation fail.
//
// Include it in exactly one source file of a test program: it defines the
// replaced operators. Only allocations between arm() and disarm() count, so
// those of GoogleTest and of a test's own set-up do not. The live count runs
// from program start. Under AddressSanitizer the replacements still count (the
// sanitizer keeps its checks on malloc and free).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace support {

struct AllocState {
    long live = 0;     // allocations not yet released, since program start
    long count = 0;    // allocations since arming
    long fail_at = 0;  // the allocation (1-based, since arming) that fails; 0: none
    bool armed = false;
};

inline AllocState& alloc_state()
{
    static AllocState s;  // constant-initialised, usable before main
    return s;
}

// Arms the allocator: allocation `fail_at` from now fails (0: none).
inline void arm(long fail_at = 0)
{
    AllocState& s = alloc_state();
    s.count = 0;
    s.fail_at = fail_at;
    s.armed = true;
}

// Disarms it and returns the allocations made while armed.
inline long disarm()
{
    AllocState& s = alloc_state();
    s.armed = false;
    return s.count;
}

namespace counting_new_detail {

inline void* allocate(std::size_t size, std::size_t align, bool nothrow)
{
    AllocState& s = alloc_state();
    if (s.armed) {
        ++s.count;
        if (s.count == s.fail_at) {
            if (nothrow) return nullptr;
            throw std::bad_alloc();
        }
    }
    if (size == 0) size = 1;
    void* p = nullptr;
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&p, align, size) != 0) p = nullptr;
    } else {
        p = std::malloc(size);
    }
    if (!p) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    ++s.live;
    return p;
}

inline void release(void* p) noexcept
{
    if (!p) return;
    --alloc_state().live;
    std::free(p);
}

// The nothrow forms: a failure (injected or real) gives nullptr.
inline void* allocate_nothrow(std::size_t size, std::size_t align) noexcept
{
    try {
        return allocate(size, align, true);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace counting_new_detail
}  // namespace support

void* operator new(std::size_t n) { return support::counting_new_detail::allocate(n, 0, false); }
void* operator new[](std::size_t n) { return support::counting_new_detail::allocate(n, 0, false); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return support::counting_new_detail::allocate_nothrow(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return support::counting_new_detail::allocate_nothrow(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a)
{
    return support::counting_new_detail::allocate(n, static_cast<std::size_t>(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    return support::counting_new_detail::allocate(n, static_cast<std::size_t>(a), false);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return support::counting_new_detail::allocate_nothrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return support::counting_new_detail::allocate_nothrow(n, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { support::counting_new_detail::release(p); }
void operator delete[](void* p) noexcept { support::counting_new_detail::release(p); }
void operator delete(void* p, std::size_t) noexcept { support::counting_new_detail::release(p); }
void operator delete[](void* p, std::size_t) noexcept { support::counting_new_detail::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { support::counting_new_detail::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { support::counting_new_detail::release(p); }
void operator delete(void* p, std::align_val_t) noexcept { support::counting_new_detail::release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { support::counting_new_detail::release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { support::counting_new_detail::release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { support::counting_new_detail::release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    support::counting_new_detail::release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    support::counting_new_detail::release(p);
}

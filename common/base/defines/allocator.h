// The allocator of the wide SQL string, and that string type: 16-bit
// characters whose memory comes from the ordinary heap (no arena is ever
// attached). A failed allocation throws std::bad_alloc.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

namespace ZBase
{
class Buffer;  // the optional memory arena; never attached in this program

template <class T>
class Allocator
{
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;

    template <class U>
    struct rebind
    {
        using other = Allocator<U>;
    };

    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>& irOther) noexcept : mpArena(irOther.GetArena())
    {
    }

    T* allocate(size_type iCount) { return allocate(iCount, nullptr); }
    T* allocate(size_type iCount, const void*)
    {
        if (iCount > max_size()) throw std::bad_alloc();
        void* lpMemory = std::malloc(iCount * sizeof(T));
        if (!lpMemory && iCount != 0) throw std::bad_alloc();
        return static_cast<T*>(lpMemory);
    }
    void deallocate(T* ipMemory, size_type) noexcept { std::free(ipMemory); }

    // The limit of the 32-bit size type, in elements.
    size_type max_size() const noexcept
    {
        size_type lMax = std::numeric_limits<std::uint32_t>::max() / sizeof(T);
        return lMax > 0 ? lMax : 1;
    }

    Buffer* GetArena() const noexcept { return mpArena; }

    template <class U>
    bool operator==(const Allocator<U>& irOther) const noexcept
    {
        return mpArena == irOther.GetArena();
    }

private:
    Buffer* mpArena = nullptr;
};

// The wide SQL string: SQL texts, generated cell texts, catalog names and
// the kept connection string.
using SQLWString = std::basic_string<char16_t, std::char_traits<char16_t>, Allocator<char16_t>>;
}  // namespace ZBase

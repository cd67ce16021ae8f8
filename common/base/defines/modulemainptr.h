// The module-main pointer: creates the process-wide module object M on the
// first reference and destroys it with the last. It lives in static storage
// and relies on zero initialisation alone (its constructor does nothing), so
// a reference taken by a static constructor that runs before its own finds a
// valid, empty holder. Creation and destruction are serialised by a spin
// lock; operator-> reads without the lock, which is safe while a static
// reference keeps the object alive.
#pragma once

#include <atomic>
#include <cstdint>

#include "zbase/debugreport.h"
#include "zbase/message.h"
#include "zbase/process.h"

template <class M>
class ModuleMainPtrT
{
public:
    static constexpr std::uint32_t kLocked = 0x12345678;

    // Empty on purpose: see above.
    ModuleMainPtrT() {}

    void AddRef()
    {
        ScopedLock lLock(*this);
        Z_ASSERT(mnCount < 10000);
        ++mnCount;
        if (mnCount == 1)
        {
            try
            {
                lpModuleMain = new M();
            }
            catch (const ZBase::Message& irMessage)
            {
                (void)irMessage.GetMessage();
                RestoreAfterFailedCreation();
                throw;
            }
            catch (...)
            {
                RestoreAfterFailedCreation();
                throw;
            }
        }
    }

    void Release()
    {
        ScopedLock lLock(*this);
        Z_ASSERT(mnCount >= 1 && mnCount <= 10000);
        --mnCount;
        if (mnCount == 0)
        {
            if (lpModuleMain != nullptr) delete lpModuleMain;
            lpModuleMain = nullptr;
        }
    }

    M* operator->() const
    {
        Z_ASSERT_TEXT(lpModuleMain != nullptr, "lpModuleMain != NULL");
        return lpModuleMain;
    }

    std::uint32_t GetCount() const { return mnCount; }
    M* Get() const { return lpModuleMain; }

private:
    class ScopedLock
    {
    public:
        explicit ScopedLock(ModuleMainPtrT& irHolder) : mHolder(irHolder), mLocked(true) { mHolder.Lock(); }
        ~ScopedLock()
        {
            if (mLocked) mHolder.Unlock();
        }

    private:
        ModuleMainPtrT& mHolder;
        bool mLocked;
    };

    void Lock()
    {
        // Another thread holds the lock while the exchange returns kLocked.
        while (std::atomic_ref<std::uint32_t>(mLockWord).exchange(kLocked, std::memory_order_acquire) == kLocked)
            ZBase::Sleep(0);
    }
    void Unlock() { std::atomic_ref<std::uint32_t>(mLockWord).exchange(0, std::memory_order_release); }

    void RestoreAfterFailedCreation()
    {
        --mnCount;
        Z_ASSERT(mnCount == 0);
        Z_DEBUG_REPORT();
    }

    // Zero at load time; the constructor must not touch them (a std::atomic
    // member would be reset by its own constructor).
    alignas(std::atomic_ref<std::uint32_t>::required_alignment) std::uint32_t mLockWord;
    std::uint32_t mnCount;
    M* lpModuleMain;
};

// A static object that holds one reference from static initialisation to exit.
template <class M, ModuleMainPtrT<M>& rHolder>
class ModuleMainRefT
{
public:
    ModuleMainRefT() { rHolder.AddRef(); }
    ~ModuleMainRefT() { rHolder.Release(); }
    ModuleMainRefT(const ModuleMainRefT&) = delete;
    ModuleMainRefT& operator=(const ModuleMainRefT&) = delete;
};

// A mutex that is constant-initialised, so it can be used from the moment the
// library is loaded, before any code of the library has run: std::mutex where
// its constructor is constexpr, a slim reader/writer lock on Windows (whose
// std::mutex is not). Meets the standard's Lockable requirements.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <mutex>
#endif

namespace kmc::platform {

class StaticMutex {
public:
    constexpr StaticMutex() = default;
    StaticMutex(const StaticMutex&) = delete;
    StaticMutex& operator=(const StaticMutex&) = delete;

#ifdef _WIN32
    void lock() {
        AcquireSRWLockExclusive(&lock_);
    }
    void unlock() {
        ReleaseSRWLockExclusive(&lock_);
    }
    bool try_lock() {
        return TryAcquireSRWLockExclusive(&lock_) != 0;
    }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
#else
    void lock() {
        mutex_.lock();
    }
    void unlock() {
        mutex_.unlock();
    }
    bool try_lock() {
        return mutex_.try_lock();
    }

private:
    std::mutex mutex_;
#endif
};

}  // namespace kmc::platform

#include "foundation/threads/spin_lock.h"

namespace {

inline void Pause() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

void SpinLockAcquire(std::atomic<uint8_t>* flag) noexcept
{
    for (;;) {
        Pause();
        // Reading first keeps the cache line shared while another thread holds it.
        while (flag->load(std::memory_order_relaxed) != 0)
            Pause();
        if (flag->exchange(1, std::memory_order_acquire) == 0)
            return;
    }
}

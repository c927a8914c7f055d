#include "AudioThreadCounter.h"

#include <cerrno>
#include <cstddef>

#if TARNWHELM_COUNT_AUDIO_THREAD_CALLS
 #include <dlfcn.h>
 #include <pthread.h>

// The bounds of the host executable's code, set by the linker.
extern "C" const char __executable_start, etext;
#endif

namespace Tarnwhelm::Conformance
{
namespace
{
// Initial-exec TLS of the executable: reading it never allocates, as malloc's own counting must not.
thread_local AudioThreadCounter::Counts* activeCounts = nullptr;
}

AudioThreadCounter::AudioThreadCounter() noexcept
    : enclosing (activeCounts)
{
    activeCounts = &counts;
}

AudioThreadCounter::~AudioThreadCounter()
{
    activeCounts = enclosing;
}

bool AudioThreadCounter::isCounting() noexcept
{
    return TARNWHELM_COUNT_AUDIO_THREAD_CALLS != 0;
}

#if TARNWHELM_COUNT_AUDIO_THREAD_CALLS
namespace
{
void countAllocation() noexcept
{
    if (activeCounts != nullptr)
        ++activeCounts->allocations;
}

void countFree (void* pointer) noexcept
{
    if (activeCounts != nullptr && pointer != nullptr)
        ++activeCounts->frees;
}

bool isCalledFromHost (const void* returnAddress) noexcept
{
    const auto* caller = static_cast<const char*> (returnAddress);
    return caller >= &__executable_start && caller < &etext;
}

bool isValidAlignment (size_t alignment) noexcept
{
    return alignment % sizeof (void*) == 0 && (alignment & (alignment - 1)) == 0 && alignment != 0;
}
}
}

#pragma GCC visibility push(default)

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);
void __libc_free (void*);

using namespace Tarnwhelm::Conformance;

void* malloc (size_t size) noexcept                        { countAllocation(); return __libc_malloc (size); }
void* calloc (size_t count, size_t size) noexcept          { countAllocation(); return __libc_calloc (count, size); }
void* memalign (size_t alignment, size_t size) noexcept    { countAllocation(); return __libc_memalign (alignment, size); }
void* aligned_alloc (size_t alignment, size_t size) noexcept { countAllocation(); return __libc_memalign (alignment, size); }
void* valloc (size_t size) noexcept                        { countAllocation(); return __libc_valloc (size); }
void* pvalloc (size_t size) noexcept                       { countAllocation(); return __libc_pvalloc (size); }
void free (void* pointer) noexcept                         { countFree (pointer); __libc_free (pointer); }

void* realloc (void* pointer, size_t size) noexcept
{
    countAllocation();
    countFree (pointer);
    return __libc_realloc (pointer, size);
}

int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    if (! isValidAlignment (alignment))
        return EINVAL;

    countAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}

int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    // Looked up on first use: the C library's own lock is the next definition after this one.
    using LockFunction = int (*) (pthread_mutex_t*);
    static const auto libraryLock = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (activeCounts != nullptr && ! isCalledFromHost (__builtin_return_address (0)))
        ++activeCounts->locks;

    return libraryLock (mutex);
}
}

#pragma GCC visibility pop
#else
}
#endif

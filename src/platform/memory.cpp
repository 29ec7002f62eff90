#include "platform/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepLargeBlocksMapped() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

#include "platform/MemoryTuning.h"

#include <malloc.h>

namespace moquan {

void trimWorkingSet() { malloc_trim(0); }

void keepFreedMemoryForReuse()
{
    // Blocks below this size come from the heap, where a freed one is reused;
    // glibc otherwise maps each block above 32 MB afresh and unmaps it when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    // And the heap's top is not given back at every free; see trimWorkingSet.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

} // namespace moquan

#pragma once
// The system's memory pages, for the pool and the lists that work in whole pages.
#include <cstddef>

namespace crowdrun::memory_detail {

// Bytes in one page; 4096 where the system does not tell.
size_t PageSize();

// Brings in the whole pages inside [begin, begin + bytes) with one call, instead of a page
// fault per page at their first writes. Contents stay as they are; where the system cannot
// do it, nothing happens and the pages come in on first write.
void BringInPages(void* begin, size_t bytes);

}  // namespace crowdrun::memory_detail

// Memory that ends exactly where an inaccessible page begins, so that a read
// or write even one byte past its end crashes in every build, not only
// under a sanitizer.  Fast paths that read or write past the data they copy
// are tested with their data placed against such an end.
#ifndef KAZ_TESTS_GUARDED_MEMORY_H
#define KAZ_TESTS_GUARDED_MEMORY_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>

namespace kaz_test {

// size bytes, the last of them right before an inaccessible page.
struct guarded_memory {
    unsigned char* mapping;
    std::size_t mapped;
    unsigned char* begin;  // size usable bytes from here
    unsigned char* end;    // the first inaccessible byte
};

inline guarded_memory map_guarded(std::size_t size) {
    auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t usable = (size + page - 1) / page * page;
    std::size_t mapped = usable + page;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) throw std::runtime_error("mmap failed");
    auto* bytes = static_cast<unsigned char*>(start);
    if (mprotect(bytes + usable, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
    return guarded_memory{bytes, mapped, bytes + usable - size, bytes + usable};
}

inline void unmap_guarded(const guarded_memory& memory) { munmap(memory.mapping, memory.mapped); }

}  // namespace kaz_test

#endif

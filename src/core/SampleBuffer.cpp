#include "SampleBuffer.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <sys/mman.h>

#include "Pipeline.h"

namespace vantrel {

namespace {

constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;

std::uintptr_t roundDown(const void* p) { return reinterpret_cast<std::uintptr_t>(p) & ~(hugePage - 1); }
std::uintptr_t roundUp(const void* p) { return roundDown(static_cast<const char*>(p) + hugePage - 1); }

}  // namespace

void SampleBuffer::resize(std::size_t n, const std::atomic<bool>* stop, WorkerThread* worker) {
    m_size = n;
    if (n > m_capacity) map(n);
    populate(n, stop, worker);
}

void SampleBuffer::map(std::size_t n) {
    unmap();
    // One huge page more than needed, so that the samples can start on a boundary.
    m_mappingSize = n * sizeof(double) + hugePage;
    m_mapping = ::mmap(nullptr, m_mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m_mapping == MAP_FAILED) {
        m_mapping = nullptr;
        m_size = 0;
        throw std::bad_alloc();
    }
    m_capacity = n;
    m_data = reinterpret_cast<double*>(roundUp(m_mapping));
    adviseHugePages(m_data, n * sizeof(double));
}

// Faults in the pages up to sample n that no rendering has used yet, on both
// cores; a render filling them would otherwise stop at each one, with the
// other thread waiting for it.
void SampleBuffer::populate(std::size_t n, const std::atomic<bool>* stop, WorkerThread* worker) {
    if (n <= m_populated) return;
#ifdef MADV_POPULATE_WRITE
    char* const from = reinterpret_cast<char*>(roundDown(m_data + m_populated));
    const std::size_t bytes = std::size_t(reinterpret_cast<char*>(m_data + n) - from);
    Pipeline::forEach(worker, (bytes + hugePage - 1) / hugePage, [&](std::size_t page) {
        if (stop && stop->load(std::memory_order_relaxed)) return;
        const std::size_t begin = page * hugePage;
        ::madvise(from + begin, std::min(hugePage, bytes - begin), MADV_POPULATE_WRITE);
    });
#endif
    m_populated = n;
}

SampleBuffer::~SampleBuffer() { unmap(); }

void SampleBuffer::clear() {
    unmap();
    m_size = 0;
}

void SampleBuffer::unmap() {
    if (m_mapping) ::munmap(m_mapping, m_mappingSize);
    m_mapping = nullptr;
    m_data = nullptr;
    m_capacity = 0;
    m_populated = 0;
}

void adviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    const std::uintptr_t first = roundUp(data);
    const std::uintptr_t last = roundDown(static_cast<char*>(data) + bytes);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace vantrel

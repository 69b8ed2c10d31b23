#pragma once
// Memory for the samples of a whole render. A long text renders to hundreds of
// megabytes, and in that range the cost of memory is the page faults and the
// zeroing of fresh pages, not the arithmetic.
#include <atomic>
#include <cstddef>
#include <span>

namespace vantrel {

class WorkerThread;

// n doubles, all 0, straight from the kernel: fresh pages are zero already, so
// nothing zeroes them a second time. They come in 2 MiB pages where the system
// offers them, with a 512th of the page faults, and are faulted in up front on
// both cores.
class SampleBuffer {
public:
    SampleBuffer() = default;
    explicit SampleBuffer(std::size_t n) { resize(n); }
    ~SampleBuffer();
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    // Makes it n samples long. Memory it already has is kept, with whatever
    // it holds; only growing beyond it maps fresh memory, which reads 0.
    // Faulting a large buffer in takes a while (the worker, if any, shares
    // it): once stop is set, the pages not yet faulted in are left to fault
    // on first use.
    void resize(std::size_t n, const std::atomic<bool>* stop = nullptr, WorkerThread* worker = nullptr);
    // Gives all memory back.
    void clear();

    std::span<double> samples() const { return {m_data, m_size}; }

private:
    void map(std::size_t n);
    void populate(std::size_t n, const std::atomic<bool>* stop, WorkerThread* worker);
    void unmap();

    void* m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
    double* m_data = nullptr;  // inside the mapping, at a 2 MiB boundary
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_populated = 0;  // samples whose pages are in
};

// Asks for 2 MiB pages for memory that is about to be filled.
void adviseHugePages(void* data, std::size_t bytes);

}  // namespace vantrel

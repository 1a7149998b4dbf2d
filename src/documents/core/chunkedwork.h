#pragma once
// Work on a long list split into chunks that the processor's cores take in turn: the calling
// thread takes chunks too, so the work is done even when the pool has no thread free.

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>

// Calls work(i) once for every i in [0, chunks), on the calling thread and the threads of the
// global pool, and returns when every call has returned.
template <class Work>
void RunChunked(int chunks, const Work& work)
{
    std::atomic_int next{0};
    auto take = [&] {
        for (int i = next++; i < chunks; i = next++)
            work(i);
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = std::clamp(std::min(chunks, pool->maxThreadCount()) - 1, 0, 16);
    QSemaphore finished;
    int started = 0;
    for (int h = 0; h < helpers; ++h)
        if (pool->tryStart([&] {
                take();
                finished.release();
            }))
            ++started;
    take();
    finished.acquire(started);
}

/*
 * Passes one job at a time from the owner to a lasting thread: start() stores it and sets asked_,
 * work() takes it and sets done_, and wait() uses up done_. One condition variable serves both
 * directions, each side testing its own flags.
 */
#include "filter/WorkerThread.h"

#include "filter/PendingFile.h"

#include <exception>
#include <utility>

namespace hashfix {

WorkerThread::~WorkerThread() {
    // Waiting first means that no job is still to be taken when stopping_ makes work() return.
    wait();
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

bool WorkerThread::start(std::function<void()> job) {
    wait();
    if (!thread_.joinable() && !startThread()) return false;
    {
        const std::lock_guard lock(mutex_);
        job_ = std::move(job);
        asked_ = true;
        done_ = false;
    }
    changed_.notify_one();
    busy_ = true;
    return true;
}

void WorkerThread::wait() {
    if (!busy_) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    done_ = false;
    busy_ = false;
}

bool WorkerThread::startThread() {
    try {
        thread_ = makeThreadLeavingTermination([this] { work(); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void WorkerThread::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return asked_ || stopping_; });
        if (stopping_) return;
        asked_ = false;
        std::function<void()> job = std::move(job_);
        lock.unlock();
        job();
        // Destroys what the job captured before done_ is set, so that none of it outlasts the
        // owner's wait().
        job = nullptr;
        lock.lock();
        done_ = true;
        changed_.notify_one();
    }
}

}  // namespace hashfix

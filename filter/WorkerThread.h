#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace hashfix {

// A second thread of the run that does one job at a time for the thread that
// owns it, while that thread goes on. The thread is made at the first job,
// lasts as long as the object, and leaves the signals that end the run to
// the main thread. A job takes what it needs with it, as copies: what it
// leaves for its owner is read only after wait().
class WorkerThread {
public:
    WorkerThread() = default;
    // Waits for the job under way, then ends the thread.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the job once the one before is done; false, with nothing
    // started, where no thread can be made: the caller then does it itself.
    bool start(std::function<void()> job);
    // A job was started and not waited for.
    bool busy() const { return busy_; }
    // Waits for the job started last; at once when there is none.
    void wait();

private:
    bool startThread();
    void work();

    bool busy_ = false;  // the owner's alone
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Under mutex_: the job asked for, its end, and the end of the thread.
    std::function<void()> job_;
    bool asked_ = false;
    bool done_ = false;
    bool stopping_ = false;
};

}  // namespace hashfix

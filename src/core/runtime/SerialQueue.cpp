/*
 * Feeds one worker thread from a locked queue, with sync built on async plus a local condition
 * variable.
 */
#include "runtime/SerialQueue.h"

namespace davezor {

SerialQueue::SerialQueue() : worker_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void SerialQueue::async(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialQueue::sync(const Task& task) {
    // Waiting on the worker from itself would never end, so the task runs inline, ahead of queued
    // ones.
    if (isCurrent()) {
        task();
        return;
    }
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    async([&] {
        task();
        // Notifying under the lock keeps the waiter from returning and destroying these locals too
        // early.
        std::lock_guard lock(m);
        finished = true;
        done.notify_one();
    });
    std::unique_lock lock(m);
    done.wait(lock, [&] { return finished; });
}

void SerialQueue::run() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // Empty here means stopping, so queued tasks run first.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        if (task) task();
    }
}

}  // namespace davezor

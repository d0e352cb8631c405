// Processors kept busy beside a test, as on a loaded machine, for as long as the object lives.
#ifndef ZU5_TESTS_LINUX_BUSY_PROCESSORS_H
#define ZU5_TESTS_LINUX_BUSY_PROCESSORS_H

#include <atomic>
#include <thread>
#include <vector>

class BusyProcessors {
public:
    explicit BusyProcessors(int count)
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) { }
            });
    }
    ~BusyProcessors()
    {
        stop_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }
    BusyProcessors(const BusyProcessors&) = delete;
    BusyProcessors& operator=(const BusyProcessors&) = delete;

private:
    std::atomic<bool> stop_ { false };
    std::vector<std::thread> threads_;
};

#endif

// What one wake-up costs a thread on this machine: processor time (user
// and system) per wake of a thread that sleeps to a deadline 70 times a
// second, as the show's thread does, and of one woken by another thread
// through a condition variable. On a virtual machine these run to tens of
// microseconds, which at 70 frames a second is a sizable share of what the
// window spends; fewer wake-ups are then worth more than faster code.
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr auto framePeriod = std::chrono::nanoseconds(1'000'000'000 / 70);

double threadSeconds(pthread_t thread) {
    clockid_t clock{};
    timespec spent{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &spent) != 0) {
        return 0;
    }
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
}

void report(const char* what, double seconds, long wakes) {
    std::printf("%-40s %6.1f microseconds of processor time a wake (%ld wakes)\n", what,
                seconds / static_cast<double>(wakes) * 1e6, wakes);
}

} // namespace

int main(int argc, char** argv) {
    long frames = 700; // ten seconds
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: wakeCost [FRAMES]\n\nMeasures the processor time a thread spends per "
                  "wake-up, sleeping to a deadline\n70 times a second and woken by another thread, "
                  "over FRAMES wakes (default 700).");
        return 0;
    }
    if (argc == 2) {
        char* end = nullptr;
        frames = std::strtol(argv[1], &end, 10);
        if (*end != '\0' || frames <= 0) {
            std::fprintf(stderr, "wakeCost: FRAMES is a positive whole number, not \"%s\"\n",
                         argv[1]);
            return 2;
        }
    }

    std::mutex mutex;
    std::condition_variable woken;
    long posted = 0;
    bool done = false;
    std::thread waiter([&] {
        long seen = 0;
        std::unique_lock lock(mutex);
        while (!done) {
            woken.wait(lock, [&] { return posted != seen || done; });
            seen = posted;
        }
    });
    const double waiterBefore = threadSeconds(waiter.native_handle());
    const double sleeperBefore = threadSeconds(pthread_self());
    auto deadline = std::chrono::steady_clock::now();
    for (long i = 0; i < frames; ++i) {
        deadline += framePeriod;
        std::this_thread::sleep_until(deadline);
        {
            const std::lock_guard lock(mutex);
            ++posted;
        }
        woken.notify_one();
    }
    const double sleeping = threadSeconds(pthread_self()) - sleeperBefore;
    const double waiting = threadSeconds(waiter.native_handle()) - waiterBefore;
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    woken.notify_one();
    waiter.join();
    report("sleeping to a deadline (and notifying)", sleeping, frames);
    report("woken by another thread", waiting, frames);
    return 0;
}

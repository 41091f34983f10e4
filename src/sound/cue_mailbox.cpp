/*
 * Carries requests from one thread to another through a mutex-guarded Mail, with an eventfd so
 * that a polling loop notices them. Progress flags travel the other way through a condition
 * variable, and once set they stay set.
 */
#include "cue_mailbox.h"

#include <cerrno>
#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

// errno is read straight after eventfd() because wakeUpFd is declared first; it means something
// only when the descriptor is negative.
CueMailbox::CueMailbox() : wakeUpFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), wakeUpErrno(errno) {}

CueMailbox::~CueMailbox() {
    if (wakeUpFd >= 0)
        ::close(wakeUpFd);
}

void CueMailbox::add(int id, PulseCue cue) {
    {
        const std::lock_guard guard(lock);
        mail.added.emplace_back(id, std::move(cue));
    }
    wake();
}

void CueMailbox::want(int cue) {
    {
        const std::lock_guard guard(lock);
        mail.wanted = cue;
    }
    wake();
}

void CueMailbox::quit() {
    {
        const std::lock_guard guard(lock);
        mail.quit = true;
    }
    wake();
}

CueMailbox::Mail CueMailbox::take() {
    std::uint64_t count;
    // Emptying the counter before taking the mail means a post in between costs at most a spare
    // wake-up; the reverse order could swallow its signal and leave the mail lying.
    [[maybe_unused]] const ssize_t read = ::read(wakeUpFd, &count, sizeof count);
    const std::lock_guard guard(lock);
    Mail taken;
    std::swap(taken.added, mail.added);
    std::swap(taken.wanted, mail.wanted);
    // Copied, not swapped out, so later calls keep reporting it.
    taken.quit = mail.quit;
    return taken;
}

void CueMailbox::markBegun() {
    const std::lock_guard guard(lock);
    begun = true;
    changed.notify_all();
}

bool CueMailbox::waitUntilBegun(std::chrono::milliseconds limit) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, limit, [this] { return begun; });
}

void CueMailbox::finish() {
    const std::lock_guard guard(lock);
    finished = true;
    changed.notify_all();
}

bool CueMailbox::waitUntilFinished(std::chrono::milliseconds limit) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, limit, [this] { return finished; });
}

void CueMailbox::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUpFd, &one, sizeof one);
}

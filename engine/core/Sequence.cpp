// Running, resuming and ending timed sequences.
#include "engine/core/Sequence.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace hf {

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

void Seconds::await_suspend(Sequence::Handle h) const {
    SequenceEntry* e = h.promise().entry;
    e->dueTime = e->scheduler->now() + static_cast<double>(seconds);
    e->dueFrame = e->scheduler->frame() + 1;
}

void NextFrame::await_suspend(Sequence::Handle h) const {
    SequenceEntry* e = h.promise().entry;
    e->dueTime = e->scheduler->now();
    e->dueFrame = e->scheduler->frame() + 1;
}

SequenceScheduler::~SequenceScheduler() {
    for (auto& e : entries_)
        if (e->handle) e->handle.destroy();
}

void SequenceScheduler::Clear() {
    for (auto& e : entries_) destroy(*e);
    if (!resuming_) sweep();
}

void SequenceScheduler::Start(Component& owner, std::string name, Sequence seq) {
    // No sequence lives on an inactive object: one started there (by a hook, say) is dropped
    // before its body runs, as deactivating the object would have ended it.
    if (!owner.gameObject().activeInHierarchy()) return;  // `seq` destroys the frame
    Sequence::Handle h = seq.release();
    if (!h) return;
    auto entry = std::make_unique<SequenceEntry>();
    entry->scheduler = this;
    entry->owner = &owner;
    entry->name = std::move(name);
    entry->handle = h;
    h.promise().entry = entry.get();
    SequenceEntry& e = *entry;
    entries_.push_back(std::move(entry));
    resumeEntry(e);
    if (!resuming_) sweep();
}

void SequenceScheduler::resumeEntry(SequenceEntry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    if (e.handle.done()) e.cancelled = true;
    if (e.cancelled) destroy(e);
}

void SequenceScheduler::destroy(SequenceEntry& e) {
    e.cancelled = true;
    if (e.running || !e.handle) return;  // destroyed once control is back with the scheduler
    e.handle.destroy();
    e.handle = {};
}

void SequenceScheduler::Stop(Component& owner, const std::string* name) {
    for (auto& e : entries_) {
        if (e->owner != &owner || e->cancelled) continue;
        if (name && e->name != *name) continue;
        destroy(*e);
    }
    if (!resuming_) sweep();
}

std::size_t SequenceScheduler::runningFor(const Component& owner, const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](auto& e) {
        return e->owner == &owner && !e->cancelled && e->name == name;
    }));
}

void SequenceScheduler::ResumeDue(double now, std::uint64_t frame) {
    setClock(now, frame);
    resuming_ = true;
    // Sequences started during this pass are appended and wait at least until the next frame,
    // so iterating by index over the growing list is safe and resumes nothing twice.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        SequenceEntry& e = *entries_[i];
        if (e.cancelled || frame < e.dueFrame || now + kClockSlack < e.dueTime) continue;
        resumeEntry(e);
    }
    resuming_ = false;
    sweep();
}

void SequenceScheduler::sweep() {
    std::erase_if(entries_, [](const std::unique_ptr<SequenceEntry>& e) {
        return e->cancelled && !e->running && !e->handle;
    });
}

}  // namespace hf

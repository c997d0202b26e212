// Timed sequences: C++20 coroutines owned by a component. A sequence runs to its first wait at
// once, then resumes between frames after some seconds of game time or after one frame.
//
//     Sequence PlayerController::DelayJump() {
//         co_await Seconds(0.5f);   // game time: holds still at time scale 0
//         canJump = true;
//     }
//     StartSequence("DelayJump", DelayJump());
//
// A sequence ends when its component's object leaves the active hierarchy or is removed: its
// frame is destroyed (destructors run) and never resumed. Starting one on an object that is not
// active does nothing: the frame is destroyed before any of its body runs. Hold no references in a
// sequence that could outlive the component other than Ref<>.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"

namespace hf {

class Component;
class SequenceScheduler;
struct SequenceEntry;

class Sequence {
public:
    struct promise_type {
        SequenceEntry* entry = nullptr;
        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept;
    ~Sequence();

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// What a suspended sequence waits for.
struct SequenceEntry {
    SequenceScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    std::string name;
    Sequence::Handle handle;
    double dueTime = 0;          // game time at which a timed wait is over
    std::uint64_t dueFrame = 0;  // frame from which the wait may end (never the frame it began)
    bool running = false;        // inside resume(): cancelling now defers the destroy
    bool cancelled = false;
};

// Suspends for `seconds` of scaled game time (at least until the next resume pass).
struct Seconds {
    explicit Seconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Suspends until the next frame's resume pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Puts a flag back to false when the sequence holding this guard is ended before Finish() (its
// object deactivated or removed during a wait). A component that blocks itself for a wait, like
// a button refusing presses during its delay, holds one so that an ended wait cannot leave the
// block on for good:
//
//     ClearIfCut unblock{cantPressTillDelay};
//     co_await Seconds(delay);
//     unblock.Finish();
class ClearIfCut {
public:
    explicit ClearIfCut(bool& flag) : flag_(flag) {}
    ~ClearIfCut() {
        if (!finished_) flag_ = false;
    }
    ClearIfCut(const ClearIfCut&) = delete;
    ClearIfCut& operator=(const ClearIfCut&) = delete;
    // The wait ran to its end: the sequence clears the flag itself, in its own order.
    void Finish() { finished_ = true; }

private:
    bool& flag_;
    bool finished_ = false;
};

// Owns every running sequence of a scene and resumes the due ones once per frame.
class SequenceScheduler {
public:
    SequenceScheduler() = default;
    ~SequenceScheduler();

    // Runs `seq` to its first wait, unless `owner`'s object is inactive: then it is dropped.
    void Start(Component& owner, std::string name, Sequence seq);
    // Ends every running sequence of `owner` named `name` (all of them when name is empty).
    void Stop(Component& owner, const std::string* name);
    // Ends every sequence (the scene that owns them is going away).
    void Clear();
    // Resumes every sequence whose wait is over at (`now`, `frame`).
    void ResumeDue(double now, std::uint64_t frame);
    std::size_t running() const { return entries_.size(); }
    std::size_t runningFor(const Component& owner, const std::string& name) const;

    double now() const { return now_; }
    std::uint64_t frame() const { return frame_; }
    void setClock(double now, std::uint64_t frame) {
        now_ = now;
        frame_ = frame;
    }

private:
    void destroy(SequenceEntry& e);
    void sweep();
    void resumeEntry(SequenceEntry& e);

    std::vector<std::unique_ptr<SequenceEntry>> entries_;
    double now_ = 0;
    std::uint64_t frame_ = 0;
    bool resuming_ = false;
};

}  // namespace hf

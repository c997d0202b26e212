// Handlers that code subscribes to a widget or player at run time (scene content uses event
// hooks instead). A handler may unsubscribe itself, or others, while being notified.
#pragma once

#include <functional>
#include <vector>

namespace hf {

template <class... A>
class Listeners {
public:
    int Add(std::function<void(A...)> fn) {
        entries_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void Remove(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    bool empty() const { return entries_.empty(); }

    void Notify(A... args) {
        const std::vector<Entry> copy = entries_;
        for (const Entry& e : copy)
            if (subscribed(e.id)) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        std::function<void(A...)> fn;
    };
    bool subscribed(int id) const {
        for (const Entry& e : entries_)
            if (e.id == id) return true;
        return false;
    }
    std::vector<Entry> entries_;
    int lastId_ = 0;
};

}  // namespace hf

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace davezor {

// Keeps one connection alive; disconnects when destroyed or reset. It may outlive the
// signal it came from.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    ~Subscription() { reset(); }

    void reset() {
        if (auto cancel = std::exchange(cancel_, {})) cancel();
    }
    explicit operator bool() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// The set of subscriptions an owner keeps for its own lifetime.
class SubscriptionSet {
public:
    void add(Subscription s) { items_.push_back(std::move(s)); }
    SubscriptionSet& operator+=(Subscription s) {
        add(std::move(s));
        return *this;
    }
    void clear() { items_.clear(); }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<Subscription> items_;
};

// A list of callbacks called synchronously, in connection order. Callbacks may connect
// or disconnect (themselves or others) while the signal is being emitted: a callback
// disconnected during an emission is not called later in it, one connected during an
// emission is first called by the next.
template <class... Args>
class Signal {
public:
    using Slot = std::function<void(const Args&...)>;

    Signal() : state_(std::make_shared<State>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Subscription connect(Slot slot) {
        auto entry = std::make_shared<Entry>(Entry{std::move(slot), true});
        state_->entries.push_back(entry);
        std::weak_ptr<State> weakState = state_;
        std::weak_ptr<Entry> weakEntry = entry;
        return Subscription([weakState, weakEntry] {
            auto e = weakEntry.lock();
            if (!e) return;
            e->connected = false;
            if (auto s = weakState.lock()) {
                std::erase_if(s->entries, [&](const auto& x) { return x == e; });
            }
        });
    }

    void emit(const Args&... args) const {
        const auto snapshot = state_->entries;  // the list may change while we call
        for (const auto& e : snapshot) {
            if (e->connected) e->slot(args...);
        }
    }
    void operator()(const Args&... args) const { emit(args...); }

    std::size_t connectionCount() const { return state_->entries.size(); }

private:
    struct Entry {
        Slot slot;
        bool connected;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> state_;
};

// Lets closures handed to timers, queues and signals check that their owner still
// exists without keeping it alive. The owner holds one; `guard` wraps a callable.
class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    std::weak_ptr<char> watch() const { return token_; }

    template <class F>
    auto guard(F f) const {
        return [w = watch(), f = std::move(f)](auto&&... args) mutable {
            if (!w.expired()) f(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<char> token_;
};

}  // namespace davezor

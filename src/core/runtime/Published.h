#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "runtime/Scheduler.h"
#include "runtime/Signal.h"

namespace davezor {

// One observable property. Every assignment notifies, also of an equal value, in this
// order: the owner's change signal, then the property's subscribers with the new value;
// only then is the value stored, so a subscriber reading the property sees the old one.
// Subscribing delivers the current value at once.
template <class T>
class Published {
public:
    Published(Signal<>& objectWillChange, T initial)
        : objectWillChange_(&objectWillChange), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    void set(T value) {
        objectWillChange_->emit();
        changed_.emit(value);
        value_ = std::move(value);
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    // Delivers the current value now, then every assigned value synchronously.
    [[nodiscard]] Subscription subscribe(std::function<void(const T&)> fn) {
        fn(value_);
        return changed_.connect(std::move(fn));
    }

    // Delivers the current value and every assigned value on a later pass of the main
    // loop, when the property already holds it. Cancelling also drops pending deliveries.
    [[nodiscard]] Subscription subscribeDeferred(Scheduler& scheduler,
                                                 std::function<void(const T&)> fn) {
        auto alive = std::make_shared<bool>(true);
        auto shared = std::make_shared<std::function<void(const T&)>>(std::move(fn));
        auto deliver = [&scheduler, alive, shared](const T& v) {
            std::weak_ptr<bool> w = alive;
            scheduler.post([w, shared, v] {
                if (auto a = w.lock(); a && *a) (*shared)(v);
            });
        };
        deliver(value_);
        auto inner = changed_.connect(deliver);
        return Subscription([alive, inner = std::make_shared<Subscription>(std::move(inner))] {
            *alive = false;
            inner->reset();
        });
    }

private:
    Signal<>* objectWillChange_;
    Signal<T> changed_;
    T value_;
};

}  // namespace davezor

#pragma once

namespace davezor {

// Seconds since the last input of any kind (keyboard, pointer, touch) in the user's
// session. A source that cannot tell answers 0, so the user never counts as away.
class IdleTimeSource {
public:
    virtual ~IdleTimeSource() = default;
    virtual double secondsSinceLastInput() const = 0;
};

}  // namespace davezor

#pragma once

namespace davezor {

// How long ago the user last pressed a key or dragged with the left button, over every
// input source of the session. Only elapsed time is known here: nothing about what was
// typed is read or kept. A source that cannot tell answers a very large number (or NaN),
// which counts as "not typing".
class InputActivity {
public:
    virtual ~InputActivity() = default;
    virtual double secondsSinceLastKeyDown() const = 0;
    virtual double secondsSinceLastLeftDrag() const = 0;
};

}  // namespace davezor

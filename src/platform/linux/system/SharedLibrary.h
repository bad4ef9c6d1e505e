#pragma once

#include <dlfcn.h>

#include <string>

namespace davezor {

// A library opened at run time rather than linked: for facilities used now and then (event
// sounds, usage reports), whose libraries and everything they pull in would otherwise sit
// in memory from the start. It is never closed: libraries like these keep threads and
// global state that outlive any one call.
class SharedLibrary {
public:
    // Opens `name` (a soname such as "libcurl.so.4"); on failure isOpen() is false and
    // error() says why.
    explicit SharedLibrary(const std::string& name)
        : handle_(::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) error_ = lastError(name);
    }

    bool isOpen() const { return handle_ != nullptr && error_.empty(); }
    const std::string& error() const { return error_; }
    void* handle() const { return handle_; }

    // Points `fn` at the function named `symbol`. The first symbol that is missing makes
    // the whole library unusable and is kept as the error.
    template <typename Fn>
    void bind(Fn*& fn, const char* symbol) {
        fn = nullptr;
        if (!isOpen()) return;
        ::dlerror();
        fn = reinterpret_cast<Fn*>(::dlsym(handle_, symbol));
        if (fn == nullptr) error_ = lastError(symbol);
    }

private:
    static std::string lastError(const std::string& what) {
        const char* text = ::dlerror();
        return text != nullptr ? std::string(text) : what + ": not found";
    }

    void* handle_;
    std::string error_;
};

}  // namespace davezor

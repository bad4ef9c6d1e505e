#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace davezor {

// What went wrong with one of the user's files.
enum class StorageAction {
    read,       // the file is there but cannot be read; it is left alone for this run
    write,      // a new value could not be saved; the old one stays
    keepAside,  // a damaged file could not be copied aside, so it is not replaced either
    damaged,    // a damaged file was copied aside (path: the copy) before being replaced
};

struct StorageProblem {
    StorageAction action = StorageAction::write;
    std::string path;
    int error = 0;  // errno; 0 where there is none (damaged)

    bool operator==(const StorageProblem&) const = default;
};

// Receives storage problems from the file layers; any thread may report.
class StorageProblemSink {
public:
    virtual ~StorageProblemSink() = default;
    virtual void report(const StorageProblem& problem) = 0;
};

// Keeps the first problem of each kind per file and hands each new one on once. A problem
// that keeps happening (every save of a full disk) is therefore told only once. Copies kept
// aside ("<file>.unreadable-<stamp>") count as their original file, whatever their stamp.
class StorageProblems final : public StorageProblemSink {
public:
    // Called for each new problem on the reporting thread.
    explicit StorageProblems(std::function<void(const StorageProblem&)> onNew = {});

    void report(const StorageProblem& problem) override { add(problem); }
    // True when the problem is new (and was handed on).
    bool add(const StorageProblem& problem);
    std::vector<StorageProblem> all() const;

private:
    mutable std::mutex mutex_;
    std::vector<StorageProblem> seen_;
    std::function<void(const StorageProblem&)> onNew_;
};

// The system's text for an error number, as the C library gives it.
std::string errorText(int error);

}  // namespace davezor

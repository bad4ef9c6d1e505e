/*
 * Turns storage problems into a log line, a toast and a list of messages. report() drops a problem
 * it already holds, logs a new one at once and posts it to the scheduler, where deliver() records
 * it and shows it. Until setToast() supplies a toast window, delivered problems wait in a second
 * list, which that call then shows. Only the problems are stored; their user texts are built by
 * noticeFor() when needed.
 */
#include "app/StorageNotices.h"

#include "config/AppSettings.h"
#include "platform/WindowControllers.h"
#include "stats/StatsStore.h"
#include "text/L10n.h"

namespace davezor {

namespace {

enum class Subject { settings, statistics, other };

// Judges by the file name alone, which must be the key itself or the key followed by a dot. Were a
// key "abc", then "/x/abc.json" and "/x/abc.json.1" would match, but "/x/abcd.json" would give
// other.
Subject subjectOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto is = [&name](const char* key) {
        const std::string k = key;
        // compare() stops at the end of a shorter name and reports a difference, so no length
        // check is needed.
        return name == k || name.compare(0, k.size() + 1, k + ".") == 0;
    };
    if (is(AppSettings::storageKey)) return Subject::settings;
    if (is(StatsStore::storageKey)) return Subject::statistics;
    return Subject::other;
}

const char* actionWord(StorageAction action) {
    switch (action) {
        case StorageAction::read: return "cannot read";
        case StorageAction::write: return "cannot write";
        case StorageAction::keepAside: return "cannot keep a copy of a damaged file at";
        case StorageAction::damaged: return "kept a damaged file aside as";
    }
    // A value outside the cases still yields a string, as logLine() builds a std::string from the
    // result and null is not allowed there.
    return "cannot use";
}

}  // namespace

StorageNotices::StorageNotices(SystemLog& log, Scheduler& scheduler,
                               std::function<std::string(const std::string&)> shorten)
    : log_(log), scheduler_(scheduler), shorten_(std::move(shorten)) {}

std::string StorageNotices::logLine(const StorageProblem& p) {
    std::string line = std::string(actionWord(p.action)) + " " + p.path;
    if (p.error != 0) line += ": " + errorText(p.error);
    if (p.action == StorageAction::read) line += " (left untouched until the next start)";
    if (p.action == StorageAction::keepAside) line += " (the damaged file is not replaced)";
    return line;
}

StorageNotices::Notice StorageNotices::noticeFor(const StorageProblem& p,
                                                  const std::string& shownPath) {
    // Uses the real path, since shortening may alter the name that is matched.
    const Subject subject = subjectOf(p.path);
    const std::string reason = p.error != 0 ? errorText(p.error) : std::string();
    switch (p.action) {
        case StorageAction::read:
            return {L10n::t(subject == Subject::settings     ? "无法读取设置"
                            : subject == Subject::statistics ? "无法读取统计数据"
                                                             : "无法读取文件"),
                    L10n::t("%@（%@）。本次运行不会改动这个文件。", {shownPath, reason})};
        case StorageAction::write:
            return {L10n::t(subject == Subject::settings     ? "无法保存设置"
                            : subject == Subject::statistics ? "无法保存统计数据"
                                                             : "无法保存文件"),
                    L10n::t("%@（%@）。原来的内容保持不变。", {shownPath, reason})};
        case StorageAction::keepAside:
            return {L10n::t("无法备份损坏的文件"),
                    L10n::t("%@（%@）。备份成功之前，原文件保持不变。", {shownPath, reason})};
        case StorageAction::damaged:
            if (subject == Subject::statistics) {
                return {L10n::t("统计数据文件已损坏"),
                        L10n::t("统计已重新开始，原文件另存为 %@", {shownPath})};
            }
            return {L10n::t("设置文件已损坏"),
                    L10n::t("已改用默认设置，原文件另存为 %@", {shownPath})};
    }
    return {};
}

void StorageNotices::report(const StorageProblem& problem) {
    // Any thread: remember it once, log it now, show it on the main thread.
    if (!problems_.add(problem)) return;
    log_.write(problem.action == StorageAction::damaged ? LogLevel::warning : LogLevel::error,
               "storage", logLine(problem));
    // The task holds its own copy, as the caller's problem may be gone when it runs.
    scheduler_.post(lifetime_.guard([this, problem] { deliver(problem); }));
}

void StorageNotices::deliver(const StorageProblem& problem) {
    // Recorded before the signal, so a listener that calls lines() finds the new problem.
    delivered_.push_back(problem);
    if (toast_ != nullptr) {
        // Calling an empty std::function throws, so without a shortener the full path is shown.
        const Notice n = noticeFor(problem, shorten_ ? shorten_(problem.path) : problem.path);
        toast_->show("exclamationmark.circle.fill", n.title, n.message, toastDuration);
    } else {
        waiting_.push_back(problem);
    }
    changed.emit();
}

void StorageNotices::setToast(ToastWindowController* toast) {
    toast_ = toast;
    if (toast_ == nullptr) return;
    // Emptied before the first toast, so a later call does not show these again. A null toast
    // returns earlier and leaves them waiting.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    // One toast at a time: the newest is the one that stays on screen.
    for (const StorageProblem& p : waiting) {
        const Notice n = noticeFor(p, shorten_ ? shorten_(p.path) : p.path);
        toast_->show("exclamationmark.circle.fill", n.title, n.message, toastDuration);
    }
}

// Lists problems in order of delivery, whether or not their toast has been shown. It reads
// delivered_ without a lock, so it belongs on the thread that runs deliver().
std::vector<std::string> StorageNotices::lines() const {
    std::vector<std::string> out;
    for (const StorageProblem& p : delivered_) {
        const Notice n = noticeFor(p, shorten_ ? shorten_(p.path) : p.path);
        out.push_back(L10n::t("%@：%@", {n.title, n.message}));
    }
    return out;
}

}  // namespace davezor

/*
 * Puts the program's hot keys into the desktop's list of custom shortcuts by running a
 * command-line settings tool, one process at a time. refresh(), install() and remove() each build
 * a queue of steps, a step being the tool's arguments and a function that judges its exit code and
 * output. run() starts the queue and next() works through it, each ended process starting the
 * following one. A job stops at its first failed step. While running_ is set no other job may
 * start, since steps_, at_, finished_ and process_ serve one job only. install() and remove() end
 * with a refresh(), so the final state comes from what the tool reports.
 */
#include "platform/linux/gnome/GnomeCustomShortcuts.h"

#include <QProcess>
#include <QTimer>

namespace davezor {

namespace {

// A call of the tool that has not ended by then is given up.
constexpr int toolTimeoutMs = 10000;

const char* const writeFailed = "无法写入 GNOME 的快捷键设置";

// The entries share one schema and differ by path, so the tool must be told both, as
// "schema:path".
QString entry(HotKeys::Action a) {
    return QString::fromLatin1(GnomeCustomShortcuts::entrySchema) + QLatin1Char(':') +
           GnomeCustomShortcuts::pathOf(a);
}

// One missing path is enough for false, so a partly installed set shows as absent and can be
// completed by install().
bool holdsAll(const QStringList& list) {
    for (HotKeys::Action a : HotKeys::allActions) {
        if (!list.contains(GnomeCustomShortcuts::pathOf(a))) return false;
    }
    return true;
}

}  // namespace

GnomeCustomShortcuts::GnomeCustomShortcuts(Options options) : options_(std::move(options)) {
    refresh();
}

GnomeCustomShortcuts::~GnomeCustomShortcuts() {
    if (process_) {
        // Disconnecting comes first: otherwise the end brought about by kill() would call back
        // into an object that is being destroyed.
        process_->disconnect();
        process_->kill();
        process_->waitForFinished(1000);
    }
}

// Our entries are recognised in the list by this path alone. If it changed, entries installed
// earlier would no longer be found or removed.
QString GnomeCustomShortcuts::pathOf(HotKeys::Action a) {
    return QString::fromLatin1(pathPrefix) + QStringLiteral("davezor-") +
           QString::fromLatin1(HotKeys::commandArgument(a).data(),
                               static_cast<qsizetype>(HotKeys::commandArgument(a).size())) +
           QLatin1Char('/');
}

QString GnomeCustomShortcuts::bindingOf(HotKeys::Action a) {
    return QStringLiteral("<Control><Alt>") + QChar::fromLatin1(HotKeys::letter(a)).toLower();
}

std::string GnomeCustomShortcuts::commandOf(HotKeys::Action a) const {
    return options_.commandName + " " + std::string(HotKeys::commandArgument(a));
}

// Writes text as a quoted string for the tool, with a backslash before each quote and backslash:
// it's becomes 'it\'s'. parseList() undoes this.
QString GnomeCustomShortcuts::quoted(const QString& text) {
    QString out = QStringLiteral("'");
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('\'');
}

QString GnomeCustomShortcuts::listText(const QStringList& items) {
    // An empty list needs its type written out, because a bare [] does not say what its elements
    // are.
    if (items.isEmpty()) return QStringLiteral("@as []");
    QStringList parts;
    for (const QString& item : items) parts.append(quoted(item));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Reads the tool's printed list, such as ['/a/', '/b/'], which gives /a/ and /b/. "@as []" gives
// an empty list, while text that does not parse gives nullopt. The two must stay apart: taking
// unreadable output for an empty list would make install() write back a list without the user's
// own entries.
std::optional<QStringList> GnomeCustomShortcuts::parseList(const QString& printed) {
    QString s = printed.trimmed();
    if (s.startsWith(QLatin1String("@as "))) s = s.mid(4).trimmed();
    if (s.size() < 2 || s.front() != QLatin1Char('[') || s.back() != QLatin1Char(']')) {
        return std::nullopt;
    }
    QStringList out;
    qsizetype i = 1;
    const qsizetype end = s.size() - 1;
    while (true) {
        while (i < end && (s[i].isSpace() || s[i] == QLatin1Char(','))) ++i;
        if (i >= end) break;
        const QChar quote = s[i];
        if (quote != QLatin1Char('\'') && quote != QLatin1Char('"')) return std::nullopt;
        ++i;
        QString item;
        bool closed = false;
        while (i < end) {
            const QChar c = s[i++];
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the item.
            if (c == QLatin1Char('\\') && i < end) {
                item += s[i++];
            } else if (c == quote) {
                closed = true;
                break;
            } else {
                item += c;
            }
        }
        // The closing bracket was reached inside a string.
        if (!closed) return std::nullopt;
        out.append(item);
    }
    return out;
}

void GnomeCustomShortcuts::set(State s, std::string failure) {
    // Listeners are told only of a real difference, and only after both fields are stored, so they
    // read the new values.
    if (s == state_ && failure == failure_) return;
    state_ = s;
    failure_ = std::move(failure);
    changed.emit();
}

GnomeCustomShortcuts::Step GnomeCustomShortcuts::readList(
    std::function<void(const QStringList&)> use) {
    // A step that fails the job on a bad exit code or unreadable output; `use` sees only a list
    // that was parsed. It runs while this step is still the current one, so steps it appends to
    // steps_ are still carried out.
    return {{QStringLiteral("get"), QString::fromLatin1(schema), QString::fromLatin1(listKey)},
            [use = std::move(use)](int status, const QString& out) {
                if (status != 0) return false;
                const auto list = parseList(out);
                if (!list) return false;
                use(*list);
                return true;
            }};
}

void GnomeCustomShortcuts::refresh() {
    if (running_) return;  // every job ends by reading the list again
    run({readList([this](const QStringList& list) {
            set(holdsAll(list) ? State::installed : State::absent, failure_);
        })},
        [this](bool ok) {
            // No schema, no tool: nothing can be offered here.
            if (!ok) set(State::unavailable);
        });
}

void GnomeCustomShortcuts::install() {
    // A request made during another job is dropped, not queued.
    if (running_ || state_ == State::unavailable) return;
    set(State::checking);
    std::vector<Step> steps;
    const auto ok = [](int status, const QString&) { return status == 0; };
    for (HotKeys::Action a : HotKeys::allActions) {
        const std::string title =
            options_.title ? options_.title(a) : std::string(HotKeys::title(a));
        const std::pair<const char*, QString> keys[] = {
            {"name", QString::fromStdString(title)},
            {"command", QString::fromStdString(commandOf(a))},
            {"binding", bindingOf(a)},
        };
        // The entries are filled in before the list names them, so the desktop is not pointed at
        // an empty entry, and a failure here leaves the list untouched.
        for (const auto& [key, value] : keys) {
            steps.push_back(
                {{QStringLiteral("set"), entry(a), QString::fromLatin1(key), quoted(value)}, ok});
        }
    }
    // The list is read right before it is written, so entries the user added meanwhile
    // are kept; only our paths are appended.
    steps.push_back(readList([this, ok](const QStringList& list) {
        QStringList updated = list;
        for (HotKeys::Action a : HotKeys::allActions) {
            if (!updated.contains(pathOf(a))) updated.append(pathOf(a));
        }
        if (updated == list) return;
        // Goes to the member steps_, not the local `steps`, which run() has moved from by the time
        // this is called. As reading the list is the last step queued, the write follows it
        // directly.
        steps_.push_back({{QStringLiteral("set"), QString::fromLatin1(schema),
                           QString::fromLatin1(listKey), listText(updated)},
                          ok});
    }));
    run(std::move(steps), [this](bool done) {
        // Stored without a signal: the state is still `checking`, so the set() that ends refresh()
        // finds a difference and announces state and failure together.
        failure_ = done ? std::string() : std::string(writeFailed);
        refresh();
    });
}

void GnomeCustomShortcuts::remove() {
    if (running_ || state_ == State::unavailable) return;
    set(State::checking);
    const auto ok = [](int status, const QString&) { return status == 0; };
    std::vector<Step> steps;
    steps.push_back(readList([this, ok](const QStringList& list) {
        QStringList updated = list;
        // removeAll() also takes out a path that stands in the list more than once.
        for (HotKeys::Action a : HotKeys::allActions) updated.removeAll(pathOf(a));
        if (updated == list) return;
        steps_.push_back({{QStringLiteral("set"), QString::fromLatin1(schema),
                           QString::fromLatin1(listKey), listText(updated)},
                          ok});
    }));
    // Then our entries' own keys go back to their defaults, leaving nothing behind.
    for (HotKeys::Action a : HotKeys::allActions) {
        for (const char* key : {"name", "command", "binding"}) {
            steps.push_back({{QStringLiteral("reset"), entry(a), QString::fromLatin1(key)}, ok});
        }
    }
    run(std::move(steps), [this](bool done) {
        failure_ = done ? std::string() : std::string(writeFailed);
        refresh();
    });
}

void GnomeCustomShortcuts::run(std::vector<Step> steps, std::function<void(bool ok)> finished) {
    // Replaces the whole queue, so callers must have made sure that no job is running.
    steps_ = std::move(steps);
    at_ = 0;
    finished_ = std::move(finished);
    running_ = true;
    next();
}

void GnomeCustomShortcuts::next() {
    if (at_ >= steps_.size()) {
        running_ = false;
        // running_ is cleared and the callback moved out before it is called, because it may call
        // refresh(), which starts a new job and sets finished_ again.
        auto finished = std::exchange(finished_, {});
        if (finished) finished(true);
        return;
    }
    process_ = std::make_unique<QProcess>();
    QProcess* p = process_.get();
    p->setProcessEnvironment(options_.environment);
    p->setProgram(options_.program);
    p->setArguments(steps_[at_].arguments);
    // The timer is a child of the process object and goes away with it, so it cannot fire for a
    // later step.
    auto* timeout = new QTimer(p);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, p, [p] { p->kill(); });
    const auto ended = [this, p](int status) {
        // Both the finished and the error signal lead here; once one of them has been handled,
        // process_ no longer points to p and the other is ignored.
        if (process_.get() != p) return;
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        // We are inside a signal of this very object, so it must not be deleted until control is
        // back in the event loop.
        process_.release()->deleteLater();
        // The step may add steps after itself: it runs from a copy.
        const auto done = steps_[at_].done;
        const bool ok = done(status, out);
        ++at_;
        // The steps still waiting are dropped; settings already written by earlier steps stay as
        // they are.
        if (!ok) {
            running_ = false;
            steps_.clear();
            auto finished = std::exchange(finished_, {});
            if (finished) finished(false);
            return;
        }
        next();
    };
    connect(p, &QProcess::finished, this, [ended](int code, QProcess::ExitStatus how) {
        // After a crash or a kill, the timeout's included, the exit code means nothing, so -1
        // stands for failure.
        ended(how == QProcess::NormalExit ? code : -1);
    });
    connect(p, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        // A process that could not start sends no finished signal, so the step must be ended here.
        // A crash is followed by finished and is left to it.
        if (error == QProcess::FailedToStart) ended(-1);
    });
    timeout->start(toolTimeoutMs);
    p->start();
}

}  // namespace davezor

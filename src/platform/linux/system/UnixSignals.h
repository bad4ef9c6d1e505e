#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <initializer_list>

namespace davezor {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main loop (self-pipe), so that
// logging out or Ctrl+C shuts down in order and saves everything.
class UnixSignals final : public QObject {
public:
    UnixSignals(std::initializer_list<int> signals, std::function<void(int)> handler);
    ~UnixSignals() override;

private:
    static void onSignal(int signo);
    void drain();

    std::function<void(int)> handler_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace davezor

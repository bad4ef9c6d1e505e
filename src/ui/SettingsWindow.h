#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickView>
#include <memory>
#include <optional>

#include "platform/WindowControllers.h"
#include "ui/SettingsModel.h"

namespace davezor {

class QuickRuntime;

// The one settings window. It is built on first use and then kept, hidden when closed, for
// the life of the process: the next show brings back the same window, in its last place
// and on its last section.
class QtSettingsWindowController final : public QObject, public SettingsWindowController {
    Q_OBJECT
public:
    // The content is laid out at this fixed size; the window cannot be resized.
    static constexpr int contentWidth = 780;
    static constexpr int contentHeight = 600;

    QtSettingsWindowController(QuickRuntime& runtime, SettingsServices services,
                               QObject* parent = nullptr);
    ~QtSettingsWindowController() override;

    void show(AppSettings& settings, StatsStore& stats, BreakEngine& engine) override;

    // Chooses the section before (or while) the window shows; unknown names are ignored.
    void selectSection(const QString& raw);

    QQuickView* window() const { return window_; }
    SettingsModel* model() const { return model_.get(); }

    // Ctrl+W, Ctrl+F4 and the platform's Close key close the window (Esc too, when no
    // pop-up is open).
    static bool isCloseKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(AppSettings& settings, StatsStore& stats, BreakEngine& engine);
    void center();

    QuickRuntime& runtime_;
    SettingsServices services_;
    std::unique_ptr<SettingsModel> model_;
    QPointer<QQuickView> window_;
    QString pendingSection_;
    std::optional<QPoint> lastPosition_;
};

}  // namespace davezor

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include "platform/StatusItem.h"

#include <QQuickView>

namespace davezor {

class MenuBarPanelModel;
class QuickRuntime;

// The menu-bar panel in a frameless window under the tray icon. The view is built when the
// panel opens and dropped when it closes (the model keeps the state); it closes when it
// loses the focus.
class QuickPanelWindow final : public QObject, public PanelWindow {
    Q_OBJECT
public:
    // A click on the tray icon takes the focus from the panel just before it arrives; within
    // this time the click closes the panel rather than opening it again.
    static constexpr int reopenGuardMs = 300;

    QuickPanelWindow(QuickRuntime& runtime, MenuBarPanelModel& model, QObject* parent = nullptr);
    ~QuickPanelWindow() override;

    bool isShown() const override;
    void show(std::optional<ScreenRect> anchor) override;
    void close() override;

    QQuickView* view() const { return view_; }

Q_SIGNALS:
    void shown();
    void closed();

protected:
    // Esc closes an open drop-down of the panel, else the panel.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(std::optional<ScreenRect> anchor);
    void activeChanged();

    QuickRuntime& runtime_;
    MenuBarPanelModel& model_;
    QPointer<QQuickView> view_;
    // Closed views not yet deleted: they go with this window at the latest.
    QList<QPointer<QQuickView>> closing_;
    bool wasActive_ = false;
    QElapsedTimer sinceFocusLoss_;
};

}  // namespace davezor

#pragma once

#include <functional>

#include <QPointer>
#include <QWindow>

#include "panels/floating_panel.h"

class QAbstractButton;
class QKeyEvent;

namespace verdany {

// The window of the utility panels and the time-lapse panel: a floating panel at the panels' level that
// takes the keyboard whenever it is shown as key, and is never the main window, so the garden stays the
// main window while a panel is key. Every key press reaches `onKey` first; Escape (or Ctrl+period) that
// neither `onKey` nor the focused control takes runs `onCancel`, and nothing else. Its owner makes it
// once and shows it again for every opening; its closures hold the owner weakly.
class AppPanelWindow : public FloatingPanel {
public:
    explicit AppPanelWindow(PanelStage* stage);
    ~AppPanelWindow() override;

    // Run when the user cancels (Escape); none does nothing.
    std::function<void()> onCancel;
    // Sees every key press first; true when it handled the press, which then goes nowhere else.
    std::function<bool(const QKeyEvent&)> onKey;

    // The user's cancel: runs `onCancel` when it is set.
    void cancelOperation();

    // The round close button of a panel, "Chiudi" to assistive technology, drawn in the secondary text
    // colour; it runs `action` when pressed. Its owner sets its frame (20 × 20 points in the panels).
    static QAbstractButton* closeButton(std::function<void()> action, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Watches the key presses of the window's current native window, before its controls see them.
    void watchKeys();

    QPointer<QWindow> watched_;
};

}  // namespace verdany

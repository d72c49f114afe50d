#include "panels/panel_stage.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "panels/floating_panel.h"

namespace verdany {

namespace {

// Whether the panel has the keyboard now. A tool window counts as active whenever the application is,
// so the window system's focus decides.
bool hasKeys(const FloatingPanel& panel) {
    return panel.takesKeys() && panel.windowHandle() &&
           QGuiApplication::focusWindow() == panel.windowHandle();
}

}  // namespace

PanelStage::PanelStage() = default;

PanelStage::~PanelStage() {
    if (cover_) cover_->removeEventFilter(this);
}

void PanelStage::setCover(QWidget* window) {
    if (window == cover_) return;
    if (cover_) cover_->removeEventFilter(this);
    cover_ = window;
    if (cover_) cover_->installEventFilter(this);
    restackAll();
}

bool PanelStage::eventFilter(QObject* watched, QEvent* event) {
    // A cover mapped anew stands on top of its layer; the panels come back over it once it shows.
    if (watched == cover_ && event->type() == QEvent::Show) {
        QTimer::singleShot(0, this, [this] {
            if (cover_ && cover_->isVisible()) restackAll();
        });
    }
    return QObject::eventFilter(watched, event);
}

void PanelStage::prune() {
    std::erase_if(shown_, [](const QPointer<FloatingPanel>& p) { return !p || !p->isVisible(); });
}

void PanelStage::map(FloatingPanel& panel, bool key) {
    QWindow* over = nullptr;
    if (cover_) {
        cover_->winId();
        over = cover_->windowHandle();
    }
    if (panel.isVisible()) panel.hide();
    panel.winId();
    if (QWindow* handle = panel.windowHandle()) handle->setTransientParent(over);
    // Mapped, it stands on top of its layer; a request to raise it would add nothing.
    panel.show();
    if (key) panel.activateWindow();
}

void PanelStage::orderFront(FloatingPanel& panel, bool key) {
    prune();
    std::erase_if(shown_, [&](const QPointer<FloatingPanel>& p) { return p == &panel; });
    const auto at = std::find_if(shown_.begin(), shown_.end(), [&](const QPointer<FloatingPanel>& p) {
        return p->level() > panel.level();
    });
    const auto index = static_cast<size_t>(at - shown_.begin());
    shown_.insert(at, QPointer<FloatingPanel>(&panel));
    map(panel, key);
    // The panels above it, mapped anew in their order, stay above it.
    for (size_t i = index + 1; i < shown_.size(); ++i) {
        FloatingPanel* above = shown_[i];
        if (above) map(*above, hasKeys(*above));
    }
}

void PanelStage::orderOut(FloatingPanel& panel) {
    std::erase_if(shown_, [&](const QPointer<FloatingPanel>& p) { return p == &panel; });
    panel.hide();
}

void PanelStage::forget(FloatingPanel& panel) {
    std::erase_if(shown_, [&](const QPointer<FloatingPanel>& p) { return !p || p == &panel; });
}

void PanelStage::restackAll() {
    prune();
    const std::vector<QPointer<FloatingPanel>> order = shown_;
    for (const QPointer<FloatingPanel>& panel : order)
        if (panel) map(*panel, hasKeys(*panel));
}

std::vector<FloatingPanel*> PanelStage::shown() const {
    std::vector<FloatingPanel*> panels;
    for (const QPointer<FloatingPanel>& p : shown_)
        if (p && p->isVisible()) panels.push_back(p);
    return panels;
}

}  // namespace verdany

#pragma once

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QVariantAnimation;
class QWidget;

namespace verdany {

// The small banner at the top right of the screen that offers a downloaded update with "Riavvia" and
// "Più tardi". It slides in, never takes the focus, and goes away by itself when left untouched: the
// caller hears that as `ignored`. While the pointer rests on it, it stays and shows its close button,
// which counts as "Più tardi". Main thread.
class UpdateBanner {
public:
    struct Timing {
        int slideMs = 300;
        // How long the banner waits untouched, counted again each time the pointer leaves it.
        int hideAfterMs = 12000;
        int fadeMs = 250;
    };

    explicit UpdateBanner(Timing timing);
    UpdateBanner() : UpdateBanner(Timing{}) {}
    ~UpdateBanner();
    UpdateBanner(const UpdateBanner&) = delete;
    UpdateBanner& operator=(const UpdateBanner&) = delete;

    // Fills the banner with `title` and `text`, slides it in at the top right of the first screen and
    // starts the wait. Without a screen nothing is shown.
    void show(const std::string& title, const std::string& text, std::function<void()> restart,
              std::function<void()> later, std::function<void()> ignored);
    // Fades the banner out.
    void hide();
    // Shown and not going away.
    bool visible() const;

    // The banner's window and parts, for tests and pictures.
    QWidget& window() { return *panel_; }
    QLabel& titleLabel() { return *titleLabel_; }
    QLabel& textLabel() { return *textLabel_; }
    QPushButton& restartButton() { return *restartButton_; }
    QPushButton& laterButton() { return *laterButton_; }
    QToolButton& closeButton() { return *close_; }
    QLabel& icon() { return *icon_; }
    bool hovering() const { return hovering_; }

private:
    void hover(bool inside);
    void scheduleHide();
    void layout(int height);
    void run(const std::function<void()>& action);

    Timing timing_;
    std::unique_ptr<QWidget> panel_;
    QLabel* icon_;
    QLabel* titleLabel_;
    QLabel* textLabel_;
    QToolButton* close_;
    QPushButton* restartButton_;
    QPushButton* laterButton_;
    QTimer* hideTimer_;
    QVariantAnimation* motion_ = nullptr;
    std::function<void()> onRestart_;
    std::function<void()> onLater_;
    std::function<void()> onIgnored_;
    bool hovering_ = false;
    bool shown_ = false;
};

}  // namespace verdany

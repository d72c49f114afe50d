#pragma once

#include <functional>
#include <string>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "timelapse-panel/film_status.h"

namespace verdany {

// The pane that takes the options column's place while a film is made and when it ended: a title, a body
// text, the progress bar, where the film goes, and the cancel, show, share and done buttons. Its
// controls keep their distance from the top, so a solid plant's taller column moves them up by 90.
class StatusPane {
public:
    struct Actions {
        std::function<void()> cancel;
        std::function<void()> reveal;
        std::function<void()> share;
        std::function<void()> done;
    };

    // Fills `view`, which has the options column's frame.
    StatusPane(QWidget* view, bool solid, Actions actions);

    // Sets the title, the buttons shown and their places for `status`; a running film starts at 0.
    void show(film_status::Status status);
    void setText(const std::string& text);
    void setPath(const std::string& text);
    void setFraction(double fraction);

    QLabel* title() const { return title_; }
    QLabel* text() const { return text_; }
    QLabel* path() const { return path_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* revealButton() const { return reveal_; }
    QPushButton* shareButton() const { return share_; }
    QPushButton* doneButton() const { return done_; }

private:
    double height_;
    double lift_;
    QPointer<QLabel> title_;
    QPointer<QLabel> text_;
    QPointer<QProgressBar> bar_;
    QPointer<QLabel> path_;
    QPointer<QPushButton> cancel_;
    QPointer<QPushButton> reveal_;
    QPointer<QPushButton> share_;
    QPointer<QPushButton> done_;
};

}  // namespace verdany

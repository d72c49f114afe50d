/*
 * Creates all the controls once inside a given view, then switches between running, done and
 * failed by hiding, moving and relabelling them. The constructor chooses no state, so show has to
 * be called before the pane is presented. The body text, path and progress are filled in through
 * separate setters, which can be called as often as needed while a state lasts.
 */
#include "timelapse-panel/status_pane.h"

#include <QFontMetrics>

#include "panels/label_style.h"
#include "platform/localization.h"
#include "timelapse-panel/up_frame.h"

namespace verdany {
namespace {

// The colour goes into the label's own copy of the palette, so other widgets keep theirs.
QLabel* paneLabel(QWidget* parent, double size, QFont::Weight weight, QColor color) {
    auto* label = new QLabel(parent);
    label->setFont(systemFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The title is a key that is localized here, so callers pass it untranslated. An empty action
// leaves a button that does nothing when clicked.
QPushButton* paneButton(QWidget* parent, const std::string& title, std::function<void()> action) {
    auto* button = new QPushButton(QString::fromStdString(localized(title)), parent);
    button->setFont(systemFont(13));
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QPushButton::clicked, parent, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

}  // namespace

// The view's height is read once and the frames are never worked out again, so the view needs its
// final height before this runs. The view owns the controls, and the pane must not be used for
// changes after the view is gone.
StatusPane::StatusPane(QWidget* view, bool solid, Actions actions)
    : height_(view->height()), lift_(solid ? 90 : 0) {
    const double H = height_;
    const double up = lift_;
    title_ = paneLabel(view, 15, QFont::DemiBold, labelColor());
    title_->setGeometry(upFrame(H, 0, 360 + up, 326, 20));
    text_ = paneLabel(view, 11, QFont::Normal, secondaryLabelColor());
    text_->setWordWrap(true);
    text_->setGeometry(upFrame(H, 0, 306 + up, 326, 48));
    bar_ = new QProgressBar(view);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setGeometry(upFrame(H, 0, 278 + up, 326, 16));
    path_ = paneLabel(view, 11, QFont::Normal, secondaryLabelColor());
    path_->setGeometry(upFrame(H, 0, 226 + up, 326, 32));
    cancel_ = paneButton(view, "Annulla", std::move(actions.cancel));
    cancel_->setGeometry(upFrame(H, -6, 176 + up, 100, 32));
    // Stands at the same place as the cancel button; show never makes both visible at once.
    reveal_ = paneButton(view, "Mostra nel Finder", std::move(actions.reveal));
    reveal_->setGeometry(upFrame(H, -6, 176 + up, 150, 32));
    reveal_->setStyleSheet("QPushButton { background: rgb(93, 128, 87); color: white; border-radius: 7px; }");
    share_ = paneButton(view, "Condividi…", std::move(actions.share));
    share_->setGeometry(upFrame(H, 140, 176 + up, 102, 32));
    share_->setToolTip(
        QString::fromStdString(localized("Manda il video con Messaggi, Mail, AirDrop o un'altra app")));
    done_ = paneButton(view, "Fatto", std::move(actions.done));
    done_->setGeometry(upFrame(H, 238, 176 + up, 90, 32));
}

void StatusPane::show(film_status::Status status) {
    using film_status::Status;
    const bool running = status == Status::running;
    const bool done = status == Status::done;
    bar_->setVisible(running);
    cancel_->setVisible(running);
    reveal_->setVisible(done);
    share_->setVisible(done);
    done_->setVisible(!running);
    // A failed film has no destination to show, so the path is hidden, though its text is kept.
    path_->setVisible(status != Status::failed);
    // Only x differs between the states, so the y set by the constructor, with its lift, is
    // carried over.
    const QRect place = done_->geometry();
    switch (status) {
        case Status::running:
            title_->setText(QString::fromStdString(localized("Creo il time-lapse…")));
            // Only a running film gets a body text here. The other two states leave the last one
            // standing until setText replaces it.
            setText(localized("Leggo la storia della pianta…"));
            setFraction(0);
            break;
        case Status::done:
            title_->setText(QString::fromStdString(localized("Il time-lapse è pronto")));
            done_->setText(QString::fromStdString(localized("Fatto")));
            done_->move(238, place.y());
            break;
        case Status::failed:
            title_->setText(QString::fromStdString(localized("Il time-lapse non è riuscito")));
            done_->setText(QString::fromStdString(localized("Indietro")));
            // Moves to the left edge, where the show button would be, as that one is hidden after
            // a failure.
            done_->move(-6, place.y());
            break;
    }
}

void StatusPane::setText(const std::string& text) {
    text_->setText(QString::fromStdString(text));
}

// Two lines at most, each cut in its middle when it is too wide, so that both ends of a long folder name
// and the file's extension stay readable.
void StatusPane::setPath(const std::string& text) {
    const QFontMetrics metrics(path_->font());
    QStringList lines = QString::fromStdString(text).split('\n');
    while (lines.size() > 2) lines.removeLast();
    // Each line is cut on its own by its measured width in the label's font, so a short line stays
    // whole beside a long one.
    for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideMiddle, path_->width());
    path_->setText(lines.join('\n'));
}

void StatusPane::setFraction(double fraction) {
    // The bar counts in thousandths, so 0.4567 shows as 457. Values outside 0 to 1 are clamped, as
    // the bar ignores a value beyond its range.
    bar_->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000)));
}

}  // namespace verdany

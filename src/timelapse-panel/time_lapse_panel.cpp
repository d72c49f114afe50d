/*
 * Runs the time-lapse panel: builds its window, holds the user's choice and redraws the preview as
 * that choice changes. Opening it starts two background readings, the plant's history and its view
 * angle today, while changes made here end in refresh(), which saves the choice, updates the
 * controls and may ask for a new frame. Frames are drawn, and a plan is handed to the preview, on
 * one serial queue. Results return to the main thread and are dropped when the panel is gone or
 * another preview has taken the place of theirs.
 */
#include "timelapse-panel/time_lapse_panel.h"

#include <atomic>
#include <chrono>

#include <QAbstractButton>
#include <QFileDialog>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QThreadPool>
#include <QWidget>

#include "base/c_format.h"
#include "base/log.h"
#include "core/species.h"
#include "panels/app_panel_window.h"
#include "panels/glass_box.h"
#include "panels/label_style.h"
#include "panels/screen_frames.h"
#include "platform/localization.h"
#include "platform/main_thread.h"
#include "render/texture_files.h"
#include "store/history_file.h"
#include "timelapse-panel/choice_rules.h"
#include "timelapse-panel/options_column.h"
#include "timelapse-panel/panel_texts.h"
#include "timelapse-panel/placement.h"
#include "timelapse-panel/placement_view.h"
#include "timelapse-panel/plan_percent.h"
#include "timelapse-panel/preview_frame.h"
#include "timelapse-panel/preview_view.h"
#include "timelapse-panel/shown_error.h"
#include "timelapse-panel/spinner.h"
#include "timelapse-panel/time_lapse_mapping.h"
#include "timelapse-panel/today_degrees.h"
#include "timelapse-panel/up_frame.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/time_lapse_preview.h"

namespace verdany {

// The preview queue raises these numbers while other code reads them through the panel, so they
// are atomic. Queued jobs share ownership, and can still count after the panel has gone.
struct TimeLapsePanel::Counts {
    std::atomic<int64_t> drawn = 0;
    std::atomic<int64_t> skipped = 0;
};

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is changed, so the measured duration cannot
// turn negative.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QLabel* label(QWidget* parent, const std::string& text, double size, QFont::Weight weight, QColor color,
              Qt::Alignment alignment) {
    auto* l = new QLabel(QString::fromStdString(text), parent);
    l->setFont(systemFont(size, weight));
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    l->setAlignment(alignment);
    return l;
}

QPushButton* pushButton(QWidget* parent, const std::string& title, double fontSize) {
    auto* b = new QPushButton(QString::fromStdString(title), parent);
    b->setFont(systemFont(fontSize));
    // A click leaves the keyboard focus where it was, which matters because handleKey() decides by
    // the focused widget whether the user is typing.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// A service may be left empty: the choice then starts from its defaults, and the texture folder
// and desktop picture come from the program's own functions. A stored choice passes through
// clamped() before anything uses it.
TimeLapsePanel::TimeLapsePanel(Services services)
    : services_(std::move(services)),
      choice_(choice_rules::clamped(services_.loadChoice ? services_.loadChoice() : TimeLapseChoice{})),
      pictures_(
          {.textureDir =
               [this] {
                   return services_.textureDir ? services_.textureDir() : std::filesystem::path(textureDir());
               },
           .desktopPicture =
               services_.desktopPicture ? services_.desktopPicture : std::function<DesktopPicture()>([] {
                   return DesktopPicture::read(DesktopPicture::Session::current());
               }),
           .hasScreen = [this] { return services_.screenSize && services_.screenSize().has_value(); },
           .loaded =
               [this](bool always) {
                   // With always set, a picture backdrop is refreshed even while the window is
                   // hidden; without it, a hidden panel ignores the news and a visible one
                   // refreshes whatever its backdrop.
                   if (always ? choice_.backdrop == TimeLapseChoice::Backdrop::picture : shown())
                       refresh(true);
               }}),
      counts_(std::make_shared<Counts>()),
      previewQueue_(std::make_unique<SerialQueue>(TimeLapsePreview::queueLabel)) {
    musicShelf_ = std::make_unique<MusicShelf>(
        (services_.textureDir ? services_.textureDir() : std::filesystem::path(textureDir())) / "musica");
}

TimeLapsePanel::~TimeLapsePanel() {
    music_.stop();
    // Frames still queued find a newer request and return at once; a plan being read gives up.
    latest_->next();
    if (preview_) preview_->cancel();
    // The column holds a reference to this panel, so it goes while the members it may use still
    // exist.
    column_.reset();
    // The queue goes last, once the newer token and the cancel above have left its waiting jobs
    // little to do.
    previewQueue_.reset();
}

bool TimeLapsePanel::shown() const {
    // Before the first opening there is no window, which counts as not shown.
    return window_ && window_->shown();
}

int64_t TimeLapsePanel::framesDrawn() const {
    return counts_->drawn;
}

int64_t TimeLapsePanel::framesSkipped() const {
    return counts_->skipped;
}

bool TimeLapsePanel::isSolid() const {
    // No plant or an unknown species counts as flat: the window takes its lower height and turning
    // is refused.
    if (!plant_) return false;
    const std::optional<Species> species = Species::preset(plant_->species);
    return species && species->solid;
}

std::string TimeLapsePanel::speciesName() const {
    if (!plant_) return {};
    const std::optional<Species> species = Species::preset(plant_->species);
    return species ? localized(species->name) : std::string();
}

void TimeLapsePanel::open(TimeLapsePlant plant, std::string name) {
    if (services_.closeUtilityPanels) services_.closeUtilityPanels();
    // While a job exists the panel stays with the plant it has: the plant and name passed in are
    // dropped, and the window just comes forward.
    if (job_) {
        show();
        return;
    }
    plant_ = std::move(plant);
    title_ = std::move(name);
    tools_ = Tools::all;
    choice_ = choice_rules::atOpening(choice_);
    // The old plant's plan must go before the first refresh, or its time span would be shown for
    // the new plant and its frames would start without the spinner.
    plan_.reset();
    output_.reset();
    todayDegrees_ = 0;
    // Cancelling stops a history reading that still serves the previous plant. The new pointer set
    // next is also the mark by which late results of the old preview are recognised and dropped.
    if (preview_) preview_->cancel();
    preview_ = std::make_shared<TimeLapsePreview>(*plant_);
    readTodayDegrees();
    pictures_.forgetOpening();
    stopMusic();
    build();
    showOptions();
    show();
    // This comes before the refresh because a cached plan is queued for adoption here. The queue
    // is serial, so the first frame is then drawn with the plan already in place.
    startPlan(preview_);
    refresh(true);
    log("time-lapse: pannello di " + title_ + " (" + plant_->id + ")");
}

// The snapshot holds the whole model, which takes a while to decode for a grown plant.
void TimeLapsePanel::readTodayDegrees() {
    // The worker gets copies of what it needs, since plant_ belongs to the main thread and may
    // change meanwhile. The weak pointer identifies this opening without keeping its preview
    // alive.
    const std::filesystem::path folder = plant_->folder;
    const std::weak_ptr<TimeLapsePreview> opened = preview_;
    QPointer<TimeLapsePanel> self(this);
    QThreadPool::globalInstance()->start([self, folder, opened] {
        const double degrees = verdany::todayDegrees(folder);
        onMainThread([self, opened, degrees] {
            // An angle read for an earlier plant is ignored. The expired test is needed as well:
            // an empty pointer from lock() would equal an empty preview_ and let a stale angle
            // through.
            if (!self || opened.expired() || opened.lock() != self->preview_) return;
            self->todayDegrees_ = degrees;
            // Only a plant seen from a side shows today's angle.
            if (self->isSolid()) self->refresh(self->choice_.side == TimeLapseChoice::Side::fixed);
        });
    });
}

void TimeLapsePanel::makeWindow() {
    // The window is made once and reused; later openings replace its content in build(). Its
    // callbacks hold a guarded pointer, which reads as null once the panel is destroyed.
    if (window_) return;
    window_ = std::make_unique<AppPanelWindow>(services_.stage);
    QPointer<TimeLapsePanel> self(this);
    window_->onCancel = [self] {
        if (self) self->close();
    };
    window_->onKey = [self](const QKeyEvent& event) { return self && self->handleKey(event); };
}

void TimeLapsePanel::show() {
    makeWindow();
    const Rect visible = mainVisibleFrame();
    const bool solid = isSolid();
    // The heights must match those in build(), which lays the content out for the same number.
    const double height = solid ? 810 : 720;
    // 410 is half the width of 820, and 405 or 360 half of the height. In a visible frame starting
    // at 0, 0 and measuring 1440 by 900, a solid plant's window starts at 310, 45.
    const double x = std::round(visible.x + visible.width / 2 - 410);
    const double y = std::round(visible.minY() + visible.height * 0.5 - (solid ? 405 : 360));
    window_->setFrame({x, y, 820, height});
    window_->makeKeyAndOrderFront();
    const QRect global = window_->geometry();
    log(cFormat("time-lapse: finestra %d, %d, %d×%d", global.x(), global.y(), global.width(),
                global.height()));
}

void TimeLapsePanel::build() {
    makeWindow();
    // The old column works on the widgets of the previous content, so it is dropped before that
    // content is replaced.
    column_.reset();
    const double H = isSolid() ? 810 : 720;
    auto* holder = new QWidget;
    holder->resize(820, int(H));
    auto* glass = new GlassBox(26, holder);
    glass->setGeometry(0, 0, 820, int(H));
    QWidget* content = glass->content();
    QPointer<TimeLapsePanel> self(this);

    titleLabel_ = label(content, localized("Time-lapse di ") + title_, 15, QFont::DemiBold, labelColor(),
                        Qt::AlignCenter);
    titleLabel_->setGeometry(upFrame(H, 60, H - 36, 700, 20));
    subLabel_ = label(content, speciesName(), 11, QFont::Normal, secondaryLabelColor(), Qt::AlignCenter);
    subLabel_->setGeometry(upFrame(H, 60, H - 54, 700, 16));
    QAbstractButton* closeButton = AppPanelWindow::closeButton(
        [self] {
            if (self) self->close();
        },
        content);
    closeButton->setGeometry(upFrame(H, 14, H - 36, 20, 20));

    auto* area = new QWidget(content);
    area->setGeometry(upFrame(H, 24, 76, 420, H - 150));
    area->setAttribute(Qt::WA_StyledBackground);
    area->setObjectName("previewArea");
    area->setStyleSheet("#previewArea { background: rgba(0, 0, 0, 41); border-radius: 16px; }");
    // The margin of 16 on each side leaves 388 by 628 for a solid plant and 388 by 538 for a flat
    // one; the latter is the size renderPreview() assumes when there is no view yet.
    const QRect inside = area->rect().adjusted(16, 16, -16, -16);
    previewImage_ = new PreviewView(area);
    previewImage_->setGeometry(inside);
    // Created after the picture view and given the same rectangle, this view lies on top of it and
    // receives the drags and gestures meant for the plant.
    placer_ = new PlacementView(area);
    placer_->setGeometry(inside);
    placer_->onMove = [self](Shift delta) {
        if (self) self->moveBy(delta);
    };
    // The gesture gives a factor while zoomTo() takes a whole zoom, so the two are multiplied
    // here: a factor of 1.1 at zoom 1.2 asks for 1.32.
    placer_->onZoom = [self](double factor) {
        if (self) self->zoomTo(factor * placement::zoomOf(self->choice_.place));
    };
    placer_->onRotate = [self](double rotation) {
        if (self) self->rotateBy(rotation);
    };
    const double areaH = H - 150;
    spinner_ = new Spinner(area);
    spinner_->setGeometry(upFrame(areaH, 194, isSolid() ? 340 : 295, 32, 32));
    previewNote_ = label(area, "", 11, QFont::Normal, secondaryLabelColor(), Qt::AlignCenter);
    previewNote_->setWordWrap(true);
    previewNote_->setGeometry(upFrame(areaH, 20, isSolid() ? 295 : 250, 380, 36));
    // The note lies above the placement view; letting the mouse through keeps the plant draggable
    // under the text.
    previewNote_->setAttribute(Qt::WA_TransparentForMouseEvents);

    QLabel* hint =
        label(content,
              localized("Anteprima: com'è oggi. Il video parte dal primo giorno. Trascina la pianta "
                        "per spostarla."),
              10, QFont::Normal, tertiaryLabelColor(), Qt::AlignCenter);
    // The width has to be set before the loop below measures the text against it. The loop goes
    // down in half points and stops at 7, even if the line is still too wide.
    hint->setGeometry(upFrame(H, 24, 56, 420, 14));
    // The system font here is wider than the one the line was written for: it shrinks until it fits.
    for (double size = 10; size > 7 && hint->fontMetrics().horizontalAdvance(hint->text()) > hint->width();
         size -= 0.5)
        hint->setFont(systemFont(size - 0.5));

    optionsView_ = new QWidget(content);
    optionsView_->setGeometry(upFrame(H, 470, 76, 326, H - 150));
    statusView_ = new QWidget(content);
    // Both panes fill the same rectangle, so one must be hidden whenever the other shows.
    statusView_->setGeometry(optionsView_->geometry());
    // FIXME: the status pane of the video job is built into statusView_.
    statusView_->hide();

    infoLabel_ =
        label(content, "", 11, QFont::Normal, secondaryLabelColor(), Qt::AlignLeft | Qt::AlignVCenter);
    infoLabel_->setWordWrap(true);
    infoLabel_->setGeometry(upFrame(H, 24, 16, 560, 32));

    createButton_ = pushButton(content, localized("Crea…"), 13);
    createButton_->setGeometry(upFrame(H, 686, 16, 110, 32));
    createButton_->setStyleSheet(
        "QPushButton { background: rgb(93, 128, 87); color: white; border-radius: 7px; }"
        "QPushButton:disabled { background: rgba(93, 128, 87, 90); color: rgba(255, 255, 255, 150); }");
    QObject::connect(createButton_, &QPushButton::clicked, this, [this] { createTapped(); });
    photoButton_ = pushButton(content, localized("Foto…"), 13);
    photoButton_->setGeometry(upFrame(H, 588, 16, 90, 32));
    photoButton_->setToolTip(QString::fromStdString(
        localized("Salva un'immagine della pianta com'è oggi, con le stesse scelte (PNG)")));
    QObject::connect(photoButton_, &QPushButton::clicked, this, [this] { photoTapped(); });
    exportButton_ = pushButton(content, localized("Esporta storia…"), 11);
    exportButton_->setGeometry(upFrame(H, 672, 52, 124, 22));
    exportButton_->setToolTip(QString::fromStdString(localized(
        "I dati della storia in un file JSON, con i tempi di questo video (durata e attrezzi scelti qui)")));
    QObject::connect(exportButton_, &QPushButton::clicked, this, [this] { exportTapped(); });
    // Both buttons wait for previewDone(), which enables them once a frame has been drawn and a
    // plan is there.
    createButton_->setEnabled(false);
    photoButton_->setEnabled(false);

    window_->setContentView(holder);
    column_ = std::make_unique<OptionsColumn>(*this, optionsView_);
}

void TimeLapsePanel::showOptions() {
    if (optionsView_) optionsView_->show();
    if (statusView_) statusView_->hide();
    if (createButton_) createButton_->show();
    if (photoButton_) photoButton_->show();
    if (infoLabel_) infoLabel_->show();
    refreshExport();
}

void TimeLapsePanel::close() {
    if (!shown()) return;
    stopMusic();
    // Only a history reading still under way is given up. With a plan present there is nothing
    // left to read, and a job keeps its preview because open() will return to the same panel.
    if (!job_ && !plan_ && preview_) preview_->cancel();
    window_->orderOut();
    // Hiding the window would leave the keyboard without a clear target, so the focus is handed
    // back to the garden.
    if (services_.gardenWindow) {
        if (QWidget* garden = services_.gardenWindow()) {
            garden->activateWindow();
            garden->setFocus(Qt::OtherFocusReason);
        }
    }
}

void TimeLapsePanel::stopMusic() {
    music_.stop();
    if (column_) column_->showMusicPlaying(false);
}

void TimeLapsePanel::startPlan(const std::shared_ptr<TimeLapsePreview>& preview) {
    const TimeLapsePlant& plant = preview->maker().plant();
    const std::vector<HistoryFile> files = HistoryFile::all(plant.folder);
    // Plant id and the number of the last history file together identify a plan: one read at 12 is
    // reused until the last file carries another number. -1 stands for a plant without files.
    const int64_t seq = files.empty() ? -1 : files.back().seq;
    if (planCache_ && planCache_->id == plant.id && planCache_->seq == seq) {
        // The preview takes the plan on the queue, where frames also use it, whereas plan_ is set
        // at once so that the refresh following in open() can already show the span.
        previewQueue_->async([preview, plan = planCache_->plan] { preview->adopt(plan); });
        plan_ = planCache_->plan;
        return;
    }
    if (column_) column_->setDurationHint(localized("Lettura della storia…"));
    const Clock::time_point start = Clock::now();
    QPointer<TimeLapsePanel> self(this);
    SerialQueue* queue = previewQueue_.get();
    QThreadPool::globalInstance()->start([self, preview, seq, start, queue] {
        PlanPercent percent;
        PlanResult result;
        try {
            result.plan = preview->makePlan([&](int64_t done, int64_t total) {
                // Progress steps for which percent gives no number stay on the worker, sparing the
                // main thread a call for each state read.
                if (std::optional<int64_t> sent = percent.next(done, total)) {
                    onMainThread([self, preview, p = *sent] {
                        if (self) self->planProgress(p, preview.get());
                    });
                }
            });
        } catch (const TimeLapseError& error) {
            // Cancellation is kept apart from other failures because planDone() passes over it
            // without a message.
            result.cancelled = error.kind() == TimeLapseError::Kind::cancelled;
            result.shown = shownError(error);
            result.description = error.description();
        } catch (const std::exception& error) {
            result.shown = shownError(error);
            result.description = error.what();
        }
        const double seconds = secondsSince(start);
        // The queue outlives every job it was handed; a panel gone meanwhile took its queue along only
        // after the jobs before, so the hand-over goes through the main thread, where the panel is known.
        onMainThread([self, preview, seq, seconds, queue, result = std::move(result)]() mutable {
            if (!self) return;
            if (result.plan) {
                // Adopting on the serial queue means that no frame is being drawn while the plan
                // goes in. planDone() follows on the main thread, so the frame it asks for finds
                // the plan; a failed reading has nothing to adopt and goes there directly.
                queue->async([self, preview, seq, seconds, result = std::move(result)]() mutable {
                    preview->adopt(*result.plan);
                    onMainThread([self, preview, seq, seconds, result = std::move(result)]() mutable {
                        if (self) self->planDone(std::move(result), preview, seq, seconds);
                    });
                });
            } else {
                self->planDone(std::move(result), preview, seq, seconds);
            }
        });
    });
}

void TimeLapsePanel::planProgress(int64_t percent, const TimeLapsePreview* preview) {
    // A drawn frame can deliver the plan before the last percentage arrives; by then the hint
    // shows the film's length and must not go back to a progress text.
    if (preview != preview_.get() || plan_) return;
    if (column_)
        column_->setDurationHint(localized("Lettura della storia… ") + std::to_string(percent) + " %");
}

void TimeLapsePanel::planDone(PlanResult result, const std::shared_ptr<TimeLapsePreview>& preview,
                              int64_t seq, double seconds) {
    if (preview != preview_) return;
    if (!result.plan) {
        // open(), close() and the destructor cancel a reading deliberately, so the user is told
        // nothing.
        if (result.cancelled) return;
        if (column_) column_->setDurationHint("");
        if (previewNote_) previewNote_->setText(QString::fromStdString(result.shown));
        log("time-lapse: storia non letta (" + result.description + ")");
        return;
    }
    log(cFormat("time-lapse: storia letta, %lld stati in %.1f s", static_cast<long long>(result.plan->cycles),
                seconds));
    // The plan moves into the cache, and plan_ is not set here: it arrives with the frame
    // requested next, since each frame brings back the plan its preview holds. The log line above
    // must therefore come before the move.
    planCache_ = PlanCache{preview->maker().plant().id, seq, std::move(*result.plan)};
    refresh(true);
}

void TimeLapsePanel::renderPreview() {
    if (!preview_) return;
    // Taking a new token outdates the frames requested earlier. The options are then gathered here
    // on the main thread, so the job works on a copy that later changes cannot touch.
    const int64_t token = latest_->next();
    const TimeLapseOptions o = options();
    const double backing = window_ ? window_->devicePixelRatioF() : 2.0;
    const Size bounds = previewImage_ ? Size{double(previewImage_->width()), double(previewImage_->height())}
                                      : Size{388, 538};
    const double scale = previewScale(backing, bounds, o.format);
    if (!plan_) {
        if (spinner_) spinner_->startAnimation();
        if (previewNote_) previewNote_->clear();
    }
    QPointer<TimeLapsePanel> self(this);
    previewQueue_->async([self, token, preview = preview_, o, scale, latest = latest_, counts = counts_] {
        // If five zoom steps arrive while one frame is being drawn, the first four waiting jobs
        // return here and just the fifth is drawn, which keeps the preview from lagging behind the
        // gesture.
        if (latest->value() != token) {
            ++counts->skipped;
            return;
        }
        FrameResult result;
        try {
            result.image = preview->image(o, scale);
        } catch (const std::exception& error) {
            result.shown = shownError(error);
            const auto* film = dynamic_cast<const TimeLapseError*>(&error);
            result.description = film ? film->description() : error.what();
        }
        ++counts->drawn;
        // The plan is read on the queue, in the same job as the frame, so adoption cannot slip in
        // between the two.
        std::optional<TimeLapsePlan> plan = preview->plan();
        onMainThread([self, token, preview, result = std::move(result), plan = std::move(plan)]() mutable {
            if (self) self->previewDone(std::move(result), std::move(plan), token, preview);
        });
    });
}

void TimeLapsePanel::previewDone(FrameResult result, std::optional<TimeLapsePlan> plan, int64_t token,
                                 const std::shared_ptr<TimeLapsePreview>& preview) {
    if (preview != preview_) return;
    answeredToken_ = std::max(answeredToken_, token);
    if (spinner_) spinner_->stopAnimation();
    // True when this frame brings the first plan. It has to be worked out before plan_ is
    // overwritten in the next step, which also clears plan_ if the preview holds none.
    const bool arrived = !plan_ && plan;
    plan_ = std::move(plan);
    // A preview that draws nothing is a renderer that could not draw, never a blank frame.
    if (result.image && result.image->isNull()) {
        const TimeLapseError none = TimeLapseError::noRenderer();
        result = {std::nullopt, shownError(none), none.description()};
    }
    if (!result.image) {
        if (previewImage_) previewImage_->clear();
        if (previewNote_) previewNote_->setText(QString::fromStdString(result.shown));
        if (createButton_) createButton_->setEnabled(false);
        if (photoButton_) photoButton_->setEnabled(false);
        log("time-lapse: anteprima non riuscita (" + result.description + ")");
    } else {
        // A frame that was already being drawn when a newer one was requested is not shown, yet it
        // still updates the plan and the buttons.
        if (latest_->value() == token && previewImage_) {
            const bool transparent = choice_.backdrop == TimeLapseChoice::Backdrop::none;
            previewImage_->setPicture(previewPicture(*result.image, transparent),
                                      placement::framePoints(choice_.format));
            shownToken_ = token;
        }
        if (previewNote_) previewNote_->clear();
        // A picture alone is not enough: without a plan the length and span of the film are
        // unknown, so the buttons stay disabled.
        if (createButton_) createButton_->setEnabled(plan_.has_value());
        if (photoButton_) photoButton_->setEnabled(plan_.has_value());
        refreshExport();
    }
    // The new plan changes the hints but not the picture just shown, so no further frame is
    // requested.
    if (arrived) refresh(false);
}

void TimeLapsePanel::moveBy(Shift delta) {
    if (!previewImage_ || !previewImage_->hasPicture()) return;
    const Size picture = previewImage_->pictureSize();
    // Written as a negation so that a width that is not a number is refused along with zero,
    // before the scale is computed from it.
    if (!(picture.width > 0)) return;
    // The drag happens on the picture as scaled to fit the view, so moved() needs that scale to
    // relate the movement to the picture's own size.
    const double scale =
        placement::shownScale({double(previewImage_->width()), double(previewImage_->height())}, picture);
    choice_.place = placement::moved(choice_.place, delta, picture, scale);
    refresh(true);
}

void TimeLapsePanel::zoomTo(double zoom) {
    choice_.place = placement::zoomed(choice_.place, zoom);
    refresh(true);
}

bool TimeLapsePanel::turnSide(double degrees) {
    if (!isSolid() || choice_.side != TimeLapseChoice::Side::fixed) return false;
    // Without an angle of its own the turn starts from today's: at 30 degrees today, the right
    // arrow passes 30 and 15 to turned(). From then on the choice holds an explicit angle.
    choice_.sideDegrees = placement::turned(choice_.sideDegrees.value_or(todayDegrees_), degrees);
    refresh(true);
    return true;
}

void TimeLapsePanel::rotateBy(double rotation) {
    if (!isSolid() || choice_.side != TimeLapseChoice::Side::fixed) return;
    // The gesture's sign is reversed and its size enlarged by half: a rotation of 10 turns the
    // plant by -15, as much as one press of the left arrow.
    choice_.sideDegrees = placement::turned(choice_.sideDegrees.value_or(todayDegrees_), -rotation * 1.5);
    refresh(true);
}

bool TimeLapsePanel::handleKey(const QKeyEvent& event) {
    // Shift and the keypad flag are disregarded, so the keypad's Enter and arrows work too.
    // Combinations with other modifiers are left to whoever else handles them.
    const Qt::KeyboardModifiers held = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (held != Qt::NoModifier) return false;
    QWidget* focus = window_ ? window_->focusWidget() : nullptr;
    // In a text field Return and the arrows belong to the editing, so they are reported as not
    // handled.
    const bool typing = qobject_cast<QLineEdit*>(focus) != nullptr;
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && !typing) {
        // Reporting the key as not handled lets it travel on when the button could not be pressed
        // with the mouse either.
        if (!returnCreates_ || !createButton_ || !createButton_->isVisible() || !createButton_->isEnabled())
            return false;
        createButton_->click();
        return true;
    }
    if (typing) return false;
    if (event.key() == Qt::Key_Left) return turnSide(-15);
    if (event.key() == Qt::Key_Right) return turnSide(15);
    return false;
}

void TimeLapsePanel::refresh(bool previewToo) {
    // Saving comes first and happens at each refresh, including those caused by a plan or an angle
    // arriving, so saveChoice may receive an unchanged choice.
    if (services_.saveChoice) services_.saveChoice(choice_);
    if (column_) column_->refreshControls();
    refreshHints();
    if (previewToo) renderPreview();
}

void TimeLapsePanel::refreshHints() {
    // Until there is a plan, the duration hint is left alone because it carries the progress of
    // the reading.
    if (plan_) {
        const panel_texts::PlanSpan span{plan_->firstCycle, plan_->lastCycle, plan_->cuts};
        if (column_) column_->setDurationHint(panel_texts::durationHint(span, choice_.seconds, QLocale()));
        if (subLabel_) subLabel_->setText(QString::fromStdString(panel_texts::spanLine(speciesName(), span)));
    }
    if (infoLabel_) {
        const QString text =
            QString::fromStdString(panel_texts::infoLine(options(), choice_.seconds, QLocale()));
        if (infoLabel_->text() != text) infoLabel_->setText(text);
    }
}

TimeLapseOptions TimeLapsePanel::options() const {
    // A missing service and a missing screen look the same to the mapping, which then gets no size
    // for the desktop picture.
    const std::optional<Size> screen = services_.screenSize ? services_.screenSize() : std::nullopt;
    TimeLapseOptions o = time_lapse_mapping::options(choice_, pictures_.pictures(screen),
                                                     {.solid = isSolid(), .todayDegrees = todayDegrees_});
    if (choice_.icons == TimeLapseChoice::Icons::fake) o.icons = fakeIcons(services_.iconPicture);
    // Three levels become two switches: none turns both off, all turns both on, and a value in
    // between shows the tools without the care tools.
    o.tools = tools_ != Tools::none;
    o.careTools = tools_ == Tools::all;
    o.clock = choice_.clock;
    o.dayUnit = localized("giorni");
    o.dayWord = localized("Giorno");
    o.signatureSize = 0.17;
    return o;
}

void TimeLapsePanel::musicPlayTapped() {
    // The same button starts and stops. stopMusic() also runs through the callback below, so the
    // control returns to its idle look by either way.
    if (music_.playing()) {
        stopMusic();
        return;
    }
    if (!choice_.music) return;
    QPointer<TimeLapsePanel> self(this);
    if (!music_.play(musicShelf_->folder() / *choice_.music, [self] {
            if (self) self->stopMusic();
        }))
        return;
    // Reached only when playback really started, so a track that cannot be played leaves the
    // button as it was.
    if (column_) column_->showMusicPlaying(true);
}

void TimeLapsePanel::choosePicture() {
    if (!window_) return;
    auto* dialog = new QFileDialog(
        window_.get(), QString::fromStdString(localized("Scegli l'immagine di sfondo del time-lapse")));
    // The dialog is opened without waiting for an answer and deletes itself when closed, so the
    // callbacks below run later and must check that the panel still exists.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    QStringList types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes()) types << QString::fromLatin1(type);
    dialog->setMimeTypeFilters(types);
    // The filters cover the types the image reader supports; this just picks the one selected at
    // first.
    dialog->selectMimeTypeFilter("image/jpeg");
    QPointer<TimeLapsePanel> self(this);
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& chosen) {
        if (!self || chosen.isEmpty()) return;
        const std::filesystem::path path = chosen.toStdString();
        // The choice changes only after the picture has loaded. A file that cannot be opened
        // leaves the previous backdrop in place and raises the alert.
        self->pictures_.loadFilePicture(path, [self, path](bool loaded) {
            if (!self) return;
            if (loaded) {
                self->choice_.picturePath = path.string();
                // The mapping looks at the scene first, then at the desktop picture and last at
                // the file, so the first two must be cleared or they would win over the file just
                // chosen.
                self->choice_.scene.reset();
                self->choice_.desktopPicture = false;
                self->choice_.backdrop = TimeLapseChoice::Backdrop::picture;
                self->refresh(true);
                return;
            }
            if (!self->window_) return;
            auto* alert =
                new QMessageBox(QMessageBox::Warning, QString(),
                                QString::fromStdString(localized("Non riesco ad aprire questa immagine")),
                                QMessageBox::Ok, self->window_.get());
            alert->setInformativeText(QString::fromStdString(path.filename().string()));
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->setWindowModality(Qt::WindowModal);
            alert->open();
        });
    });
    dialog->open();
}

void TimeLapsePanel::refreshExport() {
    if (!exportButton_) return;
    // Without the service the debug panel counts as hidden, and the export button with it.
    const bool debug = services_.debugPanelShown && services_.debugPanelShown();
    // FIXME: the status pane's state hides the button too while a film is made or its result shows.
    exportButton_->setVisible(debug && !job_);
    // Visible but disabled until the history has been read; previewDone() calls this again after a
    // drawn frame, when the plan may have arrived.
    exportButton_->setEnabled(plan_.has_value());
}

// FIXME: ask where to save the film and make it on a worker thread, with the status pane.
void TimeLapsePanel::createTapped() {
    if (!window_ || !plant_) return;
    log("time-lapse: il video non c'è ancora");
}

// FIXME: save a picture of the plant as it is today with the same choices.
void TimeLapsePanel::photoTapped() {
    log("time-lapse: la foto non c'è ancora");
}

// FIXME: write the plant's whole history with this film's timing as a data document.
void TimeLapsePanel::exportTapped() {
    log("time-lapse: l'esportazione della storia non c'è ancora");
}

}  // namespace verdany

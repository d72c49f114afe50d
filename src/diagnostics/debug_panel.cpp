/*
 * Builds the debug panel's window and keeps its controls in step with the desk, the time and the
 * drawing options. Input travels from a control's signal through a `Handler` kept in `handlers_`
 * to the action given when the control was set up. State comes back through `refreshValues`, which
 * rewrites the controls and texts, and through `refreshLive`, which a timer runs each second for
 * one line only. Showing the panel starts that timer, and closing it stops it.
 */
#include "diagnostics/debug_panel.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "base/c_format.h"
#include "desktop/desk.h"
#include "desktop/desktop_light.h"
#include "desktop/lati.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "desktop/prefs.h"
#include "desktop/speed.h"
#include "diagnostics/debug_panel_values.h"
#include "diagnostics/handler.h"
#include "diagnostics/value_slider.h"

namespace verdany {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// The level bars show a fraction in a thousand steps.
constexpr int barSteps = 1000;

// A wrapping text takes the height of all its lines at the column's width.
void fitText(QLabel* label, const std::string& value) {
    label->setText(text(value));
    // Measured after the text is set, because the label answers for the text it holds at that
    // moment.
    label->setFixedHeight(label->heightForWidth(DebugPanel::columnWidth));
}

void setLevel(QProgressBar* bar, double level) {
    // Rounds to the nearest step: 0.4256 out of `sliderValue` becomes 426, where a plain cast
    // would cut it to 425.
    bar->setValue(static_cast<int>(std::lround(sliderValue(level, 0, 1) * barSteps)));
}

}  // namespace

DebugPanel::DebugPanel(Services services)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      plantText_(new QLabel),
      allText_(new QLabel),
      iconStatus_(new QLabel),
      passage_(new QLabel),
      playButton_(new QPushButton),
      plantPopup_(new QComboBox),
      speedPopup_(new QComboBox),
      sizePopup_(new QComboBox),
      sunPopup_(new QComboBox),
      fpsPopup_(new QComboBox),
      slowPopup_(new QComboBox),
      quotaPopup_(new QComboBox),
      waterBar_(new QProgressBar),
      nutrientBar_(new QProgressBar) {
    setWindowTitle(text("Verdany – Debug (più piante)"));
    setObjectName("debugPanel");
    // Wrapping is what makes the height asked for in `fitText` depend on the column's width.
    for (QLabel* wrapping : {plantText_, allText_, iconStatus_}) wrapping->setWordWrap(true);

    // `refreshValues` writes to sliders and check boxes that the initializer list does not make,
    // so the column has to be built ahead of it.
    column_ = build();
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The keyboard moves between the controls, never onto the scroll area itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the column but is not told to resize it, so the column's
    // size is left to `adjustSize` in `refreshValues`.
    scroll->setWidget(column_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Forced because the window is not visible yet and an ordinary refresh would return at once.
    // It has to come before the size hint is read, since the texts decide the column's height.
    refreshValues(true);

    // The column's fitting size, no taller than the screen leaves room for.
    const QScreen* screen = this->screen();
    // With 900 points available the limit is 840: a column of 1200 is cut to that and scrolls, one
    // of 600 keeps its height.
    const int most = screen ? screen->availableGeometry().height() - 60 : 840;
    const QSize fitting = column_->sizeHint();
    setFixedSize(fitting.width() + 16, std::min(fitting.height(), most));
}

DebugPanel::~DebugPanel() {
    stopLiveTimer();
}

QWidget* DebugPanel::row(const std::string& title, std::vector<QWidget*> views) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new QLabel(text(title));
    // One width for every title lines up the controls of rows stacked above each other.
    label->setFixedWidth(76);
    layout->addWidget(label);
    // The layout makes each view a child of the row, so the row owns them from here on.
    for (QWidget* view : views) layout->addWidget(view);
    // Takes up the spare width, keeping the controls together at the left.
    layout->addStretch(1);
    return line;
}

QCheckBox* DebugPanel::checkbox(const std::string& title, bool on, std::function<void(bool)> action) {
    auto* box = new QCheckBox(text(title));
    box->setChecked(on);
    handlers_.push_back(std::make_unique<Handler>([action = std::move(action)](QObject* sender) {
        action(static_cast<QCheckBox*>(sender)->isChecked());
    }));
    // Points at the heap object rather than the vector's slot, so it stays valid when `handlers_`
    // grows and moves its elements.
    const Handler* handler = handlers_.back().get();
    // `clicked` comes from the user only; the `setChecked` calls in `refreshValues` do not emit it
    // and so do not run the action.
    connect(box, &QCheckBox::clicked, this, [handler, box] { handler->fire(box); });
    return box;
}

ValueSlider* DebugPanel::slider(double least, double most, double initial,
                                std::function<void(double)> action) {
    auto* control = new ValueSlider(least, most, initial);
    control->setFixedWidth(160);
    handlers_.push_back(std::make_unique<Handler>([this, action = std::move(action)](QObject* sender) {
        auto* moved = static_cast<ValueSlider*>(sender);
        action(moved->value());
        // Runs after the action, so the label shows the value the slider holds once the action is
        // done.
        showValue(moved);
    }));
    const Handler* handler = handlers_.back().get();
    // The integer the signal carries is dropped; the handler asks the control for its value as a
    // double.
    connect(control, &QSlider::valueChanged, this, [handler, control] { handler->fire(control); });
    return control;
}

// The action receives the position in `titles`, so the caller must map it back if the titles are
// in another order than its data. Call this once for each button: a second call would add a
// handler beside the first, and one choice would then run both actions.
void DebugPanel::popup(QComboBox* button, const std::vector<std::string>& titles, int64_t selected,
                       std::function<void(int64_t)> action) {
    button->clear();
    for (const std::string& title : titles) button->addItem(text(title));
    button->setCurrentIndex(static_cast<int>(selected));
    handlers_.push_back(std::make_unique<Handler>([action = std::move(action)](QObject* sender) {
        action(static_cast<QComboBox*>(sender)->currentIndex());
    }));
    const Handler* handler = handlers_.back().get();
    // Only a choice of the user's acts; the refresh's selections stay quiet.
    connect(button, &QComboBox::activated, this, [handler, button] { handler->fire(button); });
}

QWidget* DebugPanel::valued(ValueSlider* slider) {
    auto* label = new QLabel;
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSize(11);
    label->setFont(digits);
    label->setForegroundRole(QPalette::PlaceholderText);
    // 34 points, or what the widest value takes in this platform's fixed-pitch font, which can be wider.
    label->setFixedWidth(std::max(34, label->fontMetrics().horizontalAdvance("000.00")));
    // Entered before `showValue` runs, which finds the label through this map and would otherwise
    // leave it blank.
    valueLabels_[slider] = label;
    showValue(slider);
    auto* stack = new QWidget;
    auto* layout = new QHBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(slider);
    layout->addWidget(label);
    return stack;
}

void DebugPanel::showValue(ValueSlider* slider) {
    const auto found = valueLabels_.find(slider);
    // A slider that did not pass through `valued` has no number beside it, which is no error.
    if (found == valueLabels_.end()) return;
    found->second->setText(text(cFormat("%.2f", slider->value())));
}

QLabel* DebugPanel::valueLabel(const ValueSlider* slider) const {
    const auto found = valueLabels_.find(slider);
    return found == valueLabels_.end() ? nullptr : found->second;
}

std::shared_ptr<Plant> DebugPanel::selected() const {
    return services_.desk.selected();
}

// The menu runs by duration while the settings hold table indices: index 7, one cycle a second,
// stands at position 1. An index missing from the order falls back to position 0, the stopped
// speed.
int64_t DebugPanel::speedPosition() const {
    const auto& order = Speed::menuOrder();
    const auto found = std::find(order.begin(), order.end(), services_.time.speedIndex());
    return found == order.end() ? 0 : found - order.begin();
}

void DebugPanel::refreshValues(bool force) {
    // A panel out of sight skips the work; `makeKeyAndOrderFront` catches up when it opens.
    if (!force && !isVisible()) return;
    const Desk& desk = services_.desk;
    const std::shared_ptr<Plant> chosen = selected();

    // Rebuilt from nothing on each refresh, as plants may have come or gone and the titles carry
    // their changing counts.
    plantPopup_->clear();
    for (const auto& plant : desk.plants()) {
        plantPopup_->addItem(text(cFormat("%s (passo %lld, %lld nodi)", plant->shownName().c_str(),
                                          static_cast<long long>(plant->info().cycle),
                                          static_cast<long long>(plant->info().alive))));
        // The item just added is the last one, so its index is the count less one.
        if (chosen && plant->id == chosen->id) plantPopup_->setCurrentIndex(plantPopup_->count() - 1);
    }

    // The button names what a press would do, so a running clock offers the pause and a speed of 0
    // seconds offers the start.
    playButton_->setText(text(services_.time.speed().seconds > 0 ? "⏸ Pausa" : "▶︎ Avvia"));
    speedPopup_->setCurrentIndex(static_cast<int>(speedPosition()));
    const DrawingOptions& drawing = services_.windows.options();
    fpsPopup_->setCurrentIndex(static_cast<int>(offeredIndex(Prefs::fpsOptions, drawing.maxFps, 3)));
    retinaBox_->setChecked(drawing.sharp);

    // With no plant selected, these controls keep what they last showed.
    if (chosen) {
        const PlantInfo& info = chosen->info();
        setLevel(waterBar_, info.water);
        setLevel(nutrientBar_, info.nutrients);
        thirstSlider_->setValue(info.thirst);
        showValue(thirstSlider_);
        severitySlider_->setValue(info.severity);
        showValue(severitySlider_);
        sideSlider_->setValue(sideDegrees(services_.turning.angle(*chosen)));
        showValue(sideSlider_);
        autoCareBox_->setChecked(info.automatic);
        fitText(plantText_, info.text);
    }

    std::string lines;
    for (const auto& plant : desk.plants()) {
        const PlantInfo& info = plant->info();
        if (!lines.empty()) lines += "\n";
        // Fractions are printed as percentages, a coverage of 0.35 as 35 %, and a crowding that is
        // not finite is printed as 0.00.
        lines +=
            cFormat("%s: %lld nodi, copre %.0f %%, libertà %.2f, acqua %.0f %%", plant->shownName().c_str(),
                    static_cast<long long>(info.alive), sliderValue(info.coverage, 0, 1) * 100,
                    std::isfinite(info.crowding) ? info.crowding : 0.0, sliderValue(info.water, 0, 1) * 100);
    }
    fitText(allText_, lines);
    fitText(iconStatus_, services_.light.iconStatus());
    // The wrapping texts may have grown by lines: the column takes its new height in the scroll area.
    column_->adjustSize();
    refreshLive();
}

// Touches a single label, which keeps the tick of each second cheap; the lists, sliders and long
// texts wait for `refreshValues`.
void DebugPanel::refreshLive() {
    const std::shared_ptr<Plant> chosen = selected();
    if (!chosen) return;
    passage_->setText(text(liveLine(chosen->shown.clock, services_.clock(), services_.jobs.count())));
}

void DebugPanel::makeKeyAndOrderFront() {
    show();
    raise();
    activateWindow();
    // A running timer means the panel is already open, perhaps minimized. Bringing it forward is
    // then enough, and the listener is not told a second time.
    if (liveTimer_) return;
    // Needs no force, because `show()` above has already made the panel visible.
    refreshValues(false);
    liveTimer_ = new QTimer(this);
    liveTimer_->setInterval(1000);
    // A coarse timer may fire up to a twentieth late, well within the 0.2 s the live line allows.
    liveTimer_->setTimerType(Qt::CoarseTimer);
    connect(liveTimer_, &QTimer::timeout, this, [this] { refreshLive(); });
    liveTimer_->start();
    refreshLive();
    if (onShownChanged) onShownChanged();
}

void DebugPanel::stopLiveTimer() {
    if (!liveTimer_) return;
    delete liveTimer_;
    // The null pointer is what lets the next `makeKeyAndOrderFront` start a new timer, and it
    // makes a second stop harmless.
    liveTimer_ = nullptr;
}

void DebugPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimized window keeps its timer; a closed one stops it and lets the time-lapse panel know.
    if (event->spontaneous()) return;
    stopLiveTimer();
    // The callback carries no argument and runs on opening as well as on closing, so its receiver
    // has to find out which of the two happened.
    if (onShownChanged) onShownChanged();
}

// Lends out the panel's own widgets as plain pointers, to be neither deleted nor kept beyond the
// panel's life.
DebugPanel::Controls DebugPanel::controls() const {
    return {.passage = passage_,
            .playButton = playButton_,
            .plantPopup = plantPopup_,
            .speedPopup = speedPopup_,
            .sizePopup = sizePopup_,
            .sunPopup = sunPopup_,
            .fpsPopup = fpsPopup_,
            .slowPopup = slowPopup_,
            .quotaPopup = quotaPopup_,
            .waterBar = waterBar_,
            .nutrientBar = nutrientBar_,
            .thirstSlider = thirstSlider_,
            .severitySlider = severitySlider_,
            .sideSlider = sideSlider_,
            .autoCareBox = autoCareBox_,
            .retinaBox = retinaBox_,
            .plantText = plantText_,
            .allText = allText_,
            .iconStatus = iconStatus_};
}

}  // namespace verdany

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace verdany {

class Desk;
class DesktopLight;
class FlowerGround;
class GardenSlot;
class Handler;
class Lati;
class LeafFall;
class PendingJobs;
class Plant;
class PlantCare;
class PlantTime;
class PlantWindows;
class SceneUpdater;
class Settings;
class ValueSlider;

// The developer's debug panel: a titled window that shows the live state of the desktop plants and
// offers test steps of plant time, the selected plant's care, 3D drawing, shades, light sharing, icon
// light and drawing quality. The panel keeps no copy of any value: each control reads its owner when
// the panel is built or refreshed and acts through that owner, which stores, logs and announces the
// change. Closing the window keeps the panel, which shows fresh values when it is shown again. Main
// thread.
class DebugPanel : public QWidget {
public:
    struct Services {
        Desk& desk;
        PlantTime& time;
        PlantWindows& windows;
        SceneUpdater& scenes;
        DesktopLight& light;
        PlantCare& care;
        FlowerGround& flowers;
        LeafFall& leaves;
        Lati& turning;
        GardenSlot& garden;
        const PendingJobs& jobs;
        Settings& settings;
        // Seconds since the reference date.
        std::function<double()> clock;
        // Whether the first-run guide runs, and starting one; none leaves "Rivedi la guida" idle.
        std::function<bool()> guideRunning;
        std::function<void()> startGuide;
        // Replaces this panel with a new one at `frame` (screen pixels, Qt's), on a later turn of the main
        // loop: the reset's reopening, which shows every restored value.
        std::function<void(QRect frame)> reopen;
    };

    explicit DebugPanel(Services services);
    ~DebugPanel() override;
    DebugPanel(const DebugPanel&) = delete;
    DebugPanel& operator=(const DebugPanel&) = delete;

    // The window's size in points before the column is measured.
    static constexpr int width = 380;
    static constexpr int height = 700;
    static constexpr int columnWidth = 356;

    // Shows the window and, unless it already shows, refreshes it and starts the live line's timer.
    void makeKeyAndOrderFront();
    // Shows the values of the owners now. Nothing while the window is hidden, unless forced; reads only
    // what the main thread holds (the plants' cards, clocks and shown state), never a growing model.
    void refreshValues(bool force);
    // Sets the live line of the selected plant's passage.
    void refreshLive();
    bool liveTimerRuns() const { return liveTimer_ != nullptr; }

    // The window was shown or closed; the time-lapse panel's data-history export follows it.
    std::function<void()> onShownChanged;

    // What tests read and press.
    struct Controls {
        QLabel* passage;
        QPushButton* playButton;
        QComboBox* plantPopup;
        QComboBox* speedPopup;
        QComboBox* sizePopup;
        QComboBox* sunPopup;
        QComboBox* fpsPopup;
        QComboBox* slowPopup;
        QComboBox* quotaPopup;
        QProgressBar* waterBar;
        QProgressBar* nutrientBar;
        ValueSlider* thirstSlider;
        ValueSlider* severitySlider;
        ValueSlider* sideSlider;
        QCheckBox* autoCareBox;
        QCheckBox* retinaBox;
        QLabel* plantText;
        QLabel* allText;
        QLabel* iconStatus;
    };
    Controls controls() const;
    // The column's rows from the top: each a heading, a separator, a text or a row of controls.
    QWidget* column() const { return column_; }
    // The label beside a slider made with `valued`.
    QLabel* valueLabel(const ValueSlider* slider) const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // The column of sections and rows.
    QWidget* build();
    // The rows of each section, in order.
    void buildTime(QWidget* column);
    void buildPlant(QWidget* column);
    void buildCare(QWidget* column);
    void build3D(QWidget* column);
    void buildTogether(QWidget* column);
    void buildLight(QWidget* column);
    void buildDrawing(QWidget* column);
    void buildState(QWidget* column);

    // A row: a title label 76 points wide (empty for no title), then the views.
    QWidget* row(const std::string& title, std::vector<QWidget*> views);
    QCheckBox* checkbox(const std::string& title, bool on, std::function<void(bool)> action);
    ValueSlider* slider(double least, double most, double initial, std::function<void(double)> action);
    void popup(QComboBox* button, const std::vector<std::string>& titles, int64_t selected,
               std::function<void(int64_t)> action);
    // The slider with its value label beside it.
    QWidget* valued(ValueSlider* slider);
    void showValue(ValueSlider* slider);

    // The actions of the controls.
    void playPressed();
    void choosePlant(int64_t index);
    void setThirst(double thirst);
    void rootTest(double fill);
    void set3D(bool on);
    void setDepthShade(double shade);
    void resetDefaults();
    void startGuide();
    // The scene update of every desktop plant with the passage `reset`.
    void resetScenes();
    // Solid plants drawn flat get their scene again, with its mesh, once 3D drawing is on.
    void meshSolidPlants();

    std::shared_ptr<Plant> selected() const;
    int64_t speedPosition() const;
    void stopLiveTimer();

    Services services_;
    std::vector<std::unique_ptr<Handler>> handlers_;
    std::map<const ValueSlider*, QLabel*> valueLabels_;
    QWidget* column_ = nullptr;
    QLabel* plantText_;
    QLabel* allText_;
    QLabel* iconStatus_;
    QLabel* passage_;
    QPushButton* playButton_;
    QComboBox* plantPopup_;
    QComboBox* speedPopup_;
    QComboBox* sizePopup_;
    QComboBox* sunPopup_;
    QComboBox* fpsPopup_;
    QComboBox* slowPopup_;
    QComboBox* quotaPopup_;
    QProgressBar* waterBar_;
    QProgressBar* nutrientBar_;
    ValueSlider* thirstSlider_ = nullptr;
    ValueSlider* severitySlider_ = nullptr;
    ValueSlider* sideSlider_ = nullptr;
    QCheckBox* autoCareBox_ = nullptr;
    QCheckBox* retinaBox_ = nullptr;
    // Drives the live line while the window shows; a child of the panel.
    QTimer* liveTimer_ = nullptr;
};

}  // namespace verdany

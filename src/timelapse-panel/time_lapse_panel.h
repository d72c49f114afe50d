#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "platform/desktop_picture.h"
#include "platform/serial_queue.h"
#include "timelapse-panel/backdrop_pictures.h"
#include "timelapse-panel/fake_icons.h"
#include "timelapse-panel/music_preview.h"
#include "timelapse-panel/music_shelf.h"
#include "timelapse-panel/placement_view.h"
#include "timelapse-panel/preview_view.h"
#include "timelapse-panel/spinner.h"
#include "timelapse-panel/time_lapse_choice.h"
#include "timelapse/shift.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"
#include "timelapse/time_lapse_plant.h"

class QAbstractButton;
class QKeyEvent;

namespace verdany {

class AppPanelWindow;
class OptionsColumn;
class PanelStage;
class TimeLapsePreview;

// The one floating panel in which the user prepares a time-lapse of one plant: a live preview of the
// film's frame on the left, on which the plant is placed by dragging and scrolling, the options column
// on the right and a row of buttons below; a status pane takes the options' place while a film is made.
// The application makes it once; its window is made on the first opening and then only hidden and
// shown. Frames are drawn one at a time on the panel's own preview queue, the plant's history is read
// into a full plan on a worker, and only results for the current preview (by identity) and, for frames,
// the newest request are taken. Main thread.
class TimeLapsePanel : public QObject {
public:
    // Which tool pauses the film keeps; not part of the stored choice.
    enum class Tools { none = 0, cuts = 1, all = 2 };

    struct Services {
        // Where the panel stands among the floating windows; none leaves it standing by itself.
        PanelStage* stage = nullptr;
        // The stored choice and its saving; the panel clamps what it reads to the ranges it offers.
        std::function<TimeLapseChoice()> loadChoice;
        std::function<void(const TimeLapseChoice&)> saveChoice;
        // Closes whichever utility panel is open, as each opening does.
        std::function<void()> closeUtilityPanels;
        // The garden's window while gardening mode is on, which takes the keyboard back when the panel
        // closes; none otherwise.
        std::function<QWidget*()> gardenWindow;
        // The size in points of the screen the plants live on; none while none is known.
        std::function<std::optional<Size>()> screenSize;
        // Whether the developer panel shows, which shows the data-history export button.
        std::function<bool()> debugPanelShown;
        // The pictures of the invented desktop icons; none leaves the icons out.
        FakeIconPicture iconPicture;
        // Finds the desktop picture, on a worker thread; none reads the running session's.
        std::function<DesktopPicture()> desktopPicture;
        // The texture folder with the scenes ("sfondi") and the music ("musica").
        std::function<std::filesystem::path()> textureDir;
    };

    // One video job and its cancel request; results of any other job than the current one are dropped.
    class Job {
    public:
        void cancel() {
            std::lock_guard guard(lock_);
            flag_ = true;
        }
        bool cancelled() const {
            std::lock_guard guard(lock_);
            return flag_;
        }

    private:
        mutable std::mutex lock_;
        bool flag_ = false;
    };

    // The generation number of preview requests: it only grows, so a frame whose request is no longer
    // the newest is neither drawn nor shown.
    class Latest {
    public:
        int64_t next() {
            std::lock_guard guard(lock_);
            return ++value_;
        }
        int64_t value() const {
            std::lock_guard guard(lock_);
            return value_;
        }

    private:
        mutable std::mutex lock_;
        int64_t value_ = 0;
    };

    // The last full plan read, for the plant id and the last history sequence number it was read at.
    struct PlanCache {
        std::string id;
        int64_t seq = -1;
        TimeLapsePlan plan;
    };

    explicit TimeLapsePanel(Services services);
    ~TimeLapsePanel() override;
    TimeLapsePanel(const TimeLapsePanel&) = delete;
    TimeLapsePanel& operator=(const TimeLapsePanel&) = delete;

    // Opens the panel for `plant`, shown as `name`. While a film is being made it only brings the panel
    // of that film back.
    void open(TimeLapsePlant plant, std::string name);
    // Places the window on the main screen, in front, with the keyboard.
    void show();
    // Builds the whole window content for the current plant.
    void build();
    // The options column and the bottom row in place of the status pane.
    void showOptions();
    // Hides the panel; a plan still being read for it is given up, a running film goes on.
    void close();
    void stopMusic();

    // The full plan of the preview's plant: the cached one while the plant's history has not grown, else
    // read anew on a worker thread.
    void startPlan(const std::shared_ptr<TimeLapsePreview>& preview);

    // Asks for a new preview frame of the current choices.
    void renderPreview();
    // The placement on the preview: a drag's distance in view points, a zoom, a turn of the fixed side
    // (false when the plant is flat or its side is not fixed) and a rotate gesture's degrees.
    void moveBy(Shift delta);
    void zoomTo(double zoom);
    bool turnSide(double degrees);
    void rotateBy(double rotation);
    // The arrow keys turn a fixed side by 15 degrees; true when the key was taken.
    bool handleKey(const QKeyEvent& event);

    // Brings every control in line with the choice, saves it, rewrites the hints and the information
    // line, and with `previewToo` asks for a new frame.
    void refresh(bool previewToo);
    // The maker's options for the panel's choices, pictures, plant and tool pauses.
    TimeLapseOptions options() const;

    // Whether the plant is drawn as a 3D mesh, which makes the window taller and shows the side group.
    bool isSolid() const;

    // The listen button: plays the chosen track once, or stops it.
    void musicPlayTapped();
    // The file chooser of the backdrop's picture, a sheet on the panel.
    void choosePicture();
    // While a length is typed Return must not start a film.
    void setReturnCreates(bool creates) { returnCreates_ = creates; }

    TimeLapseChoice& choice() { return choice_; }
    const TimeLapseChoice& choice() const { return choice_; }
    Tools tools() const { return tools_; }
    void setTools(Tools tools) { tools_ = tools; }
    double todayDegrees() const { return todayDegrees_; }
    const std::optional<TimeLapsePlan>& plan() const { return plan_; }
    const std::optional<PlanCache>& planCache() const { return planCache_; }
    const std::optional<TimeLapsePlant>& plant() const { return plant_; }
    const std::shared_ptr<TimeLapsePreview>& preview() const { return preview_; }
    BackdropPictures& pictures() { return pictures_; }
    const BackdropPictures& pictures() const { return pictures_; }
    const std::shared_ptr<Job>& job() const { return job_; }
    MusicShelf& musicShelf() { return *musicShelf_; }
    MusicPreview& music() { return music_; }
    bool shown() const;

    // The parts of the window, for the tests and the real runs; null before the first build.
    AppPanelWindow* window() const { return window_.get(); }
    OptionsColumn* column() const { return column_.get(); }
    PreviewView* previewImage() const { return previewImage_; }
    PlacementView* placer() const { return placer_; }
    Spinner* spinner() const { return spinner_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subLabel() const { return subLabel_; }
    QLabel* previewNote() const { return previewNote_; }
    QLabel* infoLabel() const { return infoLabel_; }
    QPushButton* createButton() const { return createButton_; }
    QPushButton* photoButton() const { return photoButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    QWidget* optionsView() const { return optionsView_; }
    QWidget* statusView() const { return statusView_; }
    // Frames drawn on the preview queue since the panel was made, and requests dropped undrawn.
    int64_t framesDrawn() const;
    int64_t framesSkipped() const;
    // The request whose frame the preview shows, the newest one answered, and the newest request made.
    int64_t shownToken() const { return shownToken_; }
    int64_t answeredToken() const { return answeredToken_; }
    int64_t latestToken() const { return latest_->value(); }

private:
    struct FrameResult {
        std::optional<QImage> image;
        std::string shown;        // the user's text of the failure
        std::string description;  // the failure as the log tells it
    };
    struct PlanResult {
        std::optional<TimeLapsePlan> plan;
        bool cancelled = false;
        std::string shown;
        std::string description;
    };

    void makeWindow();
    void planProgress(int64_t percent, const TimeLapsePreview* preview);
    void planDone(PlanResult result, const std::shared_ptr<TimeLapsePreview>& preview, int64_t seq,
                  double seconds);
    void previewDone(FrameResult result, std::optional<TimeLapsePlan> plan, int64_t token,
                     const std::shared_ptr<TimeLapsePreview>& preview);
    void readTodayDegrees();
    void refreshExport();
    void refreshHints();
    std::string speciesName() const;
    // The actions of the bottom row whose work lives elsewhere.
    void createTapped();
    void photoTapped();
    void exportTapped();

    Services services_;
    std::unique_ptr<AppPanelWindow> window_;
    std::optional<TimeLapsePlant> plant_;
    std::string title_;
    std::shared_ptr<TimeLapsePreview> preview_;
    std::shared_ptr<Latest> latest_ = std::make_shared<Latest>();
    std::optional<TimeLapsePlan> plan_;
    std::optional<PlanCache> planCache_;
    TimeLapseChoice choice_;
    BackdropPictures pictures_;
    // FIXME: the video job sets this while a film is made, and fills the status pane.
    std::shared_ptr<Job> job_;
    std::optional<std::filesystem::path> output_;
    Tools tools_ = Tools::all;
    double todayDegrees_ = 0;
    bool returnCreates_ = true;
    int64_t shownToken_ = 0;
    int64_t answeredToken_ = 0;
    std::unique_ptr<MusicShelf> musicShelf_;
    MusicPreview music_;

    QPointer<QLabel> titleLabel_;
    QPointer<QLabel> subLabel_;
    QPointer<PreviewView> previewImage_;
    QPointer<Spinner> spinner_;
    QPointer<QLabel> previewNote_;
    QPointer<PlacementView> placer_;
    QPointer<QWidget> optionsView_;
    QPointer<QWidget> statusView_;
    QPointer<QLabel> infoLabel_;
    QPointer<QPushButton> createButton_;
    QPointer<QPushButton> photoButton_;
    QPointer<QPushButton> exportButton_;
    std::unique_ptr<OptionsColumn> column_;

    struct Counts;
    std::shared_ptr<Counts> counts_;
    // Last, so that it is gone, with every frame it still held, before what those frames use.
    std::unique_ptr<SerialQueue> previewQueue_;
};

}  // namespace verdany

#pragma once

#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "timelapse-panel/segmented.h"
#include "timelapse-panel/time_lapse_choice.h"

namespace verdany {

class Swatch;
class Tile;
class TimeLapsePanel;

// The right-hand column of the time-lapse panel: format, length, tool pauses and clock, backdrop with its
// swatches or picture tiles, invented icons, the plant's size and place, music and, for a plant drawn in
// 3D, its side. Every control changes the panel's choice (or its tool pauses) and asks the panel to
// refresh, which brings every control back in line through `refreshControls`. Made anew with each build
// of the panel's window; main thread.
class OptionsColumn {
public:
    OptionsColumn(TimeLapsePanel& panel, QWidget* view);
    ~OptionsColumn();
    OptionsColumn(const OptionsColumn&) = delete;
    OptionsColumn& operator=(const OptionsColumn&) = delete;

    // Every control in line with the panel's choice: the segments, the typed length unless it is being
    // typed, the boxes, the size, the music menu (a chosen track the music folder no longer holds is
    // dropped from the choice), the side group and the backdrop detail.
    void refreshControls();
    void setDurationHint(const std::string& text);
    // The listen button as play or stop.
    void showMusicPlaying(bool playing);

    // The controls' actions, as the user's clicks run them.
    void formatChanged();
    void durationChanged();
    void durationTyped();
    void durationEdited(const std::string& text);
    void toolsChanged();
    void clockChanged();
    void backdropChanged();
    void iconsChanged();
    void namesChanged();
    void zoomChanged();
    void centerTapped();
    void musicChanged();
    void sideModeChanged();
    void sideSliderChanged();

    Segmented* format() const { return format_; }
    Segmented* duration() const { return duration_; }
    QLineEdit* durationField() const { return durationField_; }
    QLabel* durationHint() const { return durationHint_; }
    Segmented* toolsControl() const { return toolsControl_; }
    QCheckBox* clockBox() const { return clockBox_; }
    Segmented* backdrop() const { return backdrop_; }
    QWidget* backdropDetail() const { return backdropDetail_; }
    Segmented* icons() const { return icons_; }
    QCheckBox* namesBox() const { return namesBox_; }
    QLabel* iconsNote() const { return iconsNote_; }
    QSlider* zoomSlider() const { return zoomSlider_; }
    QPushButton* centerButton() const { return centerButton_; }
    QComboBox* musicPopup() const { return musicPopup_; }
    QToolButton* musicPlay() const { return musicPlay_; }
    Segmented* sideControl() const { return sideControl_; }
    QSlider* sideSlider() const { return sideSlider_; }
    QLabel* sideValue() const { return sideValue_; }
    QLabel* sideNote() const { return sideNote_; }
    QLabel* sideHint() const { return sideHint_; }
    const std::vector<QWidget*>& sideViews() const { return sideViews_; }
    const std::vector<TimeLapseChoice::MusicTrack>& musicTracks() const { return musicTracks_; }
    const std::vector<Swatch*>& swatches() const { return swatches_; }
    const std::vector<Tile*>& tiles() const { return tiles_; }
    // How many times the backdrop detail was built anew, for the tests of its reuse.
    int detailBuilds() const { return detailBuilds_; }

private:
    // What the backdrop detail shows; the detail is built anew only when this changes.
    struct DetailLook {
        int kind = -1;
        int64_t color = 0;
        std::vector<std::string> tiles;  // caption, image and chosen state of each tile
        friend bool operator==(const DetailLook&, const DetailLook&) = default;
    };

    void build(QWidget* view);
    void refreshMusic();
    void refreshSide();
    void buildBackdropDetail();
    DetailLook detailLook() const;

    TimeLapsePanel& panel_;
    QPointer<Segmented> format_;
    QPointer<QLabel> durationHint_;
    QPointer<Segmented> duration_;
    QPointer<QLineEdit> durationField_;
    QPointer<QCheckBox> clockBox_;
    QPointer<Segmented> toolsControl_;
    QPointer<Segmented> backdrop_;
    QPointer<QWidget> backdropDetail_;
    QPointer<Segmented> icons_;
    QPointer<QCheckBox> namesBox_;
    QPointer<QLabel> iconsNote_;
    QPointer<QSlider> zoomSlider_;
    QPointer<QPushButton> centerButton_;
    QPointer<QComboBox> musicPopup_;
    QPointer<QToolButton> musicPlay_;
    QPointer<Segmented> sideControl_;
    QPointer<QSlider> sideSlider_;
    QPointer<QLabel> sideValue_;
    QPointer<QLabel> sideNote_;
    QPointer<QLabel> sideHint_;
    std::vector<QWidget*> sideViews_;
    std::vector<TimeLapseChoice::MusicTrack> musicTracks_;
    std::vector<Swatch*> swatches_;
    std::vector<Tile*> tiles_;
    std::optional<DetailLook> shownLook_;
    std::vector<std::string> musicItems_;  // the menu's items as last filled
    int detailBuilds_ = 0;
    bool refreshing_ = false;  // a control set by a refresh is no user's change
};

}  // namespace verdany

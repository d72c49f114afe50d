#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "core/rect.h"
#include "garden/palette_hooks.h"
#include "palette/plant_card.h"
#include "palette/shelf_kind.h"
#include "platform/settings.h"

class QScrollArea;

namespace verdany {

class AsidePlants;
class ConfirmBubble;
class Desk;
class DesktopScreen;
class FlippedStack;
class Garden;
class GlassBox;
class GuideBubble;
class IconButton;
class InfoTip;
class PanelStage;
class PlantCardView;
class PlantTime;
class ShelfCard;
class ShelfPanel;
class SpeedPicker;
class Thumbnails;
struct PlantState;
struct PotKind;

// The setting of the palette's saved top-left corner, as "{x, y}" in desktop points.
inline constexpr Setting<std::string> paletteTopLeft{"paletteTopLeft"};

// The floating glass panel of gardening mode: a tool bar on its left, a scrolling column with one card
// per plant on its right, and the speed picker it opens beside itself. The garden makes a new one each
// time the mode starts and pushes every change into it; the buttons call back into the garden and the
// application through the services. It takes the keyboard only while a plant's name is typed.
class Palette : public QWidget, public PaletteHooks {
public:
    struct Services {
        Garden& garden;
        Desk& desk;
        PlantTime& time;
        const DesktopScreen& screen;
        AsidePlants& aside;
        ConfirmBubble& confirm;
        // Where the palette's place and hover help are kept; the palette shows hover help as they say.
        Settings& settings;
        std::function<double()> clock;
        std::function<void()> endEditing;
        std::function<void()> undo;
        std::function<bool()> autoCareOn;
        std::function<void(bool)> setAutoCare;
        std::function<bool()> gentleOn;
        std::function<void(bool)> setGentle;
        // Asks, then deletes the plant with its folder.
        std::function<void(int64_t plant)> deletePlant;
        // The card buttons and the guide button whose panels live in rooms of their own; empty ones log.
        std::function<void(int64_t plant)> callGardener;
        std::function<void(int64_t plant)> timeLapse;
        std::function<void(int64_t plant)> share;
        std::function<void(int64_t plant)> gift;
        std::function<void()> openGuide;
        // The pictures of the pot and species shelves; without them the cards show their placeholder.
        Thumbnails* thumbnails = nullptr;
        // The time-lapse panel and the share menu of a plant set aside; empty ones log.
        std::function<void(const PlantState& plant)> openTimeLapse;
        std::function<void(const PlantState& plant, QWidget* anchor)> shareMenu;
        // Where the palette's bubbles stand; none leaves them standing by themselves.
        PanelStage* stage = nullptr;
        // The hover tip every icon and gauge explains itself in; none shows plain tool tips.
        InfoTip* tips = nullptr;
    };
    explicit Palette(Services services);
    ~Palette() override;
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;

    // PaletteHooks.
    void open() override;
    void close() override;
    void showTool(Tool tool) override;
    void showHideLeaves(bool hidden) override;
    void showTimeStopped(bool stopped) override;
    void setUndoEnabled(bool enabled) override;
    void refresh() override;
    void closeShelf() override;
    bool covers(QPoint global) const override;
    bool shelfOpen() const override;
    bool onPalette(QPoint global) const override;
    bool overPalette(QPoint global) const override;
    bool overYourPlants(QPoint global) const override;
    void showPotShelf(bool over) override;
    void highlightYourPlants(bool over) override;
    void reloadYourPlants() override;
    bool isShelfButton(QPoint global) const override;
    void lowerShelf(bool under) override;

    void showAutoCare(bool autoCare, bool gentle);
    void showInfo();
    // The speed button, and the picker if open, in line with the speed, the turbo and held time.
    void showSpeed(int64_t speed);
    void toggleSpeedPicker();
    void closeSpeedPicker();
    // Asks in a bubble beside the pointer whether to start the turbo.
    void askTurbo();
    GuideBubble* turboBubble() const { return turboBubble_.get(); }
    void toggleGentle();
    // Opens the shelf of `kind` beside the palette in place of any open shelf or speed picker, and marks
    // its button.
    void openShelf(ShelfKind kind);
    // The cards of each shelf, in the order of their catalogue; the plants set aside newest first.
    std::vector<std::unique_ptr<ShelfCard>> potCards();
    std::vector<std::unique_ptr<ShelfCard>> speciesCards();
    std::vector<std::unique_ptr<ShelfCard>> plantCards();
    // The capacity rating of a pot kind among the pot catalogue.
    static double capacityLevel(const PotKind& kind);
    // Brings the card column in step with the cards: in place when the ids and order are the same,
    // rebuilt otherwise.
    void showCards(const std::vector<PlantCard>& cards);
    // Card reordering: the dragged card follows the pointer, the others make room; the drop reorders.
    void drag(PlantCardView& view, double top);
    void drop(PlantCardView& view);
    // Lays out the bar, the column and the window, and places it at its saved or default corner.
    void relayout();
    void savePosition();

    double barHeight() const { return barHeight_; }
    const std::vector<PlantCard>& cards() const { return cards_; }
    const std::vector<PlantCardView*>& cardViews() const { return cardViews_; }
    bool typing() const { return typing_; }
    SpeedPicker* speedPicker() const { return speedPicker_.get(); }
    ShelfPanel* shelf() const { return shelf_.get(); }
    // The frame in desktop points (y up), and the visible frame of the garden's screen.
    Rect desktopFrame() const;
    Rect visibleFrame() const;
    // The column's scroll offset from its top.
    double scrollOffset() const;
    IconButton* speedKey() const { return speedKey_; }
    // The button that opens and closes the shelf of `kind`.
    IconButton* shelfButton(ShelfKind kind) const;
    IconButton* undoButton() const { return undoButton_; }
    IconButton* leavesButton() const { return leavesButton_; }
    IconButton* gentleButton() const { return gentleButton_; }
    IconButton* infoButton() const { return infoButton_; }
    const std::vector<IconButton*>& toolButtons() const { return toolButtons_; }
    const std::vector<IconButton*>& barButtons() const { return barButtons_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBar();
    PlantCardView* makeCardView(const PlantCard& card);
    void scrollToSelected(std::optional<size_t> previous);
    void toggleShelf(ShelfKind kind);
    // Asks, then deletes a plant set aside and shows the shelf again without it.
    void deleteAside(const PlantState& state);
    std::optional<QImage> thumbnail(const PlantState& state) const;
    void setDesktopFrame(const Rect& frame);
    // Places the open speed picker beside the palette, its middle level with the speed button's; returns
    // its frame in Qt's global coordinates.
    QRect placeSpeedPicker();
    // The open shelf and speed picker stand beside the palette wherever its frame goes.
    void followFrame();
    // Whether a global point lies on this window or the open picker.
    bool onWindow(const QWidget* window, QPoint global) const;

    Services services_;
    Settings::Listening infoTipsHeard_;
    GlassBox* bar_ = nullptr;
    std::vector<IconButton*> toolButtons_;
    std::vector<IconButton*> barButtons_;
    IconButton* undoButton_ = nullptr;
    IconButton* leavesButton_ = nullptr;
    IconButton* potButton_ = nullptr;
    IconButton* sproutButton_ = nullptr;
    IconButton* asideButton_ = nullptr;
    IconButton* autoButton_ = nullptr;
    IconButton* gentleButton_ = nullptr;
    IconButton* infoButton_ = nullptr;
    IconButton* speedKey_ = nullptr;
    std::unique_ptr<SpeedPicker> speedPicker_;
    // The turbo question's bubble, made when it is first asked.
    std::unique_ptr<GuideBubble> turboBubble_;
    std::unique_ptr<ShelfPanel> shelf_;
    bool timeStopped_ = false;
    QScrollArea* scroll_ = nullptr;
    FlippedStack* column_ = nullptr;
    std::vector<PlantCardView*> cardViews_;
    std::vector<PlantCard> cards_;
    double barHeight_ = 0;
    bool typing_ = false;
    bool placing_ = false;
    QPoint pressOffset_;
};

}  // namespace verdany

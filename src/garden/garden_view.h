#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QColor>
#include <QWidget>

#include "core/point.h"
#include "desktop/lifetime.h"
#include "garden/cut_target.h"
#include "garden/garden_viewport.h"
#include "garden/hit_zones.h"
#include "garden/tool.h"
#include "garden/tool_cursor.h"
#include "platform/layer_host.h"
#include "pots/leak_route.h"

namespace verdany {

class BrokenLeaks;
class Garden;
class HandTool;
class GardenCutting;
class GardenDrops;
class GardenPouring;
class Layer;
class Plant;
struct EmptyPot;

// The one view of the garden window. It draws nothing itself: a tree of layers dims the desktop and
// holds the pots, the plants and the overlays that show what a tool would do. It takes every pointer,
// wheel, gesture and key event of the mode, maps them through its zoom and pan to model points (y up,
// origin at the lower left of the screen) and finds what lies under the pointer. Main thread.
class GardenView : public QWidget {
public:
    // What a press would take: a plant by its trunk (or bare root ball), a plant by its pot, an empty pot.
    struct Grabbed {
        Grab::Kind kind = Grab::Kind::trunk;
        std::shared_ptr<Plant> plant;
        std::optional<int64_t> pot;  // the empty pot's id
    };

    // A view of `size` screen points drawn at `scale` pixels per point; `floorY` is the height of the
    // floor line above the screen's bottom.
    GardenView(Garden* garden, Size size, double scale, double floorY, QWidget* parent);
    ~GardenView() override;

    // The controller; cleared when it goes, after which every handler does nothing.
    Garden* garden = nullptr;

    const GardenViewport& viewport() const { return viewport_; }
    double zoom() const { return viewport_.zoom; }
    Point pan() const { return viewport_.pan; }
    double scale() const { return scale_; }
    double floorY() const { return floorY_; }
    double sharpness() const { return sharpness_; }
    Size screenSize() const { return viewport_.screen; }
    LayerHost& layers() { return layers_; }

    // Where the scissors would cut under the pointer: the plant, the internode's index in its shown
    // model and the point on it.
    struct CutHover {
        std::shared_ptr<Plant> plant;
        int64_t node = 0;
        Point point;
        CutTarget target;
    };

    // The chosen tool. Choosing one drops the cut offered under the pointer and redraws every outline and
    // the cursor for it.
    Tool tool() const { return tool_; }
    void setTool(Tool tool);
    // The cut the scissors offer under the pointer; none.
    const std::optional<CutHover>& hover() const { return hover_; }
    // Whether time stands still for the chosen tool; the garden is dimmed more meanwhile, the change
    // fading in over a quarter second.
    bool timeStopped() const { return timeStopped_; }
    void setTimeStopped(bool on);
    // Whether the left button went down in the view and has not come up yet.
    bool pressing() const { return pressing_; }
    // The last pointer position in view points; none while the pointer is outside the view, and from the
    // press that starts a pan until the pointer moves.
    const std::optional<Point>& lastMouse() const { return lastMouse_; }
    // The pointer is at the view point `at` (none: it left the view, or a pan began): what a press there
    // would take is shown again, the cut the scissors offer, the outline of what the hand would grab, or
    // the ghost of what it carries.
    void pointerAt(std::optional<Point> at);
    // The scissors offer nothing until the pointer moves again: they have just cut there. And the plant
    // left the garden: a cut offered on it goes.
    void clearHover();
    void forget(const Plant& plant);
    // The scissors and the saw, with the pieces falling; the water and fertilizer tools.
    GardenCutting& cutting() { return *cutting_; }
    GardenPouring& pouring() { return *pouring_; }
    // What the hand carries from the palette's shelves, and the drops of the shelves' drags.
    GardenDrops& drops() { return *drops_; }
    const GardenDrops& drops() const { return *drops_; }
    bool carrying() const;

    bool pointerOverPanel() const { return pointerOverPanel_; }
    void setPointerOverPanel(bool over);

    // Zooms to `zoom` (clamped) about the view point `at`, keeping the model point under it in place.
    void setZoom(double zoom, Point at);
    // Moves the pan by `by` view points, within its limits.
    void panBy(Point by);
    // Keeps the pan inside its limits, lays out the zoomed layers and lets the controller lay out and
    // redraw the plants.
    void applyZoom();
    void layoutContent();
    void applyLineWidths();
    QColor dimColor() const;

    // Redraws every outline that follows the plants and pots as they stand: the selected plant's frame,
    // the outline of what a press would grab and the cut the scissors offer. The controller calls it
    // whenever the plants, the pots or their drawing changed.
    void refreshOverlays();
    // The cut preview, after the cutting tools' own state changed, and the outline of what a press would
    // grab, after the hand's drag changed.
    void refreshPreview();
    void refreshZones();
    // Keeps the care tool in step with the chosen tool.
    void updateCareTool();
    CursorChoice toolCursor() const;
    // Sets the cursor for the pointer's state.
    void updateCursor();

    // What a press at the model point `p` would take.
    std::optional<Grabbed> grab(Point p) const;
    // A model rectangle on the screen, in Qt's global coordinates.
    QRectF screenRect(const Rect& model) const;
    // The routes water poured at a model x takes out of the plant's broken pot.
    std::function<LeakRoutes(double from)> brokenLeaks(const Plant& plant) const;
    // Takes cut pieces away: one falling now goes, one not yet dropped never falls.
    void withdrawPieces(const std::vector<int64_t>& ids);
    // Lets a cut piece fall.
    void drop(const FallingPieceData& piece);
    // The gardener's ring of tools turning round the model point `around` for `duration` seconds.
    void gardenerRing(Point around, double radius, double duration);

    // The layers the controller fills.
    const std::shared_ptr<Layer>& dimLayer() const { return dim_; }
    const std::shared_ptr<Layer>& potsLayer() const { return pots_; }
    const std::shared_ptr<Layer>& plantsLayer() const { return plants_; }
    const std::shared_ptr<Layer>& zonePotLayer() const { return zonePot_; }
    const std::shared_ptr<Layer>& zonePlantLayer() const { return zonePlant_; }
    const std::shared_ptr<Layer>& handleLayer() const { return handle_; }
    // The zoomed overlays over the plants, and in it the frame round a pot that would catch.
    const std::shared_ptr<Layer>& contentLayer() const { return content_; }
    const std::shared_ptr<Layer>& targetLayer() const { return target_; }
    // The outline of what the hand carries.
    const std::shared_ptr<Layer>& ghostLayer() const { return ghost_; }
    // The falling pieces, and the gardener's ring over them.
    const std::shared_ptr<Layer>& piecesLayer() const { return piecesLayer_; }

    // The hand work of the Move and Repot tools, and panning with any tool.
    HandTool& hand() { return *hand_; }
    // Held weakly by delayed steps and animation completions, which do nothing once the view is gone.
    std::weak_ptr<const void> alive() const { return lifetime_.token(); }

    // A view point from a position in the widget (y down), and a view point in Qt's global coordinates.
    Point viewPoint(QPointF widget) const;
    QPoint globalPoint(Point view) const;
    // Whether a pot carried to the view point would go back among the pots (over the palette or its pot
    // shelf), and whether a plant carried there would be set aside (over the shelf of plants set aside).
    bool overPalette(Point view) const;
    bool overYourPlants(Point view) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildLayers();
    void refreshHandle();
    // The scissors' cut under the view point `at`, on the plants as shown.
    std::optional<CutHover> cutUnder(Point at) const;
    void pointerMoved(Point at);
    void pointerDragged(Point at);
    void pressScissors(Point m);
    // Turns the selected plant to its angle plus `by` radians; whether a plant was selected.
    bool turnSelected(double by, bool smooth);
    // The presses, drags and releases of the cutting and care tools; true when the tool took the event.
    bool toolPressed(Point at, Qt::KeyboardModifiers modifiers);
    bool toolDragged(Point at, Qt::KeyboardModifiers modifiers);
    bool toolReleased(Point at, Qt::KeyboardModifiers modifiers);

    GardenViewport viewport_;
    double scale_ = 1;
    double floorY_ = 0;
    double sharpness_ = 1;
    bool pointerOverPanel_ = false;
    LayerHost layers_;
    std::shared_ptr<Layer> dim_;
    std::shared_ptr<Layer> pots_;
    std::shared_ptr<Layer> plants_;
    std::shared_ptr<Layer> content_;
    std::shared_ptr<Layer> handle_;
    std::shared_ptr<Layer> ghost_;
    std::shared_ptr<Layer> target_;
    std::shared_ptr<Layer> zonePot_;
    std::shared_ptr<Layer> zonePlant_;
    std::shared_ptr<Layer> piecesLayer_;
    std::shared_ptr<Layer> highlight_;
    std::shared_ptr<Layer> wakeBuds_;
    std::shared_ptr<Layer> newBuds_;
    std::shared_ptr<Layer> marker_;
    Tool tool_ = Tool::scissors;
    std::optional<CutHover> hover_;
    bool timeStopped_ = false;
    bool pressing_ = false;
    std::optional<Point> lastMouse_;
    std::unique_ptr<HandTool> hand_;
    bool held_ = false;  // the scissors stayed pressed without a drag
    // The broken shapes of solid plants' round pots, by plant id, kept while the garden is open.
    mutable std::map<int64_t, std::shared_ptr<const BrokenLeaks>> leakShapes_;
    Lifetime lifetime_;
    std::unique_ptr<GardenCutting> cutting_;
    std::unique_ptr<GardenPouring> pouring_;
    std::unique_ptr<GardenDrops> drops_;
};

}  // namespace verdany

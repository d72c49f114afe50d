#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QPointF>
#include <QWidget>

#include "palette/plant_card.h"

class QLabel;
class QLineEdit;

namespace verdany {

class GlassBox;
class IconButton;
class InfoTip;
class LevelBar;

// One plant's card in the palette's column, 200 × 89 points: name, day, the water, nutrients and roots
// gauges and the card's buttons. A click selects the plant, a vertical drag reorders it, a double-click
// on the name renames it. The palette gives every callback; a callback left empty does nothing.
class PlantCardView : public QWidget {
public:
    // Its buttons and gauges explain themselves in `tips` when it is given, else in plain tool tips.
    PlantCardView(PlantCard card, std::function<void(int64_t)> select, QWidget* parent = nullptr,
                  InfoTip* tips = nullptr);

    // Shows new values; the name stays as typed while it is being edited.
    void apply(const PlantCard& card);
    const PlantCard& card() const { return card_; }
    bool editingName() const { return editingName_; }
    bool hovering() const { return hovering_; }

    std::function<void(int64_t)> onSelect;
    std::function<void(PlantCardView&, double top)> dragging;
    std::function<void(PlantCardView&)> dropped;
    std::function<void(PlantCardView&)> startRename;
    // Asks to rename: none when accepted or unchanged, else the refusal to show.
    std::function<std::optional<std::string>(int64_t, const std::string&)> rename;
    std::function<void()> endRename;
    std::function<void(int64_t)> deletePlant;
    std::function<void(int64_t)> callGardener;
    std::function<void(int64_t)> timeLapse;
    std::function<void(int64_t, QWidget* anchor)> share;
    std::function<void(int64_t)> gift;
    // A refused name: the message to show near the name field.
    std::function<void(const std::string& message, QPoint near)> refused;

    // Renaming, as the double-click, Escape and a click elsewhere drive it.
    void beginRename();
    void cancelRename();
    void commitRename();

    QLabel* nameLabel() const { return name_; }
    QLineEdit* nameField() const { return field_; }
    LevelBar* rootsGauge() const { return roots_; }
    IconButton* gardenerButton() const { return gardener_; }
    IconButton* trashButton() const { return trash_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshBorder();
    void endRenameStep();
    QPointF inColumn(QPointF local) const;

    PlantCard card_;
    GlassBox* box_;
    QLabel* name_;
    QLabel* cycle_;
    QLineEdit* field_;
    LevelBar* water_;
    LevelBar* nutrients_;
    LevelBar* roots_;
    IconButton* gardener_;
    IconButton* gift_;
    IconButton* shareButton_;
    IconButton* camera_;
    IconButton* trash_;
    bool editingName_ = false;
    bool cancelled_ = false;
    std::optional<QPointF> downAt_;
    double grab_ = 0;
    bool moved_ = false;
    bool hovering_ = false;
};

}  // namespace verdany

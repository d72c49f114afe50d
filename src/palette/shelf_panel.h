#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QRect>
#include <QWidget>

#include "core/rect.h"
#include "palette/shelf_kind.h"

class QLabel;
class QScrollArea;

namespace verdany {

class FlippedStack;
class GlassBox;
class ShelfCard;

// A glass panel beside the palette that shows one shelf as a grid of cards, each a drag source. It
// floats in the garden window as the palette does, never takes the keyboard, and rings itself in the
// accent colour while the garden says something carried over it would land on it.
class ShelfPanel : public QWidget {
public:
    // What the panel is placed by, asked each time it is filled.
    struct Surroundings {
        QRect screen;                 // the plants' screen, in Qt's global coordinates
        std::optional<Rect> visible;  // its visible frame in desktop points; none without a screen
        Rect palette;                 // the palette's frame in desktop points
    };
    struct Options {
        ShelfKind kind = ShelfKind::pots;
        // The palette button that opened the shelf; the panel's top stands 10 points above its top.
        QWidget* anchor = nullptr;
        std::function<Surroundings()> surroundings;
    };
    ShelfPanel(QWidget* parent, Options options);
    ~ShelfPanel() override;

    ShelfKind kind() const { return options_.kind; }
    QWidget* anchor() const { return options_.anchor; }

    using QWidget::show;
    // Replaces the cards, sizes the panel for them and places it: beside the palette the first time,
    // keeping its left and top edges once it shows.
    void show(std::vector<std::unique_ptr<ShelfCard>> cards);
    // Stands beside the palette again, as it did when it opened; the palette calls it whenever its frame
    // changes, as a shelf left where it was would cover the palette once it widens.
    void follow();
    const std::vector<ShelfCard*>& cards() const { return cards_; }

    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool on);
    // The ring's width: 3 points while highlighted, else 0.
    double ringWidth() const;

    // The frame in Qt's global coordinates.
    QRect globalFrame() const;
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    QLabel* emptyLabel() const { return emptyLabel_; }
    QScrollArea* scroll() const { return scroll_; }
    FlippedStack* grid() const { return grid_; }

private:
    void place(QSize size);
    void placeBesidePalette(QSize size);

    Options options_;
    std::vector<ShelfCard*> cards_;
    GlassBox* back_;
    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
    QLabel* emptyLabel_;
    QWidget* ring_;
    QScrollArea* scroll_;
    FlippedStack* grid_;
    bool highlighted_ = false;
};

}  // namespace verdany

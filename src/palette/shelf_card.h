#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPointF>
#include <QWidget>

#include "desktop/shelf_rating.h"

namespace verdany {

class IconButton;
class InAppDrag;
class InfoTip;
class ShelfPanel;

// One card of a shelf: a picture, a title, rating rows or two lines of text, and for a plant set aside
// its buttons. The card is a drag source: pressed and moved 4 points, it starts a drag of the application
// that carries its one string; while the drag runs the card is faded. Labels and the picture never take
// the mouse; only the buttons do.
class ShelfCard : public QWidget {
public:
    // What a drag of the card carries: one plain string under one type.
    struct DragItem {
        std::string type;
        std::string value;
    };
    struct Options {
        std::optional<QImage> image;
        // The symbol shown without an image.
        std::string placeholder;
        std::string title;
        std::vector<std::string> lines;
        std::vector<ShelfRating> ratings;
        DragItem drag;
        std::string hint;
        // A button exists only for a callback that is given.
        std::function<void()> timeLapse;
        std::function<void(QWidget* anchor)> share;
        std::function<void()> remove;
        // The hover tip the card's buttons explain themselves in.
        InfoTip* tips = nullptr;
    };
    ShelfCard(InAppDrag& drags, Options options, QWidget* parent = nullptr);
    ~ShelfCard() override;
    ShelfCard(const ShelfCard&) = delete;
    ShelfCard& operator=(const ShelfCard&) = delete;

    // Runs when a drag of this card ends, dropped or not.
    std::function<void()> ended;
    // The dragged picture shows everywhere; otherwise only over the shelf, since the garden draws a
    // carried pot or sprout itself.
    bool imageOutside = false;

    // The card's size for `ratings` rating rows.
    static QSize sizeFor(int64_t ratings);
    // What a reader of the screen hears: the title, the lines and each rating as "Label 2,5 su 5" in
    // the locale's number format.
    static std::string accessibleText(const std::string& title, const std::vector<std::string>& lines,
                                      const std::vector<ShelfRating>& ratings, const QLocale& locale);

    // The lines under a card's title as shown: one row each, cut at its tail to `width`, two at most.
    static QString linesText(const std::vector<std::string>& lines, const QFontMetrics& metrics, int width);

    const DragItem& drag() const { return drag_; }
    bool pressed() const { return downAt_.has_value(); }
    bool dragging() const { return dragging_; }
    bool imageShown() const { return imageShown_; }
    double alphaValue() const { return alpha_; }
    // The picture the card shows and drags: its image or the tinted placeholder symbol.
    const QImage& picture() const { return picture_; }
    QWidget* imageView() const { return imageView_; }
    IconButton* shareButton() const { return shareButton_; }
    IconButton* timeLapseButton() const { return timeLapseButton_; }
    IconButton* removeButton() const { return removeButton_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void build(Options& options);
    void startDrag(QPoint global);
    void dragMoved(QPoint global);
    void dragEnded();
    void setAlphaValue(double alpha);
    // The shelf the card stands in; none once it left it.
    ShelfPanel* shelf() const;

    InAppDrag& drags_;
    DragItem drag_;
    QImage picture_;
    QWidget* imageView_ = nullptr;
    IconButton* shareButton_ = nullptr;
    IconButton* timeLapseButton_ = nullptr;
    IconButton* removeButton_ = nullptr;
    std::optional<QPointF> downAt_;  // the press, in the window's coordinates
    bool dragging_ = false;
    bool imageShown_ = true;
    double alpha_ = 1;
};

}  // namespace verdany

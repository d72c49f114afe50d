/*
 * Holds the cards of one shelf on a glass panel and places it beside the palette. The constructor
 * makes the parts; show then takes over a new set of cards, gets the geometry from ShelfLayout,
 * sizes the panel and lays out the parts inside it. follow moves the panel again without refilling
 * it. The highlight is a separate ring stacked on top, so switching it leaves the layout alone.
 */
#include "palette/shelf_panel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include "palette/flipped_stack.h"
#include "palette/shelf_card.h"
#include "palette/shelf_layout.h"
#include "palette/thin_scroller.h"
#include "panels/glass_box.h"
#include "panels/panel_label.h"
#include "panels/place_beside.h"
#include "platform/desktop_coordinates.h"

namespace verdany {
namespace {

constexpr double cornerRadius = 22;

// The highlight drawn over everything: an edge in the accent colour, or nothing.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    double width = 0;
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        if (width <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A stroke is centred on its path, so moving in by half the width keeps it inside the
        // panel. At width 3 the path has radius 20.5 and the stroke's outer edge meets the glass
        // corner of 22.
        const double inset = width / 2;
        QPainterPath edge;
        edge.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);
        painter.setPen(QPen(color, width));
        painter.drawPath(edge);
    }
};

// Turns a layout rectangle, measured up from the panel's bottom, into widget coordinates. The
// height must be that of the same layout, or everything shifts vertically.
QRect inPanel(const Rect& r, double height) {
    return DesktopCoordinates::inView(QRectF(r.x, r.y, r.width, r.height), height).toRect();
}

}  // namespace

ShelfPanel::ShelfPanel(QWidget* parent, Options options)
    : QWidget(parent), options_(std::move(options)), back_(new GlassBox(cornerRadius, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QString::fromStdString(shelfTitle(options_.kind)));
    // A provisional size; show replaces it and gives the parts their places.
    resize(300, 200);
    const bool dark = GlassBox::dark();
    QWidget* glass = back_->content();
    titleLabel_ = panelLabel(glass, shelfTitle(options_.kind),
                             {.pixelSize = 15,
                              .color = dark ? QColor(235, 235, 230) : QColor(40, 44, 40),
                              .semibold = true,
                              .alignment = Qt::AlignCenter});
    subtitleLabel_ = panelLabel(glass, shelfSubtitle(options_.kind),
                                {.pixelSize = 11,
                                 .color = dark ? QColor(200, 200, 195) : QColor(100, 104, 100),
                                 .alignment = Qt::AlignCenter});
    subtitleLabel_->setWordWrap(true);
    emptyLabel_ = panelLabel(glass, shelfEmptyText(options_.kind),
                             {.pixelSize = 12,
                              .color = dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 80),
                              .alignment = Qt::AlignCenter});

    scroll_ = new QScrollArea(glass);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The keys stay with the garden: a click on a card would otherwise give them to the scroll view.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setAttribute(Qt::WA_TranslucentBackground);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet("QScrollArea { background: transparent; }");
    // The scroll area takes ownership of the bar, and of the grid set below.
    scroll_->setVerticalScrollBar(new ThinScroller());
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid keeps the size show gives it; a resizable document would be stretched to the
    // viewport.
    scroll_->setWidgetResizable(false);
    grid_ = new FlippedStack();
    scroll_->setWidget(grid_);
    // The scroll area makes its document fill its background, which would cut a clear hole in the glass.
    grid_->setAutoFillBackground(false);

    ring_ = new Ring(this);
    // The ring has to stay the topmost child, or the glass would cover the highlight.
    ring_->raise();
}

ShelfPanel::~ShelfPanel() = default;

// Replaces all cards and lays the panel out again, without itself making the panel visible. Once
// released, the cards belong to the grid as its children, and cards_ just points to them in
// display order.
void ShelfPanel::show(std::vector<std::unique_ptr<ShelfCard>> cards) {
    // An old card may be the one whose drag or button is being handled right now.
    for (ShelfCard* old : cards_) {
        // deleteLater waits for the event loop, so without hiding them the old cards would still
        // be seen among the new ones.
        old->hide();
        old->deleteLater();
    }
    cards_.clear();
    for (std::unique_ptr<ShelfCard>& card : cards) {
        card->setParent(grid_);
        cards_.push_back(card.release());
    }

    const Surroundings around = options_.surroundings ? options_.surroundings() : Surroundings{};
    // The first card's height stands for all: the grid steps by it, so the cards of one shelf need
    // to be equally tall.
    const std::optional<double> firstHeight =
        cards_.empty() ? std::nullopt : std::optional<double>(cards_.front()->height());
    const ShelfLayout::Panel p = ShelfLayout::panel(
        options_.kind, static_cast<int64_t>(cards_.size()), firstHeight,
        ShelfLayout::maxHeight(around.visible ? std::optional<double>(around.visible->height)
                                              : std::nullopt));
    const double h = p.size.height;
    const QSize size(static_cast<int>(p.size.width), static_cast<int>(h));
    // The panel is resized first because the glass and the ring below take their geometry from its
    // rect.
    place(size);
    back_->setGeometry(rect());
    ring_->setGeometry(rect());
    titleLabel_->setGeometry(inPanel(p.title, h));
    subtitleLabel_->setGeometry(inPanel(p.subtitle, h));
    emptyLabel_->setGeometry(inPanel(p.empty, h));
    emptyLabel_->setVisible(cards_.empty());
    scroll_->setGeometry(inPanel(p.scroll, h));
    grid_->resize(static_cast<int>(p.grid.width), static_cast<int>(p.grid.height));
    for (size_t i = 0; i < cards_.size(); ++i) {
        cards_[i]->move(static_cast<int>(p.cards[i].x), static_cast<int>(p.cards[i].y));
        // Giving a widget a new parent hides it, so each card has to be shown explicitly, even on
        // a panel already visible.
        cards_[i]->show();
    }
}

// A panel is set beside the palette just while hidden, so that refilling an open shelf, for
// example after a drop, does not make it jump.
void ShelfPanel::place(QSize size) {
    if (isVisible() || !options_.anchor || !parentWidget()) {
        // A panel on screen keeps its left and top edges.
        setGeometry(QRect(pos(), size));
        return;
    }
    placeBesidePalette(size);
}

// Unlike place, this also moves a visible panel; the size stays as it is.
void ShelfPanel::follow() {
    if (options_.anchor && parentWidget()) placeBesidePalette(size());
}

// Works in desktop coordinates with y up: the anchor's top is converted from Qt's, the frame is
// chosen there, and the result is converted back to Qt's and then to the parent's.
void ShelfPanel::placeBesidePalette(QSize size) {
    const Surroundings around = options_.surroundings ? options_.surroundings() : Surroundings{};
    const DesktopCoordinates coordinates(around.screen);
    // Without a known visible area the whole screen serves as the bounds.
    const Rect visible = around.visible.value_or(
        Rect{0, 0, static_cast<double>(around.screen.width()), static_cast<double>(around.screen.height())});
    const double anchorTop = coordinates.fromQt(QPointF(options_.anchor->mapToGlobal(QPoint(0, 0)))).y();
    // The bottom edge asked for puts the panel's top 10 points above the anchor's. With the anchor
    // at 600 and a height of 400 it is 210, so the top comes to 610.
    const Rect frame =
        placeBeside(around.palette, {static_cast<double>(size.width()), static_cast<double>(size.height())},
                    anchorTop - size.height() + 10, visible);
    const QRect global = coordinates.windowFrame(QRectF(frame.x, frame.y, frame.width, frame.height));
    // A child's geometry is relative to its parent, hence the mapping. The size is the one passed
    // in, so converting the frame cannot change it by rounding.
    setGeometry(QRect(parentWidget()->mapFromGlobal(global.topLeft()), size));
}

void ShelfPanel::setHighlighted(bool on) {
    if (on == highlighted_) return;
    highlighted_ = on;
    // The cast holds because the constructor is where ring_ is set, always to a Ring.
    auto* ring = static_cast<Ring*>(ring_);
    // Read at each change rather than once, so the ring follows an accent colour changed in the
    // meantime.
    ring->color = QGuiApplication::palette().color(QPalette::Highlight);
    ring->width = on ? 3 : 0;
    ring->update();
}

double ShelfPanel::ringWidth() const {
    return static_cast<const Ring*>(ring_)->width;
}

// In Qt's global coordinates, the same that ShelfCard::dragMoved gets for the pointer, so the two
// compare directly.
QRect ShelfPanel::globalFrame() const {
    return {mapToGlobal(QPoint(0, 0)), size()};
}

}  // namespace verdany

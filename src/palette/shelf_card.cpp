/*
 * Builds a shelf card from its options and runs the drag that starts on it. The glass, picture,
 * title and either rating rows or lines are laid out once, then a button is added for each
 * callback given. A press stores its point, a move that goes far enough hands the card to
 * InAppDrag, and the two events given there switch the dragged picture on and off and restore the
 * card at the end. downAt_ and dragging_ carry the state between these handlers, so that one press
 * starts at most one drag.
 */
#include "palette/shelf_card.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "palette/rating_dots.h"
#include "palette/shelf_layout.h"
#include "palette/shelf_panel.h"
#include "panels/glass_box.h"
#include "panels/icon_button.h"
#include "panels/panel_label.h"
#include "panels/symbol_image.h"
#include "platform/desktop_coordinates.h"
#include "platform/in_app_drag.h"
#include "platform/localization.h"
#include "render/drawn_icon.h"

namespace verdany {
namespace {

// How far the pointer moves from the press before the card is dragged.
constexpr double dragDistance = 4;
constexpr double faded = 0.45;

// A picture scaled up or down to fit its frame, keeping its proportions, centred.
class FittedImage : public QWidget {
public:
    FittedImage(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Works in device independent sizes, so a high resolution image is not taken for a larger
        // one. An image of 200 × 100 in a frame of 130 × 100 becomes 130 × 65, with 17.5 points
        // left above and below.
        const QSizeF size = image_.deviceIndependentSize().scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
        painter.drawImage(
            QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()),
            image_);
    }

private:
    QImage image_;
};

QColor secondaryText() {
    return GlassBox::dark() ? QColor(200, 200, 195) : QColor(100, 104, 100);
}

QColor tertiaryText() {
    return GlassBox::dark() ? QColor(255, 255, 255, 70) : QColor(0, 0, 0, 64);
}

// A black template inked in one colour.
QImage inked(const QImage& templateImage, QColor color) {
    // A painter cannot open on a null image, so a symbol that gave none stays null, and
    // FittedImage then paints nothing.
    if (templateImage.isNull()) return {};
    // The composition below needs an alpha channel in the target, whatever format the template
    // came in.
    QImage out = templateImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    // SourceIn keeps the template's alpha as a mask and replaces its colour. The ink's own alpha
    // multiplies in, so a translucent colour gives a translucent symbol.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}

// A label such as "Luce:" is read aloud with its number straight after it, as "Luce 2,5 su 5".
std::string withoutColons(std::string text) {
    std::erase(text, ':');
    return text;
}

}  // namespace

QSize ShelfCard::sizeFor(int64_t ratings) {
    return {static_cast<int>(ShelfLayout::cardWidth), static_cast<int>(ShelfLayout::cardHeightFor(ratings))};
}

// Each line is cut on its own before joining, so a long first line cannot use up the second row.
// An empty line still counts as one of the two rows, and no lines give an empty text.
QString ShelfCard::linesText(const std::vector<std::string>& lines, const QFontMetrics& metrics, int width) {
    // Two rows fit the card; a line that wrapped would push the next one half out of sight.
    QStringList rows;
    for (const std::string& line : lines) {
        if (rows.size() == 2) break;
        rows.push_back(metrics.elidedText(QString::fromStdString(line), Qt::ElideRight, width));
    }
    return rows.join('\n');
}

std::string ShelfCard::accessibleText(const std::string& title, const std::vector<std::string>& lines,
                                      const std::vector<ShelfRating>& ratings, const QLocale& locale) {
    std::vector<std::string> parts{title};
    parts.insert(parts.end(), lines.begin(), lines.end());
    for (const ShelfRating& r : ratings)
        parts.push_back(withoutColons(r.label) + " " + locale.toString(r.level).toStdString() +
                        localized(" su 5"));
    std::string text;
    // The separator depends on the text gathered so far, so an empty title leaves no comma at the
    // front. Title "Ficus" and line "Vaso 3" give "Ficus, Vaso 3".
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

ShelfCard::ShelfCard(InAppDrag& drags, Options options, QWidget* parent)
    : QWidget(parent), drags_(drags), drag_(std::move(options.drag)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // build moves the callbacks out of the options but must leave the title, lines, ratings and
    // hint, which are still read after it.
    build(options);
    setToolTip(QString::fromStdString(options.hint));
    setAccessibleName(
        QString::fromStdString(accessibleText(options.title, options.lines, options.ratings, QLocale())));
}

// The running drag holds callbacks that capture this card, so it must not outlive it. dragEnded
// clears the flag, so a drag already over is not cancelled again.
ShelfCard::~ShelfCard() {
    // The drag hears its end while the card is still whole.
    if (dragging_) drags_.cancel();
}

void ShelfCard::build(Options& options) {
    const auto ratings = static_cast<int64_t>(options.ratings.size());
    const QSize size = sizeFor(ratings);
    const double h = size.height();
    // The height that rating rows beyond the second add: 0 for up to two, 14 for three. Positions
    // below count y up from the card's bottom, so adding d keeps the picture 10 points from the
    // top at any height.
    const double d = h - ShelfLayout::cardHeight;
    resize(size);
    const auto up = [h](double x, double y, double w, double height) {
        return DesktopCoordinates::inView(QRectF(x, y, w, height), h).toRect();
    };
    // The glass and everything on it leave the mouse to the card; the buttons stand above it.
    auto* glass = new GlassBox(14, this);
    glass->setGeometry(rect());
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget* content = glass->content();
    const double ratio = devicePixelRatioF();

    // Kept in the card because startDrag makes the dragged picture from it too. An image that is
    // given but null counts as none.
    picture_ = options.image && !options.image->isNull()
                   ? *options.image
                   : inked(symbolImage(options.placeholder, 100, ratio), tertiaryText());
    imageView_ = new FittedImage(picture_, content);
    imageView_->setGeometry(up(10, d + 58, 130, 100));

    QLabel* title = panelLabel(
        content, "", {.pixelSize = 12, .color = palette().color(QPalette::WindowText), .semibold = true});
    title->setGeometry(up(10, d + 38, 130, 16));
    // The text is cut with the label's own metrics, so the label has to exist with its font before
    // the text is set.
    title->setText(
        title->fontMetrics().elidedText(QString::fromStdString(options.title), Qt::ElideRight, 130));

    // Ratings take the place of the lines: a card given both shows just the ratings, while its
    // accessible text reads both.
    if (!options.ratings.empty()) {
        // Labels are all made and measured before any is placed, since the dots of every row start
        // at one x, right of the widest label.
        std::vector<QLabel*> labels;
        int widest = 0;
        for (const ShelfRating& r : options.ratings) {
            QLabel* l = panelLabel(content, "", {.pixelSize = 10, .color = secondaryText()});
            l->setText(QString::fromStdString(r.label));
            widest = std::max(widest, l->fontMetrics().horizontalAdvance(l->text()));
            labels.push_back(l);
        }
        const double w = widest;
        for (size_t i = 0; i < labels.size(); ++i) {
            // Rows go down by 14 points from the first. With three ratings d is 14, so the labels
            // sit at 35, 21 and 7; from two ratings on, the last row is at 7.
            const double row = 14 * static_cast<double>(i);
            labels[i]->setGeometry(up(10, d + 21 - row, w + 4, 14));
            auto* dots = new RatingDots(content);
            dots->setAttribute(Qt::WA_TransparentForMouseEvents);
            // 47 points is the exact width RatingDots paints: four steps of 10 and a last dot of
            // 7.
            dots->setGeometry(up(w + 14, d + 22 - row, 47, 12));
            dots->setLevel(options.ratings[i].level);
        }
    } else {
        QLabel* lines = panelLabel(content, "", {.pixelSize = 10, .color = secondaryText()});
        lines->setText(linesText(options.lines, lines->fontMetrics(), 130));
        lines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lines->setGeometry(up(10, 6, 130, 30));
    }

    // The buttons are children of the card, not of the glass, whose content gets no mouse events,
    // and being made later they stack above it. Each has a fixed place, 24 points from the next,
    // so a missing button leaves its gap.
    const auto button = [&](double x, QImage image, IconHelp help, std::function<void()> tap) {
        auto* b = new IconButton({.image = std::move(image),
                                  .help = std::move(help),
                                  .size = {22, 22},
                                  .radius = 6,
                                  .tap = tap,
                                  .tips = options.tips},
                                 this);
        b->move(up(x, h - 28, 22, 22).topLeft());
        return b;
    };
    if (options.remove)
        removeButton_ = button(120, symbolImage("trash", 11, ratio),
                               {.title = "Elimina", .text = IconHelp::deleteText(), .guide = "piante-schede"},
                               std::move(options.remove));
    if (options.timeLapse)
        timeLapseButton_ = button(96, DrawnIcon::camera(15, {.pixelRatio = ratio}), IconHelp::timeLapse(),
                                  std::move(options.timeLapse));
    if (options.share)
        shareButton_ = button(72, symbolImage("square.and.arrow.up", 11, ratio), IconHelp::share(),
                              [this, share = std::move(options.share)] {
                                  if (shareButton_) share(shareButton_);
                              });
}

// The card lies several widgets deep in its panel, inside the grid and the scroll area, so the
// whole chain of parents is searched.
ShelfPanel* ShelfCard::shelf() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* panel = dynamic_cast<ShelfPanel*>(w)) return panel;
    return nullptr;
}

// The widget owns its effect and deletes the old one when another is set, so no pointer to it is
// kept. At full opacity the effect is removed and the card paints directly again.
void ShelfCard::setAlphaValue(double alpha) {
    if (alpha == alpha_) return;
    alpha_ = alpha;
    if (alpha >= 1) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(alpha);
    setGraphicsEffect(effect);
}

void ShelfCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    downAt_ = event->scenePosition();
    dragging_ = false;
    event->accept();
}

void ShelfCard::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Without a left press there is nothing to measure from, and once a drag runs further moves
    // must not start a second one.
    if (!downAt_ || dragging_) return;
    const QPointF moved = event->scenePosition() - *downAt_;
    // The distance is a straight line: a move of 3 and 3 is about 4.24 and starts the drag, 3 and
    // 2 is about 3.6 and does not.
    if (std::hypot(moved.x(), moved.y()) < dragDistance) return;
    startDrag(event->globalPosition().toPoint());
}

void ShelfCard::mouseReleaseEvent(QMouseEvent* event) {
    // Forgets the press and leaves dragging_ alone: a running drag is closed by dragEnded.
    downAt_.reset();
    event->accept();
}

// The card's state is set before the drag is started, so its callbacks find a drag under way
// however early they come. imageShown_ starts true each time, and the first move away from the
// shelf turns the picture off.
void ShelfCard::startDrag(QPoint global) {
    dragging_ = true;
    setAlphaValue(faded);
    imageShown_ = true;
    drags_.start({.from = this,
                  .strings = {{drag_.type, drag_.value}},
                  .picture = QPixmap::fromImage(picture_),
                  .pictureSize = {110, 110},
                  .global = global,
                  .events = {.movedTo = [this](QPoint at) { dragMoved(at); },
                             .ended = [this](QPoint, bool) { dragEnded(); }}});
}

// InAppDrag is told just when the visibility changes, not at every move; imageShown_ remembers
// what it was last told.
void ShelfCard::dragMoved(QPoint global) {
    if (imageOutside) {
        // imageOutside can be set while a drag runs, so a picture hidden by an earlier move is
        // brought back here.
        if (!imageShown_) {
            imageShown_ = true;
            drags_.showPicture(true);
        }
        return;
    }
    const ShelfPanel* panel = shelf();
    // A card that has left its shelf, or whose shelf is hidden, counts as outside, so the picture
    // is hidden.
    const bool over = panel && panel->isVisible() && panel->globalFrame().contains(global);
    if (over == imageShown_) return;
    imageShown_ = over;
    drags_.showPicture(over);
}

// The callback runs last, with the card opaque and its flags cleared, so it may refill the shelf
// and discard this card without the destructor cancelling a finished drag.
void ShelfCard::dragEnded() {
    downAt_.reset();
    dragging_ = false;
    setAlphaValue(1);
    if (ended) ended();
}

}  // namespace verdany

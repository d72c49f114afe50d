/*
 * Shows one plant's card and turns mouse and keyboard input into calls to the palette's callbacks.
 * The constructor builds the widgets once; apply then stores new values and passes them on, while
 * refreshBorder settles what depends on selection, hovering and editing. A left press ends as a
 * selection or as a drop, depending on how far the pointer moved vertically. Renaming runs from
 * beginRename to endRenameStep, and editingName_ keeps either from taking effect twice.
 */
#include "palette/plant_card_view.h"

#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "panels/glass_box.h"
#include "panels/icon_button.h"
#include "panels/level_bar.h"
#include "panels/symbol_image.h"
#include "platform/localization.h"
#include "render/drawn_icon.h"

namespace verdany {
namespace {

constexpr double cardHeight = 89;

// A frame given with y up inside the card, in Qt's y-down coordinates.
QRect up(double x, double y, double w, double h) {
    // Turns the bottom edge into a top edge: y 49 with height 14 gives 89 - 49 - 14 = 26.
    // Fractions are cut off.
    return QRect(static_cast<int>(x), static_cast<int>(cardHeight - y - h), static_cast<int>(w),
                 static_cast<int>(h));
}

QColor sage() {
    return GlassBox::dark() ? QColor::fromRgbF(0.61f, 0.75f, 0.57f) : QColor::fromRgbF(0.36f, 0.50f, 0.34f);
}

QColor rootsColor(CardLook::RootsColor kind) {
    switch (kind) {
        case CardLook::RootsColor::broken:
            return QColor::fromRgbF(0.85f, 0.22f, 0.18f);
        case CardLook::RootsColor::cracked:
            return QColor::fromRgbF(0.93f, 0.55f, 0.2f);
        // The whole pot's colour is returned after the switch, so a value outside the enumeration
        // gets a colour too.
        case CardLook::RootsColor::whole:
            break;
    }
    return QColor::fromRgbF(0.55f, 0.4f, 0.28f);
}

QColor secondaryText() {
    return GlassBox::dark() ? QColor(200, 200, 195) : QColor(100, 104, 100);
}

}  // namespace

PlantCardView::PlantCardView(PlantCard card, std::function<void(int64_t)> select, QWidget* parent,
                             InfoTip* tips)
    : QWidget(parent), onSelect(std::move(select)), card_(std::move(card)), box_(new GlassBox(16, this)) {
    resize(200, 89);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    QWidget* content = box_->content();
    const double ratio = devicePixelRatioF();
    name_ = new QLabel(content);
    QFont bold = name_->font();
    bold.setPixelSize(12);
    bold.setWeight(QFont::DemiBold);
    name_->setFont(bold);
    cycle_ = new QLabel(content);
    QFont small = cycle_->font();
    small.setPixelSize(10);
    cycle_->setFont(small);
    cycle_->setGeometry(up(12, 49, 176, 14));
    field_ = new QLineEdit(content);
    field_->setFont(bold);
    field_->hide();
    // The filter sees Escape before the field does.
    field_->installEventFilter(this);
    // Qt emits editingFinished on Return and when the field loses focus, so a click that takes the
    // focus elsewhere commits the name.
    connect(field_, &QLineEdit::editingFinished, this, [this] { endRenameStep(); });
    // Captures by reference, which works because it is called only inside the constructor. It
    // places a level bar with its symbol over the left end.
    const auto gauge = [&](double y, QColor color, const char* symbol) {
        auto* bar = new LevelBar(content);
        bar->setInfoTip(tips);
        bar->setGeometry(up(12, y, 172, 9));
        bar->setColor(color);
        auto* picture = new QLabel(content);
        picture->setGeometry(up(12, y - 1, 12, 12));
        QImage image = symbolImage(symbol, 9, ratio);
        // Without an image the gauge simply has no picture.
        if (!image.isNull()) {
            QImage inked = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&inked);
            // SourceIn keeps the symbol's transparency and replaces its colour, so the fill tints
            // only the drawn shape.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(inked.rect(), secondaryText());
            // Painting has to end before the image is turned into a pixmap.
            p.end();
            picture->setPixmap(QPixmap::fromImage(inked));
            picture->setAlignment(Qt::AlignCenter);
        }
        return bar;
    };
    water_ = gauge(35, QColor::fromRgbF(0.35f, 0.62f, 0.95f), "drop.fill");
    nutrients_ = gauge(22, QColor::fromRgbF(0.76f, 0.6f, 0.42f), "bag.fill");
    // A starting colour only; apply sets the one that fits the pot.
    roots_ = gauge(9, rootsColor(CardLook::RootsColor::whole), "square.bottomhalf.filled");
    water_->setHelp(CardLook::waterHelp());
    nutrients_->setHelp(CardLook::nutrientsHelp());
    // Buttons are 22 wide and placed 24 apart, from 74 to 170, so the last one ends at 192, 8
    // short of the card's edge.
    const auto button = [&](double x, QImage image, IconHelp help, std::function<void()> tap) {
        auto* b = new IconButton({.image = std::move(image),
                                  .help = std::move(help),
                                  .size = {22, 22},
                                  .radius = 6,
                                  .tap = std::move(tap),
                                  .tips = tips},
                                 content);
        b->move(up(x, 60, 22, 22).topLeft());
        return b;
    };
    gardener_ =
        button(74, symbolImage("leaf.arrow.triangle.circlepath", 10, ratio),
               {.title = "Chiama il giardiniere",
                .text = "La pianta è morta: il giardiniere taglia i rami secchi e la fa ripartire dal "
                        "ceppo (con conferma).",
                .guide = "cura-giardiniere"},
               [this] {
                   // The callback is tested at the tap, not here at construction, so the palette
                   // can assign it after creating the card. The id is likewise read from the
                   // current card_.
                   if (callGardener) callGardener(card_.id);
               });
    gardener_->tint = QColor(52, 168, 83);
    gift_ = button(
        98, symbolImage("gift", 10, ratio),
        {.title = "Regala",
         .text = "Regala questa pianta a un amico: partirà con tutta la sua storia e non sarà più tua.",
         .guide = "regalo-regala"},
        [this] {
            if (gift) gift(card_.id);
        });
    shareButton_ = button(122, symbolImage("square.and.arrow.up", 10, ratio), IconHelp::share(), [this] {
        // The button passes itself as the anchor; the member is read at the tap, when it has long
        // been assigned.
        if (share) share(card_.id, shareButton_);
    });
    camera_ = button(146, DrawnIcon::camera(15, {.pixelRatio = ratio}), IconHelp::timeLapse(), [this] {
        if (timeLapse) timeLapse(card_.id);
    });
    trash_ =
        button(170, symbolImage("trash", 10, ratio),
               {.title = "Elimina pianta", .text = IconHelp::deleteText(), .guide = "piante-schede"}, [this] {
                   if (deletePlant) deletePlant(card_.id);
               });
    setToolTip(QString::fromStdString(
        localized("Clic: scegli la pianta. Trascina in su o in giù: più davanti o più dietro")));
    // Must come after all the widgets exist, since apply touches them. Passing card_ makes its
    // assignment a self-assignment that keeps the values.
    apply(card_);
}

void PlantCardView::apply(const PlantCard& card) {
    // Stored first, because refreshBorder reads card_ and not the argument.
    card_ = card;
    cycle_->setText(QString::fromStdString(CardLook::dayText(card)));
    QPalette palette = cycle_->palette();
    palette.setColor(QPalette::WindowText, card.dead ? QColor(215, 50, 40) : secondaryText());
    cycle_->setPalette(palette);
    gardener_->setVisible(card.dead);
    water_->setLevel(card.water);
    nutrients_->setLevel(card.nutrients);
    roots_->setLevel(CardLook::rootsLevel(card));
    roots_->setColor(rootsColor(CardLook::rootsColor(card)));
    roots_->setHelp(CardLook::rootsHelp(card));
    refreshBorder();
    setAccessibleName(QString::fromStdString(CardLook::accessibleText(card)));
}

void PlantCardView::refreshBorder() {
    // The gardener button is not among these: it depends only on the plant being dead, and apply
    // handles it.
    const bool buttons = card_.selected || hovering_;
    for (IconButton* b : {trash_, camera_, shareButton_, gift_}) b->setVisible(buttons);
    if (!editingName_) {
        // The width must be set before the text is cut, as the cut uses it. Each call starts again
        // from the full name, so letters come back when the label widens.
        name_->setGeometry(up(12, 63, CardLook::nameWidth(card_, hovering_), 16));
        // Cut at its tail, so that what shows ends in an ellipsis rather than in half a letter.
        name_->setText(name_->fontMetrics().elidedText(QString::fromStdString(card_.name), Qt::ElideRight,
                                                       name_->width()));
    }
    box_->setBorder(sage(), card_.selected ? 1.5 : 0);
}

void PlantCardView::resizeEvent(QResizeEvent*) {
    box_->setGeometry(rect());
    box_->lower();
}

QPointF PlantCardView::inColumn(QPointF local) const {
    // A card moves under the pointer during a drag, so its local coordinates shift with it; the
    // parent's stay still.
    return parentWidget() ? mapToParent(local) : local;
}

void PlantCardView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Other buttons leave downAt_ unset, and the move and release handlers then do nothing for
    // them.
    if (!parentWidget() || event->button() != Qt::LeftButton) return;
    const QPointF at = inColumn(event->position());
    downAt_ = at;
    // The distance from the card's top to the pointer. Pressed at 250 on a card at 194 it is 56,
    // so a pointer at 270 asks for a top of 214.
    grab_ = at.y() - y();
    moved_ = false;
}

void PlantCardView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    // The name's frame is in the content's coordinates, hence the mapping below, and it is widened
    // by 4 on each side to be easier to hit. Qt sends the double-click in place of the second
    // press, so the first click has already selected the plant and the last release selects
    // nothing.
    const QRect around = name_->geometry().adjusted(-4, -4, 4, 4);
    if (around.contains(box_->content()->mapFrom(this, event->position().toPoint()))) {
        downAt_.reset();
        beginRename();
    }
}

void PlantCardView::mouseMoveEvent(QMouseEvent* event) {
    if (!downAt_) return;
    const double y = inColumn(event->position()).y();
    if (!moved_) {
        // Only vertical distance counts: 3 points are still a click, 4 start a drag. Once started,
        // it stays a drag even if the pointer returns.
        if (std::abs(y - downAt_->y()) < 4) return;
        moved_ = true;
        raise();
        setCursor(Qt::ClosedHandCursor);
    }
    // The card does not move itself; it reports the top it should have and leaves placing to the
    // callback.
    if (dragging) dragging(*this, y - grab_);
}

void PlantCardView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!downAt_) return;
    // The gesture is closed before any callback runs, so an event handled during the callback does
    // not continue it.
    downAt_.reset();
    if (moved_) {
        moved_ = false;
        unsetCursor();
        if (dropped) dropped(*this);
    } else if (onSelect) {
        onSelect(card_.id);
    }
}

void PlantCardView::enterEvent(QEnterEvent*) {
    hovering_ = true;
    refreshBorder();
}

void PlantCardView::leaveEvent(QEvent*) {
    hovering_ = false;
    refreshBorder();
}

void PlantCardView::beginRename() {
    // A second call would otherwise overwrite what has been typed.
    if (editingName_) return;
    editingName_ = true;
    // An earlier Escape leaves this set, which would discard the new name.
    cancelled_ = false;
    // Runs with editingName_ already set, so an apply made by the callback leaves the name label
    // alone, and the field then takes the latest name.
    if (startRename) startRename(*this);
    field_->setText(QString::fromStdString(card_.name));
    field_->setGeometry(up(8, 47, 184, 21));
    name_->hide();
    cycle_->hide();
    field_->show();
    field_->raise();
    field_->setFocus(Qt::MouseFocusReason);
    field_->selectAll();
}

void PlantCardView::cancelRename() {
    if (!editingName_) return;
    // Has to be set before the common ending, which reads it to skip the rename.
    cancelled_ = true;
    endRenameStep();
}

void PlantCardView::commitRename() {
    if (!editingName_) return;
    endRenameStep();
}

bool PlantCardView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelRename();
        // Returning true keeps Escape from reaching the field.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PlantCardView::endRenameStep() {
    if (!editingName_) return;
    // Cleared before the field is hidden, since losing focus can emit editingFinished and call
    // this method again; the guard above then returns.
    editingName_ = false;
    const std::string typed = field_->text().toStdString();
    // The field's bottom left corner on the screen, measured while the field is still shown.
    const QPoint near = field_->mapToGlobal(QPoint(0, field_->height()));
    field_->hide();
    field_->clearFocus();
    name_->show();
    cycle_->show();
    // With editing over, this cuts and shows the name again, including one that apply stored
    // meanwhile.
    refreshBorder();
    // Called for each ending, cancelled and refused ones included, before the outcome is known.
    if (endRename) endRename();
    // The text is compared as typed, so an added space still goes to rename. An accepted name is
    // not stored here: the label keeps the old one until apply brings the new.
    if (cancelled_ || typed == card_.name || !rename) return;
    if (const std::optional<std::string> message = rename(card_.id, typed)) {
        QApplication::beep();
        if (refused) refused(*message, near);
    }
}

}  // namespace verdany

/*
 * Builds the panel's column of controls and keeps it in step with the panel's choice. A handler
 * typically writes one field of the choice and asks the panel to refresh; refreshControls()
 * carries the choice back into the controls. While it does so refreshing_ is set, because a
 * slider's signal also fires when code moves it. The widgets are children of the view, and the
 * backdrop's detail is the one part that is made anew later.
 */
#include "timelapse-panel/options_column.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "panels/label_style.h"
#include "panels/symbol_image.h"
#include "platform/localization.h"
#include "timelapse-panel/choice_rules.h"
#include "timelapse-panel/media_symbols.h"
#include "timelapse-panel/panel_texts.h"
#include "timelapse-panel/placement.h"
#include "timelapse-panel/segmented.h"
#include "timelapse-panel/swatch.h"
#include "timelapse-panel/tile.h"
#include "timelapse-panel/time_lapse_mapping.h"
#include "timelapse-panel/time_lapse_panel.h"
#include "timelapse-panel/up_frame.h"

namespace verdany {
namespace {

using Choice = TimeLapseChoice;

// The side group of a plant drawn in 3D reaches 8 points below the column's frame, so the column's view
// is that much taller; every frame below is written from the frame's own bottom edge.
constexpr double kBelow = 8;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The label belongs to `parent`, which deletes it; the caller still has to give it a geometry.
QLabel* textLabel(QWidget* parent, const std::string& text, double size, QFont::Weight weight, QColor color,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(q(text), parent);
    l->setFont(systemFont(size, weight));
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    l->setAlignment(alignment);
    return l;
}

// A field that says when it takes and gives up the keyboard, so that Return means the typed length
// while it is typed.
class LengthField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Told true on gaining the keyboard and false on losing it; may be empty.
    std::function<void(bool)> editing;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (editing) editing(true);
    }
    void focusOutEvent(QFocusEvent* event) override {
        // The base class reports the end of editing from here, so the typed length is taken before
        // `editing` hears that typing is over.
        QLineEdit::focusOutEvent(event);
        if (editing) editing(false);
    }
};

// The leading whole number of a field's text, as a number field reads it ("12a4" is 12); 0 for none.
int64_t leadingNumber(const std::string& text) {
    int64_t n = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // A minus sign is read so that "-5" gives -5, which typedSeconds() answers by keeping the old
    // length, and not 5.
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    // Digits past the tenth are skipped, so a long run cannot overflow: twelve nines stop at
    // 9999999999, which is still far above the longest film.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (n < 1000000000) n = n * 10 + (text[i] - '0');
    return negative ? -n : n;
}

}  // namespace

// `view` must already have its final size, since each position is worked out from its height once,
// here.
OptionsColumn::OptionsColumn(TimeLapsePanel& panel, QWidget* view) : panel_(panel) {
    build(view);
}

OptionsColumn::~OptionsColumn() {
    // The controls may outlive the column a little (the window that holds them goes later), and a field
    // that loses the keyboard as it goes still says so.
    if (auto* field = static_cast<LengthField*>(durationField_.data())) {
        // The signals and the callback both reach back to this column, so both must be cut.
        field->disconnect();
        field->editing = nullptr;
    }
}

// Places the groups from top to bottom. `y` is the upper edge of the space still free, counted
// upwards from the bottom, and each group lowers it by what it used, so changing one step moves
// everything below it.
void OptionsColumn::build(QWidget* view) {
    QRect frame = view->geometry();
    frame.setHeight(frame.height() + int(kBelow));
    view->setGeometry(frame);
    const double H = view->height();
    // Adding kBelow makes y = 0 the frame's old bottom edge, and a y down to -8 still lies inside
    // the taller view.
    const auto at = [H](double x, double y, double w, double h) { return upFrame(H, x, y + kBelow, w, h); };
    // The old top edge: a view 600 high becomes 608, y starts at 600, and the first heading runs
    // from 584 to 599.
    double y = H - kBelow;
    // `drop` is how far the label's bottom lies below y. The heading leaves y as it is, so the
    // caller moves on by itself.
    const auto heading = [&](const std::string& text, double width = 160, double height = 15,
                             double drop = 16) {
        QLabel* l = textLabel(view, localized(text), 11, QFont::DemiBold, secondaryLabelColor());
        l->setGeometry(at(0, y - drop, width, height));
        return l;
    };
    // A control over the full width of 326; its keys are localized here, so callers pass the
    // untranslated words.
    const auto segmented = [&](const std::vector<std::string>& keys, double fontSize = 12) {
        std::vector<std::string> labels;
        for (const std::string& key : keys) labels.push_back(localized(key));
        auto* s = new Segmented(labels, fontSize, view);
        s->setGeometry(at(0, y - 26, 326, 26));
        return s;
    };

    heading("Formato");
    y -= 22;
    // The labels follow the order of TimeLapseOptions::allFormats, which formatChanged() indexes
    // with the selected segment.
    format_ = segmented({"Verticale 9:16", "Orizzontale", "Quadrato"});
    format_->changed = [this] { formatChanged(); };
    y -= 44;

    durationHint_ =
        textLabel(view, "", 11, QFont::Normal, tertiaryLabelColor(), Qt::AlignRight | Qt::AlignVCenter);
    durationHint_->setGeometry(at(120, y - 16, 206, 15));
    heading("Durata");
    y -= 22;
    std::vector<std::string> lengths;
    for (int64_t s : Choice::durations) lengths.push_back(std::to_string(s) + " s");
    // Made without the helper above: the lengths need no translation, and 228 of width leaves room
    // for the field at 238 and its "s" at 310.
    duration_ = new Segmented(lengths, 12, view);
    duration_->setGeometry(at(0, y - 26, 228, 26));
    duration_->changed = [this] { durationChanged(); };
    auto* field = new LengthField(view);
    durationField_ = field;
    field->setGeometry(at(238, y - 26 + 2, 68, 22));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFont(systemFont(13));
    // Only a click starts typing, so that the panel opens with the keys free for Return and the arrows.
    field->setFocusPolicy(Qt::ClickFocus);
    field->setToolTip(q(localizedFormat("Secondi del video, da %lld a %lld",
                                        {choice_rules::minSeconds, choice_rules::maxSeconds})));
    field->editing = [this](bool editing) { panel_.setReturnCreates(!editing); };
    // textEdited fires for the user's typing but not for setText(), so a refresh that fills the
    // field is not taken for typing.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [this](const QString& text) { durationEdited(text.toStdString()); });
    // Comes on Return and also when the field loses the keyboard.
    QObject::connect(field, &QLineEdit::editingFinished, field, [this] { durationTyped(); });
    textLabel(view, "s", 13, QFont::Normal, secondaryLabelColor())->setGeometry(at(310, y - 26 + 4, 16, 18));
    y -= 44;

    heading("Attrezzi");
    clockBox_ = new QCheckBox(q(localized("Orologio")), view);
    clockBox_->setFont(systemFont(12));
    clockBox_->setToolTip(
        q(localized("Orologio in basso a destra: le lancette girano mentre la pianta cresce, "
                    "sotto il giorno e ⏸ ▶ ⏩")));
    // The translated text decides the width, so the box is measured first and then set to end at
    // the right edge, 326.
    clockBox_->adjustSize();
    clockBox_->setGeometry(at(326 - clockBox_->width(), y - 18, clockBox_->width(), 18));
    // `clicked` does not fire on setChecked(), so this box needs no guard against a refresh.
    QObject::connect(clockBox_, &QCheckBox::clicked, clockBox_, [this] { clockChanged(); });
    y -= 22;
    toolsControl_ = segmented({"Nessuno", "Tagli", "Tutti"});
    toolsControl_->setToolTip(
        q(localized("Tagli: forbici, accetta, giardiniere e pala del rinvaso, con la pianta "
                    "ferma un momento. Tutti: anche acqua e concime")));
    toolsControl_->changed = [this] { toolsChanged(); };
    y -= 44;

    heading("Sfondo");
    y -= 22;
    backdrop_ = segmented({"Nessuno", "Colore", "Immagine"});
    backdrop_->changed = [this] { backdropChanged(); };
    y -= 44;
    // Only the holder is placed here; buildBackdropDetail() fills it according to the backdrop.
    backdropDetail_ = new QWidget(view);
    backdropDetail_->setGeometry(at(0, y - 84, 326, 92));
    y -= 96;

    heading("Icone");
    y -= 22;
    icons_ = segmented({"Nessuna", "Finte"});
    icons_->changed = [this] { iconsChanged(); };
    y -= 36;
    namesBox_ = new QCheckBox(q(localized("Con i nomi")), view);
    namesBox_->setFont(systemFont(12));
    namesBox_->setGeometry(at(0, y - 20, 200, 20));
    QObject::connect(namesBox_, &QCheckBox::clicked, namesBox_, [this] { namesChanged(); });
    y -= 26;
    iconsNote_ = textLabel(view, "", 10.5, QFont::Normal, tertiaryLabelColor(), Qt::AlignLeft | Qt::AlignTop);
    iconsNote_->setWordWrap(true);
    iconsNote_->setGeometry(at(0, y - 28, 326, 28));
    y -= 34;

    heading("Dimensione pianta");
    y -= 22;
    const auto leaf = [&](double size, const std::string& description, QRect where) {
        auto* image = new QLabel(view);
        QImage symbol = symbolImage("leaf", size, view->devicePixelRatioF());
        if (!symbol.isNull()) {
            // The template's black takes the secondary text colour.
            QImage tinted(symbol.size(), QImage::Format_ARGB32_Premultiplied);
            // The whole image is filled with the colour, then DestinationIn keeps it only as far
            // as the symbol covers it: where the symbol is half opaque, half the colour stays. The
            // symbol's own colour does not matter.
            tinted.fill(secondaryLabelColor());
            QPainter painter(&tinted);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(0, 0, symbol);
            painter.end();
            tinted.setDevicePixelRatio(view->devicePixelRatioF());
            image->setPixmap(QPixmap::fromImage(tinted));
        }
        image->setAlignment(Qt::AlignCenter);
        image->setAccessibleName(q(description));
        image->setGeometry(where);
    };
    leaf(10, "Più piccola", at(0, y - 24, 16, 20));
    zoomSlider_ = new QSlider(Qt::Horizontal, view);
    // The slider counts in thousandths, 400 to 1500, because it holds whole numbers only.
    zoomSlider_->setRange(int(choice_rules::minZoom * 1000), int(choice_rules::maxZoom * 1000));
    // Set before the signal is connected, so the starting value writes nothing to the choice.
    zoomSlider_->setValue(1000);
    zoomSlider_->setToolTip(q(localized("Misura della pianta nel video")));
    zoomSlider_->setGeometry(at(20, y - 24, 166, 22));
    // Without the guard, showing a zoom of 0.98765 as 988 would write 0.988 back.
    QObject::connect(zoomSlider_, &QSlider::valueChanged, zoomSlider_, [this] {
        if (!refreshing_) zoomChanged();
    });
    leaf(15, "Più grande", at(190, y - 24, 20, 20));
    centerButton_ = new QPushButton(q(localized("Al centro")), view);
    centerButton_->setFont(systemFont(11));
    centerButton_->setFocusPolicy(Qt::NoFocus);
    centerButton_->setGeometry(at(226, y - 25, 100, 24));
    QObject::connect(centerButton_, &QPushButton::clicked, centerButton_, [this] { centerTapped(); });
    y -= 42;

    // Narrow and set lower than the other headings, because it stands beside its menu and not
    // above it.
    heading("Musica", 60, 15, 20);
    musicPopup_ = new QComboBox(view);
    musicPopup_->setFont(systemFont(12));
    musicPopup_->setFocusPolicy(Qt::NoFocus);
    musicPopup_->setToolTip(
        q(localized("Musica sotto il video, ripetuta e sfumata alla fine (non nelle foto)")));
    musicPopup_->setGeometry(at(62, y - 26, 226, 26));
    // `activated` fires only when the user picks a line, so refreshMusic() may empty and refill
    // the menu freely.
    QObject::connect(musicPopup_, &QComboBox::activated, musicPopup_, [this] { musicChanged(); });
    musicPlay_ = new QToolButton(view);
    musicPlay_->setFocusPolicy(Qt::NoFocus);
    musicPlay_->setToolTip(q(localized("Ascolta")));
    musicPlay_->setGeometry(at(292, y - 25, 34, 24));
    QObject::connect(musicPlay_, &QToolButton::clicked, musicPlay_, [this] { panel_.musicPlayTapped(); });
    showMusicPlaying(false);
    y -= 40;

    // Everything that concerns the side is gathered in sideViews_, so that refreshSide() can hide
    // the group as a whole.
    sideViews_.push_back(heading("Lato"));
    y -= 22;
    sideControl_ = segmented({"Attuale", "Scegli lato", "Con rotazione", "Giro lento"}, 11);
    // In the order of the segments, which is also the order sideModeChanged() relies on.
    const char* tips[] = {"Lato attuale: la pianta non ruota, si vede solo dal lato di oggi",
                          ("Scegli lato: giri la pianta solo per il video, che verrà tutto da quel lato (la "
                           "pianta vera non cambia)"),
                          "Con rotazione: segue le rotazioni fatte alla pianta nel giardinaggio",
                          "Giro lento: la cinepresa gira piano attorno alla pianta mentre cresce"};
    for (int i = 0; i < 4; ++i) sideControl_->setToolTipOf(i, localized(tips[i]));
    sideControl_->changed = [this] { sideModeChanged(); };
    sideViews_.push_back(sideControl_);
    // The bottom edge shared by the note and by the slider with its hint: they take the same
    // space, and refreshSide() shows one or the other.
    const double b = y - 26 - 38;
    sideNote_ = textLabel(view, "", 10.5, QFont::Normal, tertiaryLabelColor(), Qt::AlignLeft | Qt::AlignTop);
    sideNote_->setWordWrap(true);
    sideNote_->setGeometry(at(0, b, 326, 32));
    sideSlider_ = new QSlider(Qt::Horizontal, view);
    sideSlider_->setRange(-180, 180);
    sideSlider_->setValue(0);
    sideSlider_->setToolTip(
        q(localized("Lato da cui si guarda la pianta nel video, da −180° a 180° (come il "
                    "cursore Lato del pannello di debug)")));
    sideSlider_->setGeometry(at(0, b + 14, 252, 22));
    QObject::connect(sideSlider_, &QSlider::valueChanged, sideSlider_, [this] {
        // The slider is moved even when no angle has been chosen; without the guard that would
        // store today's angle as a chosen one, rounded to whole degrees.
        if (!refreshing_) sideSliderChanged();
    });
    sideValue_ =
        textLabel(view, "", 12, QFont::Normal, secondaryLabelColor(), Qt::AlignRight | Qt::AlignVCenter);
    sideValue_->setFont(monospacedFont(12));
    sideValue_->setGeometry(at(258, b + 16, 68, 18));
    sideHint_ =
        textLabel(view, localized("Solo per il video. ← → a passi di 15°, o due dita sull'anteprima."), 10,
                  QFont::Normal, tertiaryLabelColor());
    sideHint_->setGeometry(at(0, b, 326, 13));
    sideViews_.insert(sideViews_.end(), {sideNote_, sideSlider_, sideValue_, sideHint_});
}

void OptionsColumn::setDurationHint(const std::string& text) {
    if (durationHint_) durationHint_->setText(q(text));
}

// The button shows what the next click does, not what is happening: the stop square while a track
// plays.
void OptionsColumn::showMusicPlaying(bool playing) {
    if (!musicPlay_) return;
    musicPlay_->setIcon(mediaSymbol(playing ? "stop.fill" : "play.fill", 12, labelColor()));
    musicPlay_->setAccessibleName(q(playing ? "Ferma" : "Ascolta"));
}

// Carries the choice into the controls and can run as often as needed. It is not purely a reader,
// though: refreshMusic() may drop a track that is gone.
void OptionsColumn::refreshControls() {
    refreshing_ = true;
    const Choice& c = panel_.choice();
    // A format name that matches none is shown as the first, while the choice keeps the name.
    int format = 0;
    for (size_t i = 0; i < TimeLapseOptions::allFormats.size(); ++i)
        if (TimeLapseOptions::rawValue(TimeLapseOptions::allFormats[i]) == c.format) {
            format = int(i);
            break;
        }
    format_->setSelected(format);
    // -1 stands for a typed length that is none of the presets.
    int length = -1;
    for (size_t i = 0; i < Choice::durations.size(); ++i)
        if (Choice::durations[i] == c.seconds) length = int(i);
    duration_->setSelected(length);
    // Left alone while the user types: "12a4" already counts as 124, and the refresh that follows
    // would replace the text under the cursor.
    if (!durationField_->hasFocus()) durationField_->setText(QString::number(c.seconds));
    // This cast and those below need the enum's values in the order of the control's segments.
    toolsControl_->setSelected(int(panel_.tools()));
    clockBox_->setChecked(c.clock);
    backdrop_->setSelected(int(c.backdrop));
    icons_->setSelected(int(c.icons));
    const bool fake = c.icons == Choice::Icons::fake;
    namesBox_->setEnabled(fake);
    // Shown unticked while there are no icons, though the choice keeps its own value for when they
    // return.
    namesBox_->setChecked(fake && c.names);
    zoomSlider_->setValue(int(std::lround(placement::zoomOf(c.place) * 1000)));
    refreshMusic();
    // Only a plant moved off the middle can be centred; a changed size alone leaves the button
    // disabled.
    centerButton_->setEnabled(c.place && (c.place->x != 0 || c.place->y != 0));
    refreshSide();
    buildBackdropDetail();
    iconsNote_->setText(fake ? q(localized("Cartelle e documenti inventati, in alto a destra.")) : QString());
    refreshing_ = false;
}

void OptionsColumn::refreshMusic() {
    Choice& c = panel_.choice();
    const std::optional<std::vector<Choice::MusicTrack>>& listed = panel_.musicShelf().tracks();
    // A folder that cannot be read now keeps the choice and the menu as they were.
    if (listed) musicTracks_ = *listed;
    if (listed && c.music) {
        bool held = false;
        for (const Choice::MusicTrack& track : musicTracks_) held = held || track.file == *c.music;
        // The folder was read and lacks the file, so the choice of it is dropped.
        if (!held) c.music.reset();
    }
    std::vector<std::string> items{localized("Nessuna")};
    for (const Choice::MusicTrack& track : musicTracks_) items.push_back(track.name);
    // Compared with what the menu was last filled with, so an unchanged list leaves it untouched.
    if (items != musicItems_) {
        musicPopup_->clear();
        for (const std::string& item : items) musicPopup_->addItem(q(item));
        musicItems_ = items;
    }
    int selected = 0;
    for (size_t i = 0; i < musicTracks_.size(); ++i)
        if (c.music && musicTracks_[i].file == *c.music) selected = int(i) + 1;
    // A choice kept while the folder could not be read stays chosen though the menu lacks it.
    if (c.music && selected == 0 && !listed) selected = -1;
    musicPopup_->setCurrentIndex(selected);
    musicPopup_->setEnabled(!musicTracks_.empty());
    musicPlay_->setEnabled(c.music.has_value());
}

void OptionsColumn::refreshSide() {
    const bool solid = panel_.isSolid();
    // Shows the whole group first; the slider's parts or the note are hidden again below, so the
    // order matters.
    for (QWidget* view : sideViews_) view->setVisible(solid);
    if (!solid) return;
    const Choice& c = panel_.choice();
    sideControl_->setSelected(int(c.side));
    const bool fixed = c.side == Choice::Side::fixed;
    sideSlider_->setVisible(fixed);
    sideValue_->setVisible(fixed);
    sideHint_->setVisible(fixed);
    sideNote_->setVisible(!fixed);
    // With no angle chosen yet, today's is shown but not stored.
    const double degrees = c.sideDegrees.value_or(panel_.todayDegrees());
    sideSlider_->setValue(int(std::lround(degrees)));
    sideValue_->setText(q(panel_texts::sideValue(degrees)));
    const char* note = "";
    switch (c.side) {
        case Choice::Side::current:
            note = "La pianta non ruota: si vede solo dal lato di oggi.";
            break;
        case Choice::Side::fixed:
            break;
        case Choice::Side::history:
            note = "La pianta gira come l'hai girata nel giardinaggio.";
            break;
        case Choice::Side::orbit:
            note = "La cinepresa gira piano attorno alla pianta mentre cresce.";
            break;
    }
    sideNote_->setText(*note ? q(localized(note)) : QString());
}

// Sums up what the backdrop's detail shows, for comparison with what is on screen. Anything new
// drawn there must enter here as well, or a change in it will not cause a rebuild.
OptionsColumn::DetailLook OptionsColumn::detailLook() const {
    const Choice& c = panel_.choice();
    const BackdropPictures& p = panel_.pictures();
    // The colour counts only while colours are shown; otherwise it is held at 0, so that it cannot
    // cause a rebuild.
    DetailLook look{.kind = int(c.backdrop), .color = c.backdrop == Choice::Backdrop::color ? c.color : 0};
    if (c.backdrop != Choice::Backdrop::picture) return look;
    const auto tile = [](const std::string& caption, const std::optional<QImage>& image, bool chosen) {
        // The cache key changes with the picture, so no pixels need comparing. A scene without its
        // picture reads "prato|-|0", and its arrival alone changes the text.
        return caption + "|" + (image ? std::to_string(image->cacheKey()) : "-") + "|" + (chosen ? "1" : "0");
    };
    for (const Choice::Scene& scene : Choice::scenes) {
        const auto found = p.scenePictures().find(std::string(scene.id));
        const std::optional<QImage> image =
            found != p.scenePictures().end() ? std::optional(found->second) : std::nullopt;
        look.tiles.push_back(tile(std::string(scene.id), image, c.scene == scene.id && image));
    }
    // The three states have different captions, so each needs its own word here.
    const std::string desktop = p.desktopPictureFailed()    ? "failed"
                                : p.desktopPictureLoading() ? "loading"
                                                            : "";
    look.tiles.push_back(
        tile(desktop, p.desktopPicture(), !c.scene && c.desktopPicture && p.desktopPicture().has_value()));
    // The path is part of the look because the tile's caption is made from its file name.
    look.tiles.push_back(tile(c.picturePath.value_or(""), p.filePicture(),
                              !c.scene && !c.desktopPicture && p.filePicture().has_value()));
    return look;
}

void OptionsColumn::buildBackdropDetail() {
    Choice& c = panel_.choice();
    BackdropPictures& p = panel_.pictures();
    // Asked before the look is taken, so that whatever it changes in the pictures' state is
    // already part of the comparison.
    p.picturesIfNeeded(c);
    const DetailLook look = detailLook();
    // The detail is rebuilt only when it would look different, so a drag on the preview, which
    // refreshes many times a second, makes no new widgets.
    if (shownLook_ == look) return;
    shownLook_ = look;
    ++detailBuilds_;
    // Deleted later and not at once, because a rebuild can begin in the click of one of these very
    // widgets, which must survive its own handler.
    for (QObject* child : backdropDetail_->children())
        if (child->isWidgetType()) static_cast<QWidget*>(child)->deleteLater();
    // Deletion waits for the event loop; until then the old widgets would show among the new ones.
    for (QWidget* child : backdropDetail_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->hide();
    // These lists point to the widgets just given up, so they must be emptied before the new ones
    // join.
    swatches_.clear();
    tiles_.clear();
    QWidget* detail = backdropDetail_;
    const double H = detail->height();
    // The click handlers below hold the panel and not the column, since a widget may outlive the
    // column.
    TimeLapsePanel& panel = panel_;
    switch (c.backdrop) {
        case Choice::Backdrop::none: {
            QLabel* note =
                textLabel(detail,
                          localized("Video trasparente, per montarlo altrove: un file .mov molto più "
                                    "pesante."),
                          10.5, QFont::Normal, tertiaryLabelColor(), Qt::AlignLeft | Qt::AlignTop);
            note->setWordWrap(true);
            note->setGeometry(upFrame(H, 0, 52, 326, 32));
            // A child added to a parent that is already visible stays hidden until it is shown.
            note->show();
            break;
        }
        case Choice::Backdrop::color:
            for (size_t i = 0; i < Choice::colors.size(); ++i) {
                auto* swatch = new Swatch(
                    time_lapse_mapping::backdropColor(int64_t(i)),
                    localized(std::string(Choice::colors[i].name)),
                    [&panel, i] {
                        panel.choice().color = int64_t(i);
                        panel.refresh(true);
                    },
                    detail);
                swatch->setChosen(int64_t(i) == c.color);
                // Steps of 46 with swatches 34 wide leave 12 between them: they start at 2, 48, 94
                // and so on.
                swatch->setGeometry(upFrame(H, 2 + 46 * double(i), 54, 34, 34));
                swatch->show();
                swatches_.push_back(swatch);
            }
            break;
        case Choice::Backdrop::picture: {
            int k = 0;
            const auto add = [&](Tile* tile) {
                // Steps of 55 with tiles 51 wide leave 4 between them; a sixth tile would end at
                // 275 + 51 = 326, the column's full width.
                tile->setGeometry(upFrame(H, 55 * k++, 0, 51, 88));
                tile->show();
                tiles_.push_back(tile);
            };
            for (const Choice::Scene& scene : Choice::scenes) {
                const std::string id(scene.id);
                const auto found = p.scenePictures().find(id);
                std::optional<QImage> image;
                if (found != p.scenePictures().end()) image = found->second;
                auto* tile = new Tile(
                    image, "", localized(std::string(scene.name)),
                    [&panel, id] {
                        // Looked up at the click, not when the tile was made: a scene cannot be
                        // chosen until its picture is there.
                        if (!panel.pictures().scenePictures().contains(id)) return;
                        panel.choice().scene = id;
                        panel.refresh(true);
                    },
                    detail);
                // A chosen scene whose picture is absent is not marked, here as in detailLook().
                tile->setChosen(c.scene == id && image.has_value());
                add(tile);
            }
            const std::string caption = p.desktopPictureFailed()    ? localized("Non disp.")
                                        : p.desktopPictureLoading() ? localized("Leggo…")
                                                                    : localized("Scrivania");
            auto* desktop = new Tile(
                p.desktopPicture(), "", caption,
                [&panel] {
                    if (!panel.pictures().desktopPicture()) return;
                    // A scene takes precedence over the desktop picture, so it has to be cleared
                    // for the flag to count.
                    panel.choice().scene.reset();
                    panel.choice().desktopPicture = true;
                    panel.refresh(true);
                },
                detail);
            desktop->setChosen(!c.scene && c.desktopPicture && p.desktopPicture().has_value());
            add(desktop);
            const bool file = p.filePicture().has_value();
            std::string fileCaption = "File…";
            if (file && c.picturePath)
                fileCaption = std::filesystem::path(*c.picturePath).filename().string();
            auto* chosenFile = new Tile(
                p.filePicture(), file ? "" : "plus", fileCaption,
                [&panel] {
                    // With no file picture held, the click asks for one; once there is one, the
                    // click selects it.
                    if (!panel.pictures().filePicture()) {
                        panel.choosePicture();
                        return;
                    }
                    panel.choice().scene.reset();
                    // No scene and no desktop picture together mean the chosen file; there is no
                    // flag of its own for it.
                    panel.choice().desktopPicture = false;
                    panel.refresh(true);
                },
                detail);
            chosenFile->setChosen(!c.scene && !c.desktopPicture && file);
            add(chosenFile);
            break;
        }
    }
}

void OptionsColumn::formatChanged() {
    // The index is kept within 0...2, so that no selection counts as the first format.
    const int i = std::max(0, format_->selected());
    panel_.choice().format = TimeLapseOptions::rawValue(TimeLapseOptions::allFormats[size_t(std::min(i, 2))]);
    panel_.refresh(true);
}

void OptionsColumn::durationChanged() {
    // Ends the typing of a length, which would otherwise write the field's text back.
    if (durationField_->hasFocus()) durationField_->clearFocus();
    const int i = std::max(0, duration_->selected());
    panel_.choice().seconds = Choice::durations[size_t(std::min(i, int(Choice::durations.size()) - 1))];
    panel_.refresh(false);
}

// Settles the length when typing ends: "2" becomes 3, "20000" becomes 9999, and an empty field
// reads as 0, which keeps the length in force.
void OptionsColumn::durationTyped() {
    const int64_t typed = leadingNumber(durationField_->text().toStdString());
    panel_.choice().seconds = choice_rules::typedSeconds(typed, panel_.choice().seconds);
    panel_.refresh(false);
}

// Follows the typing as far as it makes sense: on the way to "120" the "1" is ignored, then 12 and
// 120 are taken in turn.
void OptionsColumn::durationEdited(const std::string& text) {
    if (std::optional<int64_t> seconds = choice_rules::secondsWhileTyping(text)) {
        panel_.choice().seconds = *seconds;
        panel_.refresh(false);
    }
}

void OptionsColumn::toolsChanged() {
    const int i = toolsControl_->selected();
    // Whatever is neither the first nor the second segment means all tools.
    panel_.setTools(i == 0   ? TimeLapsePanel::Tools::none
                    : i == 1 ? TimeLapsePanel::Tools::cuts
                             : TimeLapsePanel::Tools::all);
    panel_.refresh(false);
}

void OptionsColumn::clockChanged() {
    panel_.choice().clock = clockBox_->isChecked();
    panel_.refresh(true);
}

void OptionsColumn::backdropChanged() {
    // Clamped so that the cast cannot make a value outside the enum, even with no segment
    // selected.
    const int i = std::clamp(backdrop_->selected(), 0, 2);
    panel_.choice().backdrop = static_cast<Choice::Backdrop>(i);
    panel_.refresh(true);
}

void OptionsColumn::iconsChanged() {
    const int i = std::clamp(icons_->selected(), 0, 1);
    panel_.choice().icons = static_cast<Choice::Icons>(i);
    panel_.refresh(true);
}

void OptionsColumn::namesChanged() {
    panel_.choice().names = namesBox_->isChecked();
    panel_.refresh(true);
}

void OptionsColumn::zoomChanged() {
    // Thousandths back to a factor: 1250 is 1.25. The panel's zoomTo() does the storing, so
    // nothing is written here.
    panel_.zoomTo(zoomSlider_->value() / 1000.0);
}

void OptionsColumn::centerTapped() {
    panel_.choice().place = placement::centred(panel_.choice().place);
    panel_.refresh(true);
}

void OptionsColumn::musicChanged() {
    const int i = musicPopup_->currentIndex();
    Choice& c = panel_.choice();
    if (i >= 1 && i <= int(musicTracks_.size())) {
        c.music = musicTracks_[size_t(i - 1)].file;
    } else {
        c.music.reset();
    }
    // A preview still playing belongs to the earlier choice.
    panel_.stopMusic();
    panel_.refresh(false);
}

void OptionsColumn::sideModeChanged() {
    Choice& c = panel_.choice();
    c.side = static_cast<Choice::Side>(std::clamp(sideControl_->selected(), 0, 3));
    // The first time, a chosen side starts from today's angle; an angle set earlier is taken up
    // again.
    if (c.side == Choice::Side::fixed && !c.sideDegrees) c.sideDegrees = panel_.todayDegrees();
    panel_.refresh(true);
}

void OptionsColumn::sideSliderChanged() {
    panel_.choice().sideDegrees = choice_rules::wrappedDegrees(double(sideSlider_->value()));
    panel_.refresh(true);
}

}  // namespace verdany

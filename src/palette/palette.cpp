/*
 * Shows the garden's tool bar and, beside it, a scrolling column with a card for each plant, and
 * opens the shelves and the speed picker next to them. Clicks go out through the services, while
 * the show functions and refresh bring the resulting state back onto the buttons and cards. cards_
 * and cardViews_ run in parallel, one view per card in row order. relayout places everything from
 * the saved corner, and moves of the palette save that corner and pull the open panel along.
 * buildBar must run before any show function, because it fills the button pointers they use.
 */
#include "palette/palette.h"

#include <algorithm>
#include <array>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/confirm_bubble.h"
#include "desktop/delete_question.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "desktop/prefs.h"
#include "desktop/species_card.h"
#include "garden/drag_types.h"
#include "garden/garden.h"
#include "garden/garden_view.h"
#include "garden/garden_window.h"
#include "palette/aside_plants.h"
#include "palette/capacity_level.h"
#include "palette/card_order.h"
#include "palette/flipped_stack.h"
#include "palette/palette_layout.h"
#include "palette/plant_card_view.h"
#include "palette/shelf_card.h"
#include "palette/shelf_panel.h"
#include "palette/speed_picker.h"
#include "panels/glass_box.h"
#include "panels/guide_bubble.h"
#include "panels/icon_button.h"
#include "panels/info_tip.h"
#include "panels/place_beside.h"
#include "panels/symbol_image.h"
#include "platform/desktop_coordinates.h"
#include "platform/localization.h"
#include "pots/pot_kind.h"
#include "render/drawn_icon.h"
#include "render/thumbnails.h"
#include "store/file_io.h"
#include "timelapse/tool_icons.h"

namespace verdany {
namespace {

// The tool bar's groups, top to bottom: end; the six tools; undo and leaves; the three shelves; speed,
// automatic care and gentle mode; guide and hover help.
constexpr std::array<int64_t, 6> barGroups{1, 6, 2, 3, 3, 2};

// Without a live QScreen the geometry is made up from the stored size with its corner at 0, 0, so
// the coordinate conversions below still have a rectangle to work with.
QRect screenGeometry(const DesktopScreen& screen) {
    if (screen.screen()) return screen.screen()->geometry();
    return {0, 0, static_cast<int>(screen.size().width), static_cast<int>(screen.size().height)};
}

// Copies the four numbers without turning the y axis; that is left to DesktopCoordinates.
QRectF toQRect(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

Rect fromQRect(const QRectF& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// The widest plant thumbnail read from the store, and its largest file; a larger one is not a
// thumbnail we wrote.
constexpr int thumbnailLimit = 2048;
// 8 << 20 is 8,388,608 bytes, or 8 MiB.
constexpr size_t thumbnailBytesLimit = 8 << 20;

// A stored `turboBack` of zero or more counts as a running turbo, and a negative one as none. Read
// afresh at each call, so nothing here has to be kept in step with the settings.
TurboState turboNow(const Settings& settings) {
    return {.running = settings.get(Prefs::turboBack) >= 0,
            .cyclesLeft = settings.get(PlantTime::turboCyclesSetting),
            .lastStart = settings.get(PlantTime::turboLastSetting)};
}

}  // namespace

// The palette is a child of the garden's window, not a window of its own. Its geometry is
// therefore in that window's coordinates, and parentWidget() can be used throughout without a null
// check.
Palette::Palette(Services services) : QWidget(&services.garden.window()), services_(std::move(services)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString::fromStdString(localized("Giardinaggio")));
    setAccessibleName(QString::fromStdString(localized("Palette del giardinaggio")));
    // A provisional size; the relayout at the end of the constructor sets the real one.
    resize(300, 400);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The keys stay with the garden: a click on a card would otherwise give them to the column.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setAttribute(Qt::WA_TranslucentBackground);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet("QScrollArea { background: transparent; } QScrollBar:vertical { width: 6px; }");
    column_ = new FlippedStack();
    // The scroll area takes ownership of the column. With resizing off it leaves the column's size
    // alone, so relayout has to set it whenever the number of cards changes.
    scroll_->setWidget(column_);
    scroll_->setWidgetResizable(false);
    bar_ = new GlassBox(26, this);

    // Comes before the show calls, which use the button pointers it fills, and before relayout,
    // which needs its bar height.
    buildBar();
    showTool(services_.garden.view().tool());
    showHideLeaves(services_.garden.hideLeaves());
    showSpeed(services_.time.speedIndex());
    showAutoCare(services_.autoCareOn && services_.autoCareOn(), services_.gentleOn && services_.gentleOn());
    showInfo();
    // Hover help switched on or off anywhere shows on the help button.
    infoTipsHeard_ = services_.settings.listen(Prefs::infoTips, [this](bool) { showInfo(); });
    // Undo starts out greyed; whoever keeps the undo list switches it on through setUndoEnabled.
    setUndoEnabled(false);
    relayout();
}

// Defined here, where the types of the shelf, the speed picker and the turbo bubble are complete
// and can be destroyed.
Palette::~Palette() = default;

// Collects the buttons as a list from top to bottom, then gives the i-th entry the i-th place of
// the layout. The list and `barGroups` must agree: the groups add up to 1 + 6 + 2 + 3 + 3 + 2 =
// 17, and 17 entries are pushed. A button added to one must be counted in the other, or the
// indexes run past the places or shift buttons into the wrong group.
void Palette::buildBar() {
    const double ratio = devicePixelRatioF();
    const auto symbol = [ratio](const char* name) { return symbolImage(name, 17, ratio); };
    Garden& garden = services_.garden;
    // `field` is the address of the member that should point to the finished button, null when no
    // one needs it later. A `tag` of -1 marks a button that is not a tool.
    struct Entry {
        QImage image;
        IconHelp help;
        std::function<void()> tap;
        IconButton** field = nullptr;
        int tag = -1;
        bool opensPanel = false;
    };
    // The tap keeps the tool by value and the garden by reference, as it runs long after this
    // function has returned. The tool's number becomes the tag that showTool compares.
    const auto tool = [&](Tool t, QImage image, IconHelp help) {
        return Entry{std::move(image), std::move(help), [&garden, t] { garden.select(t); }, nullptr,
                     static_cast<int>(t)};
    };
    std::vector<Entry> entries;
    entries.push_back({symbol("power"),
                       {.title = "Fine lavoro",
                        .key = "Esc",
                        .text = "Chiude il giardinaggio: le piante tornano sulla Scrivania, sotto le icone.",
                        .guide = "giardinaggio-aprire"},
                       [end = services_.endEditing] {
                           // Ending the mode drops this palette: it runs after the click is done with it.
                           if (end) QTimer::singleShot(0, qApp, end);
                       }});
    entries.push_back(
        tool(Tool::move, symbol("hand.raised"),
             {.title = "Sposta",
              .key = "1",
              .text = "Trascina una pianta, dal vaso o dal tronco: si sposta col suo vaso. Anche i "
                      "vasi vuoti; un vaso vuoto posato sulla palette si toglie.",
              .guide = "attrezzi-sposta"}));
    entries.push_back(tool(Tool::water, symbol("drop"),
                           {.title = "Acqua",
                            .key = "2",
                            .text = "Tieni premuto sopra un vaso: l'annaffiatoio si inclina e versa. La "
                                    "barretta azzurra nella scheda dice quanta acqua ha la pianta.",
                            .guide = "attrezzi-acqua"}));
    entries.push_back(tool(Tool::fertilizer, symbol("bag"),
                           {.title = "Concime",
                            .key = "3",
                            .text = "Tieni premuto sopra un vaso per versare il concime. La barretta marrone "
                                    "nella scheda dice quanto ne resta.",
                            .guide = "attrezzi-concime"}));
    entries.push_back(tool(Tool::scissors, symbol("scissors"),
                           {.title = "Forbici",
                            .key = "4",
                            .text = "Clic su un ramo per tagliarlo: il pezzo cade. Con le forbici in mano il "
                                    "tempo si ferma.",
                            .guide = "attrezzi-forbici"}));
    // Drawn in device pixels, then marked with the ratio so that it keeps its size in points: at
    // ratio 2 the drawing is asked for at 44 and shown at 22. If no drawing comes back, an empty
    // image stands in and the button still works.
    QImage axe = ToolIcons::axe(22 * ratio).value_or(QImage());
    axe.setDevicePixelRatio(ratio);
    entries.push_back(
        tool(Tool::saw, axe,
             {.title = "Accetta",
              .key = "5",
              .text = "Disegna una linea, anche curva (con Maiuscole tenuto premuto è dritta): "
                      "taglia tutti i rami che attraversa, anche di più piante. Con l'accetta in "
                      "mano il tempo si ferma.",
              .guide = "attrezzi-accetta"}));
    QImage shovel = ToolIcons::shovel(22 * ratio).value_or(QImage());
    shovel.setDevicePixelRatio(ratio);
    entries.push_back(
        tool(Tool::repot, shovel,
             {.title = "Rinvasa",
              .key = "6",
              .text = "Pianta e vaso si prendono separati: la pianta dal tronco (verde), il vaso "
                      "(bianco). Posa la pianta su un vaso vuoto, o porta un vaso sulla pianta. "
                      "Il tempo si ferma.",
              .guide = "attrezzi-rinvasa"}));
    // Getting the key itself back means no text was found for it, and the plain title is used
    // instead of showing the key.
    const std::string undoTitle = localized("palette.annulla");
    entries.push_back({symbol("arrow.uturn.backward"),
                       {.title = undoTitle == "palette.annulla" ? "Annulla" : undoTitle,
                        .key = "Ctrl+Z",
                        .text = "Torna indietro di un lavoro: tagli, acqua, concime, spostamenti. Quando la "
                                "pianta cresce di nuovo non si può più annullare.",
                        .guide = "giardinaggio-annulla"},
                       [this] {
                           if (services_.undo) services_.undo();
                       },
                       &undoButton_});
    // The help given here is provisional. The constructor calls showHideLeaves right after the bar
    // is built, and that sets the text for the current state; the speed, care, gentle and
    // information buttons are completed in the same way by their own show functions.
    entries.push_back({symbol("leaf"),
                       {.title = "Nascondi foglie", .guide = "giardinaggio-foglie"},
                       [&garden] { garden.setHideLeaves(!garden.hideLeaves()); },
                       &leavesButton_});
    entries.push_back(
        {DrawnIcon::pot(20, {.pixelRatio = ratio}),
         {.title = "Vasi disponibili",
          .text = "Apre e chiude i vasi: trascinane uno sulla Scrivania e resta lì vuoto, pronto "
                  "per una pianta nuova. Posato su una pianta, la rinvasa (con conferma).",
          .guide = "vasi-tipi"},
         [this] { toggleShelf(ShelfKind::pots); },
         &potButton_,
         -1,
         true});
    entries.push_back(
        {DrawnIcon::sprout(20, {.pixelRatio = ratio}),
         {.title = "Nuove piante",
          .text = "Apre e chiude le specie: trascina un germoglio in un vaso vuoto per piantarlo.",
          .guide = "piante-specie"},
         [this] { toggleShelf(ShelfKind::species); },
         &sproutButton_,
         -1,
         true});
    entries.push_back(
        {symbol("archivebox"),
         {.title = "Le tue piante",
          .text = "Apre e chiude le tue piante: trascinaci una pianta per conservarla (si ferma), "
                  "trascinala fuori per rimetterla.",
          .guide = "piante-da-parte"},
         [this] { toggleShelf(ShelfKind::plants); },
         &asideButton_,
         -1,
         true});
    // The first speed lends its triangles as a starting image; showSpeed replaces it with the
    // current one before the constructor ends.
    const PaletteSpeed& first = PaletteSpeed::all().front();
    entries.push_back(
        {DrawnIcon::speedTriangles({.rows = first.rows, .cols = first.cols}, 24, {.pixelRatio = ratio}),
         {.title = "Velocità", .guide = "tempo-velocita"},
         [this] { toggleSpeedPicker(); },
         &speedKey_});
    // The tap changes the setting and leaves the button alone: its look follows when showAutoCare
    // is called. Both functions are needed, one to read the state and one to set its opposite.
    entries.push_back({symbol("sprinkler.and.droplets"),
                       {.title = "Cura automatica", .guide = "cura-automatica"},
                       [this] {
                           if (services_.setAutoCare && services_.autoCareOn)
                               services_.setAutoCare(!services_.autoCareOn());
                       },
                       &autoButton_});
    entries.push_back({symbol("heart"),
                       {.title = "Modalità Gentile", .guide = "cura-gentile"},
                       [this] { toggleGentle(); },
                       &gentleButton_});
    entries.push_back(
        {symbol("g.circle"),
         {.title = "Guida", .text = "Apre l'indice della guida: tutto quello che si può fare con le piante."},
         [this] {
             if (services_.openGuide) {
                 services_.openGuide();
             } else {
                 log("guida: non c'è ancora");
             }
         }});
    entries.push_back({symbol("info.circle"),
                       {.title = "Informazioni", .guide = "giardinaggio-finestrelle"},
                       [this] {
                           const bool wasOn = services_.settings.get(Prefs::infoTips);
                           // An explanation already on screen would otherwise stay there after the
                           // help has been switched off.
                           if (wasOn) {
                               QToolTip::hideText();
                               if (services_.tips) services_.tips->hide();
                           }
                           // The button is not redrawn here: the listener set up in the
                           // constructor hears the change and calls showInfo.
                           services_.settings.set(Prefs::infoTips, !wasOn);
                       },
                       &infoButton_});

    const PaletteLayout::Bar layout = PaletteLayout::bar(barGroups);
    barHeight_ = layout.height;
    bar_->resize(static_cast<int>(PaletteLayout::barWidth), static_cast<int>(barHeight_));
    QWidget* content = bar_->content();
    // The layout measures y upward from the bar's foot, Qt downward from its top. In a bar 600
    // tall, a button at y 540 and 40 high lands at 600 - 540 - 40 = 20. Heights are cut to whole
    // pixels, so the lower bound of 1 keeps a separator half a point thick from vanishing.
    const auto down = [this](const Rect& r) {
        return QRect(static_cast<int>(r.x), static_cast<int>(std::round(barHeight_ - r.y - r.height)),
                     static_cast<int>(r.width), static_cast<int>(std::max(1.0, r.height)));
    };
    for (const Rect& line : layout.separators) {
        auto* separator = new QWidget(content);
        separator->setGeometry(down(line));
        separator->setAutoFillBackground(true);
        QPalette colors = separator->palette();
        // The colour is chosen once, while the bar is being built, for the look in force at that
        // moment.
        colors.setColor(QPalette::Window, GlassBox::dark() ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 40));
        separator->setPalette(colors);
    }
    // Image and tap are moved out of the entry, so the list is spent after this loop. The buttons
    // are owned by the bar's content widget, and the pointers kept below are only references to
    // them.
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        auto* button = new IconButton({.image = std::move(e.image),
                                       .help = e.help,
                                       .size = {44, 40},
                                       .radius = 10,
                                       .tap = std::move(e.tap),
                                       .tips = services_.tips},
                                      content);
        button->setGeometry(down(layout.buttons[i]));
        button->tag = e.tag;
        button->opensPanel = e.opensPanel;
        // Tool buttons are told apart by the tag alone, so the Tool values must not be negative.
        if (e.tag >= 0) toolButtons_.push_back(button);
        if (e.field) *e.field = button;
        barButtons_.push_back(button);
    }
    infoButton_->setAlwaysHelp(true);
}

// Laid out before it is shown, so it appears in its place, against the screen area as it is now.
// The cards are brought up to date afterwards; if the set of plants has changed, refresh lays the
// palette out once more.
void Palette::open() {
    relayout();
    QWidget::show();
    raise();
    refresh();
    const QPoint at = mapToGlobal(QPoint(0, 0));
    log(cFormat("palette: %d, %d, %d×%d", at.x(), at.y(), width(), height()));
}

// The palette is hidden and keeps its cards and state for the next open. closeShelf takes the
// speed picker away as well, since these panels are separate children of the garden's window and
// would not disappear with the palette.
void Palette::close() {
    closeShelf();
    QToolTip::hideText();
    if (services_.tips) services_.tips->hide();
    hide();
}

// Walks through all the tools, so choosing one also clears the one before.
void Palette::showTool(Tool tool) {
    for (IconButton* b : toolButtons_) b->setChosen(b->tag == static_cast<int>(tool));
}

void Palette::showHideLeaves(bool hidden) {
    leavesButton_->setChosen(hidden);
    leavesButton_->setHelp(hidden ? IconHelp{.title = "Mostra le foglie",
                                             .key = "F",
                                             .text = "Le foglie tornano al loro posto.",
                                             .guide = "giardinaggio-foglie"}
                                  : IconHelp{.title = "Nascondi foglie",
                                             .key = "F",
                                             .text = "Mostra solo il legno, per vedere bene dove tagliare.",
                                             .guide = "giardinaggio-foglie"});
}

void Palette::showAutoCare(bool autoCare, bool gentle) {
    autoButton_->setChosen(autoCare);
    autoButton_->setHelp({.title = "Cura automatica",
                          .text = autoCare ? "Accesa: le piante si annaffiano e si concimano da sole."
                                           : "Spenta: acqua e concime li dai tu. Clic per accenderla.",
                          .guide = "cura-automatica"});
    gentleButton_->setChosen(gentle);
    gentleButton_->setHelp({.title = "Modalità Gentile",
                            .text = gentle ? "Accesa: la sete si vede ma non fa danni."
                                           : "Spenta: senza acqua le piante perdono foglie e possono morire. "
                                             "Clic per accenderla.",
                            .guide = "cura-gentile"});
}

void Palette::showInfo() {
    const bool on = services_.settings.get(Prefs::infoTips);
    infoButton_->setChosen(on);
    infoButton_->setHelp(
        {.title = "Informazioni",
         .text = on ? "Accese: fermandoti su un'icona compare una spiegazione come questa. Clic "
                      "per spegnerle."
                    : "Spente. Clic per riaccendere le spiegazioni delle icone.",
         .guide = "giardinaggio-finestrelle"});
}

// The flag is stored first because showSpeed reads it for both the key and an open picker.
void Palette::showTimeStopped(bool stopped) {
    timeStopped_ = stopped;
    showSpeed(services_.time.speedIndex());
}

// Fading is set apart from enabling, so both change here together.
void Palette::setUndoEnabled(bool enabled) {
    undoButton_->setEnabled(enabled);
    undoButton_->setAlphaValue(enabled ? 1 : 0.35);
}

// The key's look depends on three things: the speed, whether time is stopped, and the turbo state
// in the settings. A pause sign replaces the triangles when speedKeyLook asks for one. An open
// picker gets the same values, so the two do not disagree; without a clock it is given 0 as the
// present time.
void Palette::showSpeed(int64_t speed) {
    const TurboState turbo = turboNow(services_.settings);
    const SpeedKeyLook look = speedKeyLook(speed, timeStopped_, turbo);
    const double ratio = devicePixelRatioF();
    speedKey_->setImage(
        look.pause ? DrawnIcon::speedPause(24, {.pixelRatio = ratio})
                   : DrawnIcon::speedTriangles({.rows = look.rows, .cols = look.cols, .filled = look.filled},
                                               24, {.pixelRatio = ratio}));
    speedKey_->setHelp(look.help);
    if (speedPicker_)
        speedPicker_->showState(speed, timeStopped_, turbo, services_.clock ? services_.clock() : 0);
}

// The same key opens and closes the picker, whose pointer is the record of whether it is open.
void Palette::toggleSpeedPicker() {
    if (speedPicker_) {
        closeSpeedPicker();
        return;
    }
    // The shelf and the picker are not open together: this closes the shelf, and openShelf closes
    // the picker through the same function.
    closeShelf();
    speedPicker_ = std::make_unique<SpeedPicker>(
        parentWidget(), SpeedPicker::Options{.current = services_.time.speedIndex(),
                                             .stopped = timeStopped_,
                                             .turbo = turboNow(services_.settings),
                                             .now = services_.clock ? services_.clock() : 0,
                                             .pick =
                                                 [this](const PaletteSpeed& speed) {
                                                     // The index is copied because the choice is carried
                                                     // out later, when the reference handed to this
                                                     // callback may no longer be valid.
                                                     const int64_t index = speed.index;
                                                     // The picker goes first: the speed's
                                                     // announcement refreshes this palette.
                                                     QTimer::singleShot(0, this, [this, index] {
                                                         closeSpeedPicker();
                                                         services_.time.setSpeed(index);
                                                     });
                                                 },
                                             .turbo_ =
                                                 [this] {
                                                     // Deferred for the same reason as a speed choice:
                                                     // closeSpeedPicker destroys the picker, which must
                                                     // not happen while its own callback is running.
                                                     QTimer::singleShot(0, this, [this] {
                                                         closeSpeedPicker();
                                                         askTurbo();
                                                     });
                                                 },
                                             .tips = services_.tips});
    // Needs `speedPicker_` to be set already, and runs before the picker is shown so that it does
    // not appear in a wrong place for a moment.
    const QRect global = placeSpeedPicker();
    speedPicker_->QWidget::show();
    speedPicker_->raise();
    speedKey_->setChosen(true);
    log(cFormat("selettore della velocità: %d, %d", global.x(), global.y()));
}

// Centres the picker vertically on the speed key and stands it beside the palette, within the
// visible area. With the key's centre at 500 and a picker 200 tall, the wanted edge is 500 - 100 =
// 400. The reckoning is done in desktop coordinates, then taken back to Qt's global ones and from
// there to the parent's, which a child widget's geometry uses.
QRect Palette::placeSpeedPicker() {
    const DesktopCoordinates coordinates(screenGeometry(services_.screen));
    const QPoint keyCentre = speedKey_->mapToGlobal(speedKey_->rect().center());
    const double centreY = coordinates.fromQt(QPointF(keyCentre)).y();
    const Rect place = placeBeside(desktopFrame(), {SpeedPicker::width(), SpeedPicker::height},
                                   centreY - SpeedPicker::height / 2, visibleFrame());
    const QRect global = coordinates.windowFrame(toQRect(place));
    speedPicker_->setGeometry(QRect(parentWidget()->mapFromGlobal(global.topLeft()), global.size()));
    return global;
}

// May be called with no picker open; the key is then simply cleared. The picker is deleted at
// once, not later, so its own callbacks have to reach this function through a timer.
void Palette::closeSpeedPicker() {
    if (speedPicker_) {
        speedPicker_->hide();
        speedPicker_.reset();
    }
    speedKey_->setChosen(false);
}

void Palette::askTurbo() {
    const auto plants = static_cast<int64_t>(services_.desk.plants().size());
    // The bubble is made at the first question and reused for later ones. Its answers hide it
    // without destroying it, which lets them hold a plain reference to it.
    if (!turboBubble_) turboBubble_ = std::make_unique<GuideBubble>(services_.stage);
    GuideBubble& bubble = *turboBubble_;
    PlantTime& time = services_.time;
    bubble.show(localized("Turbo"), turboQuestion(plants),
                {{.title = localized("Partiamo"),
                  .action =
                      [&bubble, &time] {
                          bubble.hide();
                          time.startTurbo();
                      }},
                 {.title = localized("Non ora"), .action = [&bubble] { bubble.hide(); }}},
                GuideBubble::Place::pointer(), {});
}

void Palette::toggleGentle() {
    // With either function absent the button does nothing, since the question depends on the state
    // and the answer changes it.
    if (!services_.gentleOn || !services_.setGentle) return;
    // The state is read once and kept by the answer. The change made is then the one the question
    // described, even if the mode was switched elsewhere while the bubble was open.
    const bool on = services_.gentleOn();
    const QRect button(gentleButton_->mapToGlobal(QPoint(0, 0)), gentleButton_->size());
    // Copied, so that the answer does not need the palette to be still there.
    const std::function<void(bool)> setGentle = services_.setGentle;
    services_.confirm.ask(
        {.title = localized(on ? "Spegnere la modalità Gentile?"
                               : "Confermi di voler attivare la modalità Gentile?"),
         .detail =
             localized(on ? "Senza acqua le piante perderanno foglie, smetteranno di crescere e potranno "
                            "morire."
                          : "Con questa modalità le tue piante non possono morire. Avranno sete se non le "
                            "innaffi e cresceranno lentamente senza concime, ma non moriranno."),
         .ok = localized(on ? "Spegni" : "Attiva"),
         .cancel = localized("Annulla"),
         .near = button.center(),
         .area = button},
        [setGentle, on](bool ok) {
            if (ok) setGentle(!on);
        });
}

// A click on the open shelf's own button closes it; a click on another shelf's button replaces it,
// because openShelf closes the old one itself.
void Palette::toggleShelf(ShelfKind kind) {
    if (shelf_ && shelf_->kind() == kind) {
        closeShelf();
    } else {
        openShelf(kind);
    }
}

// The plants case leaves the switch and shares the final return, so each path through the function
// gives a button.
IconButton* Palette::shelfButton(ShelfKind kind) const {
    switch (kind) {
        case ShelfKind::pots:
            return potButton_;
        case ShelfKind::species:
            return sproutButton_;
        case ShelfKind::plants:
            break;
    }
    return asideButton_;
}

// Opening begins by closing, which clears the three shelf buttons and the picker; only then is
// this shelf's button lit.
void Palette::openShelf(ShelfKind kind) {
    closeShelf();
    IconButton* anchor = shelfButton(kind);
    // The surroundings are passed as a function, not as values: the palette can move while the
    // shelf is open, and each call measures it anew.
    shelf_ = std::make_unique<ShelfPanel>(
        parentWidget(), ShelfPanel::Options{.kind = kind, .anchor = anchor, .surroundings = [this] {
                                                return ShelfPanel::Surroundings{
                                                    .screen = screenGeometry(services_.screen),
                                                    .visible = visibleFrame(),
                                                    .palette = desktopFrame()};
                                            }});
    switch (kind) {
        case ShelfKind::pots:
            shelf_->show(potCards());
            break;
        case ShelfKind::species:
            shelf_->show(speciesCards());
            break;
        case ShelfKind::plants:
            shelf_->show(plantCards());
            break;
    }
    // The class name is needed because the shelf's own show, which takes the cards, hides
    // QWidget's.
    shelf_->QWidget::show();
    shelf_->raise();
    anchor->setChosen(true);
    anchor->refreshLook();
    const QRect frame = shelf_->globalFrame();
    log(cFormat("scaffale %d: %d, %d, %d×%d", static_cast<int>(kind), frame.x(), frame.y(), frame.width(),
                frame.height()));
}

// Closes whichever panel is open and may be called when none is. The pointer is emptied at once
// and the widget deleted once control is back in the event loop, so openShelf can make a new shelf
// right away while the old one finishes its event.
void Palette::closeShelf() {
    if (shelf_) {
        // The shelf may be closed from inside one of its cards' events.
        shelf_->hide();
        shelf_.release()->deleteLater();
    }
    // Runs even without a shelf: showPotShelf can light the pot button on its own while something
    // is held over the palette.
    for (IconButton* b : {potButton_, sproutButton_, asideButton_}) b->setChosen(false);
    closeSpeedPicker();
}

// Rates the pot against the whole catalogue, not just those on display. The qualified name is
// needed, or the call would find this member again.
double Palette::capacityLevel(const PotKind& kind) {
    return verdany::capacityLevel(kind, PotKind::all());
}

std::vector<std::unique_ptr<ShelfCard>> Palette::potCards() {
    std::vector<std::unique_ptr<ShelfCard>> cards;
    const double ratio = devicePixelRatioF();
    for (const PotKind& kind : PotKind::all()) {
        // Left empty when there is no thumbnail maker; the card then has its placeholder sign to
        // show. The same holds for the sprouts in speciesCards.
        std::optional<QImage> image;
        if (services_.thumbnails) image = services_.thumbnails->pot(kind, {120, 96}, ratio);
        cards.push_back(std::make_unique<ShelfCard>(
            services_.garden.drags(),
            ShelfCard::Options{.image = std::move(image),
                               .placeholder = "hourglass",
                               .title = localized(kind.name),
                               .ratings = {{.label = localized("Capienza:"), .level = capacityLevel(kind)}},
                               .drag = {.type = potDragType, .value = kind.id},
                               .hint = localized("Trascinalo sulla Scrivania")}));
    }
    return cards;
}

std::vector<std::unique_ptr<ShelfCard>> Palette::speciesCards() {
    std::vector<std::unique_ptr<ShelfCard>> cards;
    for (const SpeciesCard& species : SpeciesCard::all()) {
        std::optional<QImage> image;
        if (services_.thumbnails) image = services_.thumbnails->sprout(species.species);
        // Kept in a local because both ends of the range below must come from one and the same
        // result.
        const auto ratings = species.ratings();
        auto card = std::make_unique<ShelfCard>(
            services_.garden.drags(),
            ShelfCard::Options{.image = std::move(image),
                               .placeholder = "hourglass",
                               .title = localized(species.species.name),
                               .ratings = {ratings.begin(), ratings.end()},
                               .drag = {.type = speciesDragType, .value = species.species.id},
                               .hint = localized("Trascinala in un vaso vuoto")});
        // A sprout stands smaller in its frame than a pot.
        QWidget* view = card->imageView();
        const QRectF frame(view->geometry());
        // 13% goes from each of the four sides, which leaves 74%: a frame 100 wide becomes 74 wide
        // and keeps its centre.
        const double dx = frame.width() * 0.13;
        const double dy = frame.height() * 0.13;
        view->setGeometry(frame.adjusted(dx, dy, -dx, -dy).toRect());
        cards.push_back(std::move(card));
    }
    return cards;
}

// Gives the stored picture of a plant set aside, or nothing if it has no path, cannot be read, is
// too large or does not decode. These cases need no handling by the caller, as the card falls back
// on its leaf placeholder.
std::optional<QImage> Palette::thumbnail(const PlantState& state) const {
    const std::optional<std::filesystem::path> url = services_.aside.thumbnailURL(state);
    if (!url) return std::nullopt;
    // The bytes come through the store's reader, which opens only a regular file and never blocks on
    // it, so that a pipe or a device planted under the name cannot stall the main thread, and reads
    // nothing larger than a thumbnail we wrote could be.
    const file_io::ReadResult file = file_io::readFile(*url, thumbnailBytesLimit);
    if (!file.ok()) return std::nullopt;
    // The array borrows the bytes without copying them, so `file` must stay alive until the reader
    // has finished; here both last to the end of the function.
    QByteArray bytes = QByteArray::fromRawData(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    // The size comes from the image's header, before any pixels are decoded. A small file can
    // declare an enormous picture, and this refuses it before memory is spent on it; a size that
    // cannot be told is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > thumbnailLimit || size.height() > thumbnailLimit)
        return std::nullopt;
    QImage image = reader.read();
    // A file with a good header may still be damaged further on, and the read then gives a null
    // image.
    if (image.isNull()) return std::nullopt;
    return image;
}

// Builds one card for each plant set aside. The callbacks keep their own copy of the plant's
// state, as they are called long after the loop variable has gone.
std::vector<std::unique_ptr<ShelfCard>> Palette::plantCards() {
    std::vector<std::unique_ptr<ShelfCard>> cards;
    for (const PlantState& state : services_.aside.list()) {
        auto card = std::make_unique<ShelfCard>(
            services_.garden.drags(),
            ShelfCard::Options{.image = thumbnail(state),
                               .placeholder = "leaf",
                               .title = AsidePlants::shownName(state),
                               .lines = {AsidePlants::speciesName(state) + " · " +
                                             localizedFormat("giorno %lld", {state.day()}),
                                         AsidePlants::potText(state)},
                               .drag = {.type = plantDragType, .value = state.id},
                               .hint = localized("Trascinala sulla Scrivania per rimetterla"),
                               .timeLapse =
                                   [this, state] {
                                       if (services_.openTimeLapse) {
                                           services_.openTimeLapse(state);
                                       } else {
                                           log("palette: il time-lapse non c'è ancora");
                                       }
                                   },
                               .share =
                                   [this, state](QWidget* anchor) {
                                       if (services_.shareMenu) {
                                           services_.shareMenu(state, anchor);
                                       } else {
                                           log("palette: la condivisione non c'è ancora");
                                       }
                                   },
                               .remove = [this, state] { deleteAside(state); },
                               .tips = services_.tips});
        card->imageOutside = true;
        // A plant taken out onto the desktop leaves the shelf once its drag is over.
        card->ended = [self = QPointer<Palette>(this)] {
            if (self) QTimer::singleShot(0, self.data(), [self] { self->reloadYourPlants(); });
        };
        cards.push_back(std::move(card));
    }
    return cards;
}

// Deletion has two waits, one for the answer and one for the store to finish, and the palette may
// go away during either. The guarded pointer is therefore tested after each. The shelf is reloaded
// from the completion callback, when the list no longer depends on a deletion still under way.
void Palette::deleteAside(const PlantState& state) {
    const QPointer<Palette> self(this);
    services_.confirm.ask(deleteQuestion(AsidePlants::shownName(state), state.day(),
                                         !state.potless.value_or(false), QCursor::pos()),
                          [self, state](bool yes) {
                              if (!yes || !self) return;
                              self->services_.aside.deleteAside(state, [self] {
                                  if (self) self->reloadYourPlants();
                              });
                          });
}

// Brings cards, speed and care buttons up to date from their sources. Tool, leaves and undo are
// not touched here; they have their own show functions.
void Palette::refresh() {
    // Qualified because the member plantCards, which makes the shelf's cards, would otherwise be
    // found in place of the one that reads the desk.
    showCards(verdany::plantCards(services_.desk));
    showSpeed(services_.time.speedIndex());
    showAutoCare(services_.autoCareOn && services_.autoCareOn(), services_.gentleOn && services_.gentleOn());
}

// Makes a view owned by the column and connects it to the palette. The view reports plants by id,
// and the plant is looked up when the action happens, since it may have left the desk after the
// card was drawn.
PlantCardView* Palette::makeCardView(const PlantCard& card) {
    Desk& desk = services_.desk;
    auto* view = new PlantCardView(
        card, [&desk](int64_t id) { desk.select(id); }, column_, services_.tips);
    view->dragging = [this](PlantCardView& v, double top) { drag(v, top); };
    view->dropped = [this](PlantCardView& v) { drop(v); };
    // Marks that a name is being typed, until endRename clears it.
    view->startRename = [this](PlantCardView&) { typing_ = true; };
    view->endRename = [this] {
        typing_ = false;
        // The garden takes the keys back once the field has let them go.
        GardenView* garden = &services_.garden.view();
        // The garden view is the timer's context, so nothing is called if it has gone by then.
        QTimer::singleShot(0, garden, [garden] { garden->setFocus(Qt::OtherFocusReason); });
    };
    view->rename = [this](int64_t id, const std::string& text) -> std::optional<std::string> {
        const std::shared_ptr<Plant> plant = services_.desk.plant(id);
        // A plant that left while its name was being typed is not renamed, and nothing is
        // returned.
        if (!plant) return std::nullopt;
        return services_.aside.rename(*plant, text);
    };
    view->refused = [this](const std::string& message, QPoint near) {
        services_.confirm.ask(
            {.title = localized("Nome non cambiato"), .detail = message, .ok = localized("OK"), .near = near},
            [](bool) {});
    };
    // Wraps a service so that it runs just for a plant still on the desk, and writes a log line if
    // the service is not there. The action is copied into the result. The text is kept as a bare
    // pointer, so it must be a literal or something else that lasts as long as the card.
    const auto live = [this](const std::function<void(int64_t)>& action, const char* what) {
        return [this, action, what](int64_t id) {
            if (!services_.desk.plant(id)) return;
            if (action) {
                action(id);
            } else {
                log(std::string("palette: ") + what + " non c'è ancora");
            }
        };
    };
    view->deletePlant = live(services_.deletePlant, "l'eliminazione");
    view->callGardener = live(services_.callGardener, "il giardiniere");
    view->timeLapse = live(services_.timeLapse, "il time-lapse");
    view->gift = live(services_.gift, "il regalo");
    // Written out instead of using `live`, because sharing also needs the widget its menu hangs
    // from.
    view->share = [this](int64_t id, QWidget* anchor) {
        if (!services_.desk.plant(id)) return;
        if (services_.share) {
            services_.share(id, anchor);
        } else {
            log("palette: la condivisione non c'è ancora");
        }
    };
    return view;
}

// Updates the column with as little rebuilding as it can. Equal lists change nothing; the same
// plants in the same order have just their altered cards refreshed; anything else, including a
// mere change of order, discards the views and builds new ones. Keeping the views matters during
// ordinary refreshes, as a card may be in the middle of a drag or a rename.
void Palette::showCards(const std::vector<PlantCard>& cards) {
    if (cards == cards_) return;
    const auto selectedIndex = [](const std::vector<PlantCard>& list) -> std::optional<size_t> {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].selected) return i;
        return std::nullopt;
    };
    // Taken before `cards_` is overwritten, since the scrolling decision at the end compares old
    // and new.
    const std::optional<size_t> previous = selectedIndex(cards_);
    // The sizes are compared first because std::equal, given only the start of the second list,
    // would read past its end if that were shorter.
    const bool sameIDs = cards.size() == cards_.size() &&
                         std::equal(cards.begin(), cards.end(), cards_.begin(),
                                    [](const PlantCard& a, const PlantCard& b) { return a.id == b.id; });
    if (sameIDs) {
        // Relies on the views standing in the same order as the old cards. The comparison has to
        // come before `cards_` is replaced, or no difference would be left to find.
        for (size_t i = 0; i < cards.size(); ++i)
            if (!(cards_[i] == cards[i])) cardViews_[i]->apply(cards[i]);
        cards_ = cards;
    } else {
        // A card may be rebuilt from inside its own mouse handler (a drop reorders the plants).
        for (PlantCardView* view : cardViews_) {
            // Hidden at once, as deletion waits for the event loop and the old card would
            // otherwise lie among the new ones until then.
            view->hide();
            view->deleteLater();
        }
        cardViews_.clear();
        for (const PlantCard& card : cards) {
            PlantCardView* view = makeCardView(card);
            // Qt does not show a child added to a parent that is already visible, so each new view
            // is shown explicitly.
            view->show();
            cardViews_.push_back(view);
        }
        cards_ = cards;
        // Needed just in this branch: the number of cards, and with it the column's height and the
        // palette's frame, may have changed.
        relayout();
    }
    const std::optional<size_t> now = selectedIndex(cards_);
    // Scrolls when the selection moved or the views were rebuilt, but not when a card merely
    // changed. If card 2 stays selected while its contents alter, the column remains where the
    // user scrolled it.
    if (now && (!previous || *previous != *now || !sameIDs)) scrollToSelected(previous);
}

// Finds the selected card in `cards_` and lets the layout work out the offset from its row, the
// present offset and the two heights. The argument is not used. With nothing selected the column
// stays put.
void Palette::scrollToSelected(std::optional<size_t>) {
    for (size_t i = 0; i < cards_.size(); ++i) {
        if (!cards_[i].selected) continue;
        QScrollBar* bar = scroll_->verticalScrollBar();
        const double offset = PaletteLayout::scrollToCard(static_cast<int64_t>(i), bar->value(),
                                                          scroll_->viewport()->height(), column_->height());
        bar->setValue(static_cast<int>(std::round(offset)));
        return;
    }
}

double Palette::scrollOffset() const {
    return scroll_->verticalScrollBar()->value();
}

// Moves the held card with the pointer and slides the others aside to show where it would land.
// Just positions change: cardViews_ and the plant order keep the old sequence until the drop, so
// the held card's index stays the same throughout. With three cards and card 0 held at 100, the
// row is round(100 / 97) = 1 and the order 1, 0, 2: card 1 slides to 0 and card 2 is already at
// its place, 194.
void Palette::drag(PlantCardView& view, double top) {
    const auto n = static_cast<int64_t>(cardViews_.size());
    const auto it = std::find(cardViews_.begin(), cardViews_.end(), &view);
    // The view may have been replaced while it was held; a card no longer in the list has no row.
    if (it == cardViews_.end()) return;
    const auto dragged = static_cast<int64_t>(it - cardViews_.begin());
    const double clamped = CardOrder::clampedTop(top, n);
    view.move(0, static_cast<int>(std::round(clamped)));
    const std::vector<int64_t> order = CardOrder::dragOrder(dragged, clamped, n);
    for (size_t row = 0; row < order.size(); ++row) {
        PlantCardView* other = cardViews_[static_cast<size_t>(order[row])];
        // The held card follows the pointer and must not be drawn into its row while it is still
        // being carried.
        if (other == &view) continue;
        const QPoint target(0, static_cast<int>(PaletteLayout::rowPitch * static_cast<double>(row)));
        // Skipping cards already in place avoids starting an animation for each of them at every
        // pointer movement.
        if (other->pos() == target) continue;
        // No start value is set, so the slide begins wherever the card happens to be. The card
        // owns the animation, which therefore cannot outlive it.
        auto* slide = new QPropertyAnimation(other, "pos", other);
        slide->setDuration(150);
        slide->setEndValue(target);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// Works out the landing row from where drag left the view, then asks the desk for that many single
// moves. A card let go at 150 gives round(150 / 97) = 2; if it came from row 0, that is two moves
// toward the back.
void Palette::drop(PlantCardView& view) {
    const auto n = static_cast<int64_t>(cardViews_.size());
    const auto it = std::find(cardViews_.begin(), cardViews_.end(), &view);
    if (it == cardViews_.end()) return;
    const auto from = static_cast<int64_t>(it - cardViews_.begin());
    const int64_t to = CardOrder::slot(view.y(), n);
    // Fetched before any move, and held by a shared pointer: reordering can rebuild the cards, so
    // the view is not used again after this point.
    const std::shared_ptr<Plant> plant = services_.desk.plant(view.card().id);
    const CardOrder::Reorder move = CardOrder::reorder(from, to);
    // A card dropped into its own row, or one whose plant has gone, leaves the order alone. The
    // layout puts the views back, as the held one may lie a few points off its row.
    if (move.steps == 0 || !plant) {
        relayout();
        return;
    }
    for (int64_t i = 0; i < move.steps; ++i) services_.desk.reorder(*plant, move.by);
}

// The part of the screen that panels and taskbars leave free, in desktop coordinates. Without a
// live screen the whole made-up rectangle counts as free.
Rect Palette::visibleFrame() const {
    const DesktopCoordinates coordinates(screenGeometry(services_.screen));
    const QRect usable =
        services_.screen.screen() ? services_.screen.screen()->availableGeometry() : coordinates.screen();
    return fromQRect(coordinates.fromQt(QRectF(usable)));
}

// The palette's frame in desktop coordinates, the form the layout and the panels beside it work
// with. It goes through global coordinates because the palette's own position is relative to the
// garden's window.
Rect Palette::desktopFrame() const {
    const DesktopCoordinates coordinates(screenGeometry(services_.screen));
    return fromQRect(coordinates.fromQt(QRectF(QRect(mapToGlobal(QPoint(0, 0)), size()))));
}

// The reverse of desktopFrame: from desktop coordinates to global ones, then into those of the
// garden's window.
void Palette::setDesktopFrame(const Rect& frame) {
    const DesktopCoordinates coordinates(screenGeometry(services_.screen));
    const QRect global = coordinates.windowFrame(toQRect(frame));
    setGeometry(QRect(parentWidget()->mapFromGlobal(global.topLeft()), global.size()));
}

// Places cards, column, scroll view, bar and palette for the current number of plants. The corner
// is the saved one if savedTopLeft accepts it for the visible area, otherwise the default. Safe to
// repeat: nothing is moved relative to its present place, so calling it also undoes what a drag
// has shifted.
void Palette::relayout() {
    const Rect visible = visibleFrame();
    const auto n = static_cast<int64_t>(cardViews_.size());
    // Used just for the default corner. With no plants the palette is as wide as the bar;
    // otherwise a gap of 8 and the cards are added.
    const double width =
        n == 0 ? PaletteLayout::barWidth : PaletteLayout::barWidth + 8 + PaletteLayout::cardWidth;
    const std::optional<Point> saved =
        PaletteLayout::savedTopLeft(services_.settings.get(paletteTopLeft), visible);
    const Point corner = saved.value_or(PaletteLayout::defaultTopLeft(width, visible));
    const PaletteLayout::Placement p = PaletteLayout::place(n, barHeight_, corner, visible);
    for (size_t i = 0; i < cardViews_.size(); ++i) {
        const Rect& r = p.cards[i];
        cardViews_[i]->setGeometry(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                                   static_cast<int>(r.height));
    }
    // The column gets its full height and the scroll view just the part that fits, and the
    // difference is what can be scrolled.
    column_->resize(static_cast<int>(p.column.width), static_cast<int>(p.column.height));
    // The scroll view hangs from the palette's top: y up inside a window `barHeight` tall.
    scroll_->setGeometry(static_cast<int>(p.scroll.x),
                         static_cast<int>(barHeight_ - p.scroll.y - p.scroll.height),
                         static_cast<int>(p.scroll.width), static_cast<int>(p.scroll.height));
    scroll_->setVisible(n > 0);
    bar_->setGeometry(0, 0, static_cast<int>(p.bar.width), static_cast<int>(p.bar.height));
    // While this is set, moveEvent does not save: the move is the layout's, not the user's. The
    // position is saved once below, after the frame is in place, so what is stored is the corner
    // the palette really got.
    placing_ = true;
    setDesktopFrame(p.frame);
    placing_ = false;
    savePosition();
}

// Desktop y runs upward, so the top left corner is the smallest x with the largest y. relayout
// reads this text back as its starting corner.
void Palette::savePosition() {
    const Rect frame = desktopFrame();
    services_.settings.set(paletteTopLeft, PaletteLayout::pointText({frame.minX(), frame.maxY()}));
}

// Any move other than the layout's is saved as it happens, so a drag needs no step at its end. An
// open panel follows in both cases.
void Palette::moveEvent(QMoveEvent*) {
    if (!placing_) savePosition();
    followFrame();
}

void Palette::resizeEvent(QResizeEvent*) {
    followFrame();
}

// The shelf repositions itself from the surroundings it was given, while the picker is placed from
// here.
void Palette::followFrame() {
    if (shelf_ && shelf_->isVisible()) shelf_->follow();
    if (speedPicker_) placeSpeedPicker();
}

// Remembers where inside the palette the press fell. The event is accepted whichever button it is,
// so that it does not reach the garden behind.
void Palette::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressOffset_ = event->position().toPoint();
    event->accept();
}

// Keeps the pressed point under the pointer. Pressed at 10, 20 with the pointer now at 500, 300 on
// the screen, the palette's corner goes to 490, 280, which is then turned into the parent's
// coordinates. The global position is used because the local one shifts as the palette itself
// moves.
void Palette::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(parentWidget()->mapFromGlobal(event->globalPosition().toPoint() - pressOffset_));
}

// Accepts a null panel, which is how a closed shelf or picker is passed in, and counts a hidden
// one as absent. It tests the rectangle alone and does not notice something lying on top.
bool Palette::onWindow(const QWidget* panel, QPoint global) const {
    return panel && panel->isVisible() &&
           QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()).contains(global);
}

// True over the palette or either panel, whatever overlaps them.
bool Palette::covers(QPoint global) const {
    return onWindow(this, global) || onWindow(shelf_.get(), global) || onWindow(speedPicker_.get(), global);
}

// The speed picker counts as an open shelf here.
bool Palette::shelfOpen() const {
    return shelf_ || speedPicker_;
}

// Stricter than covers: the palette must also be the topmost widget at the point. The garden's
// window is asked for its deepest child there, which has to be the palette or something inside it.
// If no child is found the answer is no.
bool Palette::onPalette(QPoint global) const {
    if (!onWindow(this, global)) return false;
    // A panel standing over the palette takes the point.
    QWidget* garden = parentWidget();
    const QWidget* top = garden->childAt(garden->mapFromGlobal(global));
    return top == this || isAncestorOf(top);
}

// An open pot shelf counts as part of the palette here; the species and plant shelves do not,
// apart from where the palette lies beneath them.
bool Palette::overPalette(QPoint global) const {
    if (!isVisible()) return false;
    if (shelf_ && shelf_->kind() == ShelfKind::pots && onWindow(shelf_.get(), global)) return true;
    return onWindow(this, global);
}

// True just while the shelf of plants set aside is the open one, since there is a single shelf at
// a time.
bool Palette::overYourPlants(QPoint global) const {
    return shelf_ && shelf_->kind() == ShelfKind::plants && onWindow(shelf_.get(), global);
}

// Shows whether a carried thing is over the pots: on the shelf if it is open, otherwise on its
// button. In the second case the caller must call again with false to clear the button, unless
// closeShelf does so first.
void Palette::showPotShelf(bool over) {
    if (shelf_ && shelf_->kind() == ShelfKind::pots) {
        shelf_->setHighlighted(over);
        return;
    }
    potButton_->setChosen(over);
    potButton_->refreshLook();
}

void Palette::highlightYourPlants(bool over) {
    if (shelf_ && shelf_->kind() == ShelfKind::plants) shelf_->setHighlighted(over);
}

// With that shelf closed there is nothing to do, because openShelf reads the list afresh.
void Palette::reloadYourPlants() {
    if (shelf_ && shelf_->kind() == ShelfKind::plants) shelf_->show(plantCards());
}

bool Palette::isShelfButton(QPoint global) const {
    if (!onWindow(this, global)) return false;
    // The child found is the deepest one, which may be a part inside a button, so the search
    // climbs through the parents until it meets a button or the palette itself. The speed key
    // counts too, as it opens a panel in the same way.
    for (const QWidget* w = childAt(mapFromGlobal(global)); w && w != this; w = w->parentWidget())
        if (w == potButton_ || w == sproutButton_ || w == asideButton_ || w == speedKey_) return true;
    return false;
}

// Called with true to put the shelf behind the garden view and with false to bring it back in
// front. Without a visible shelf neither does anything.
void Palette::lowerShelf(bool under) {
    if (!shelf_ || !shelf_->isVisible()) return;
    // Under the garden view, which is clear where nothing is drawn, the shelf still shows while the
    // carried thing is drawn over it.
    if (under) {
        // Qt stacks a widget under another only if both have the same parent, which is why the
        // shelf must remain a direct child of the garden view's own parent.
        shelf_->stackUnder(&services_.garden.view());
    } else {
        shelf_->raise();
    }
}

}  // namespace verdany

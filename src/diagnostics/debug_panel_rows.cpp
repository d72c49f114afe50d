// The column of the debug panel: its sections and rows from the top, each control with the value it
// starts from. What a control does is in debug_panel_actions.cpp.

#include <numbers>
#include <span>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_light.h"
#include "desktop/flower_ground.h"
#include "desktop/garden_hooks.h"
#include "desktop/lati.h"
#include "desktop/leaf_fall.h"
#include "desktop/plant.h"
#include "desktop/plant_care.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "desktop/prefs.h"
#include "desktop/speed.h"
#include "diagnostics/action_button.h"
#include "diagnostics/debug_panel.h"
#include "diagnostics/debug_panel_values.h"
#include "diagnostics/value_slider.h"
#include "platform/settings.h"

namespace verdany {
namespace {

// The label has no parent yet; the layout that takes it in gives it one, and with that its owner.
QLabel* heading(const std::string& title) {
    auto* label = new QLabel(QString::fromStdString(title));
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSize(12);
    label->setFont(bold);
    return label;
}

QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(DebugPanel::columnWidth);
    return line;
}

// A fixed-pitch font gives every digit the same width, so numbers that change in place do not
// shift the text beside them.
void useDigits(QLabel* label) {
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSize(11);
    label->setFont(digits);
}

// The column's rows stand 6 points apart, or `spacing` from the row above; the layout's own spacing is
// 0 so that one gap can be narrower than the rest.
void add(QWidget* column, QWidget* view, int spacing = 6) {
    // The cast is unchecked: `column` must already carry the QVBoxLayout that `build` installs,
    // before a section adds its first row.
    auto* layout = static_cast<QVBoxLayout*>(column->layout());
    // The first view gets no gap, since the top margin already stands above it. Gaps count as
    // layout items too: three rows make five items, view, gap, view, gap, view.
    if (layout->count() > 0) layout->addSpacing(spacing);
    layout->addWidget(view);
}

// Makes one title per value in the same order, so a position in the popup is also the index into
// the options it came from. `format` must take exactly one double.
std::vector<std::string> titles(std::span<const double> values, const char* format) {
    std::vector<std::string> out;
    for (double value : values) out.push_back(cFormat(format, value));
    return out;
}

}  // namespace

// Assembles the column from the top down. The text labels, bars, popups and play button are
// members that must exist before this runs; the sliders and check boxes kept as members are made
// on the way by the sections.
QWidget* DebugPanel::build() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->setSpacing(0);
    // Margins of 12 on both sides of the 380 point column leave 356 for the rows, which is
    // `columnWidth`. Change one of the three and the others must follow.
    layout->setContentsMargins(12, 12, 12, 12);
    column->setFixedWidth(width);
    // The fixed width keeps a long text from widening the column; these three labels take the full
    // row.
    for (QLabel* wrapping : {plantText_, allText_, iconStatus_}) {
        useDigits(wrapping);
        wrapping->setFixedWidth(columnWidth);
    }
    useDigits(passage_);
    for (QLabel* quiet : {iconStatus_, passage_}) quiet->setForegroundRole(QPalette::PlaceholderText);
    for (QProgressBar* bar : {waterBar_, nutrientBar_}) {
        // QProgressBar counts in whole numbers, so a range of 1000 shows a level in steps of a
        // tenth of a percent.
        bar->setRange(0, 1000);
        bar->setTextVisible(false);
        bar->setFixedWidth(100);
    }
    // Each section appends its rows below those already there, so the order of these calls is the
    // order on screen.
    buildTime(column);
    buildPlant(column);
    buildCare(column);
    build3D(column);
    buildTogether(column);
    buildLight(column);
    buildDrawing(column);
    buildState(column);
    return column;
}

void DebugPanel::buildTime(QWidget* column) {
    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(heading("Tempo"));
    line->addWidget(passage_);
    // The stretch takes the rest of the line and keeps the live text next to the heading, whatever
    // its length.
    line->addStretch(1);
    add(column, header);

    connect(playButton_, &QPushButton::clicked, this, [this] { playPressed(); });
    std::vector<std::string> speeds;
    // The popup lists speeds in menu order, so a position in it is not a speed index. The action
    // below looks the position up in the same order to get the index that `setSpeed` takes.
    for (int64_t index : Speed::menuOrder()) speeds.push_back(Speed::at(index).label);
    popup(speedPopup_, speeds, speedPosition(),
          [this](int64_t position) { services_.time.setSpeed(Speed::menuOrder()[size_t(position)]); });
    add(column, row("", {playButton_, speedPopup_}));

    std::vector<QWidget*> steps;
    // Each button copies its count into its action, because the list of pairs is gone once the
    // loop ends: "+7" still calls `advance(7)` when pressed much later.
    for (const auto& [title, cycles] : std::initializer_list<std::pair<const char*, int64_t>>{
             {"+1 ciclo", 1}, {"+7", 7}, {"+30", 30}, {"+60", 60}, {"+120", 120}})
        steps.push_back(new ActionButton(title, [this, n = cycles] { services_.time.advance(n); }));
    add(column, row("", steps));

    add(column, row("", {new ActionButton("Sblocca Turbo", [this] {
                        // Stored before the palette is refreshed, so that the refresh runs with
                        // the new value in place. With no garden open, the setting alone changes.
                        services_.settings.set(PlantTime::turboLastSetting, 0.0);
                        if (GardenHooks* open = services_.garden.open()) open->refreshPalette();
                        log("turbo sbloccato");
                    })}));
    add(column, separator());
}

void DebugPanel::buildPlant(QWidget* column) {
    const std::shared_ptr<Plant> chosen = selected();
    add(column, heading("Pianta scelta"));
    // Starts with no titles and -1 for no choice. `choosePlant` passes over an index outside the
    // desk's plants, so an empty popup selects nothing.
    popup(plantPopup_, {}, -1, [this](int64_t index) { choosePlant(index); });
    add(column, row("Pianta", {plantPopup_}));
    add(column,
        row("Acqua", {waterBar_, new ActionButton("Innaffia", [this] { services_.care.care(true); })}));
    add(column,
        row("Concime", {nutrientBar_, new ActionButton("Concima", [this] { services_.care.care(false); })}));
    // Starts from the selected plant's thirst, or 0 with none. `setThirst` changes the count of
    // thirsty days along with it where the plant's thirst rises.
    thirstSlider_ =
        slider(0, 1, chosen ? chosen->info().thirst : 0, [this](double value) { setThirst(value); });
    add(column, row("Sete", {valued(thirstSlider_)}));
    add(column, row("Fioritura", {new ActionButton("Fiorisce", [this] { services_.flowers.bloomNow(); }),
                                  new ActionButton("Petalo", [this] {
                                      // The shared pointer holds the plant for the length of the
                                      // call; with no plant selected the press does nothing.
                                      if (const std::shared_ptr<Plant> plant = selected())
                                          services_.leaves.drop(plant);
                                  })}));
    add(column, row("", {new ActionButton("Togli acqua",
                                          [this] {
                                              // Automatic care goes off in the same change, since
                                              // it waters by itself and could undo the zero that
                                              // the test is meant to show.
                                              services_.care.setCare("prova: acqua a zero", [](Care& care) {
                                                  care.water = 0;
                                                  care.automatic = false;
                                              });
                                          }),
                         new ActionButton("Togli concime", [this] {
                             // As with the water, automatic care stops so that the zero can last;
                             // the water level is left as it is.
                             services_.care.setCare("prova: concime a zero", [](Care& care) {
                                 care.nutrients = 0;
                                 care.automatic = false;
                             });
                         })}));
    // `rootTest` takes a fraction of the pot, not a percentage: 0.79 is logged as 79 %. With no
    // plant selected it returns without a change.
    add(column, row("Radici", {new ActionButton("Vuoto", [this] { rootTest(0); }),
                               new ActionButton("79 %", [this] { rootTest(0.79); }),
                               new ActionButton("99 %", [this] { rootTest(0.99); })}));
    add(column, plantText_);
    add(column, separator());
}

void DebugPanel::buildCare(QWidget* column) {
    const std::shared_ptr<Plant> chosen = selected();
    add(column, heading("Cura"));
    // The box starts from the selected plant's flag alone, and unticked with none, although its
    // action is for every plant.
    autoCareBox_ =
        checkbox("Cura automatica, tutte (innaffia e concima da sola)", chosen && chosen->info().automatic,
                 [this](bool on) { services_.care.setAutoCare(on); });
    add(column, autoCareBox_);
    // Shows the selected plant's severity at first, but a move sets the same value on all plants.
    // The value is copied into the change, so it does not depend on this call still running.
    severitySlider_ = slider(0, 1, chosen ? chosen->info().severity : 0, [this](double value) {
        services_.care.setCareAll(cFormat("severità %.2f", value),
                                  [value](Care& care) { care.severity = value; });
    });
    add(column, row("Severità", {valued(severitySlider_)}));
    add(column, separator());
}

void DebugPanel::build3D(QWidget* column) {
    // Read here for the starting values; the actions capture just the panel and ask the owner
    // again when they run.
    const DrawingOptions& drawing = services_.windows.options();
    add(column, heading("Piante 3D"));
    add(column, checkbox("Disegno 3D vero sulla Scrivania e nel giardinaggio\n(no = proiezione 2D)",
                         drawing.use3D, [this](bool on) { set3D(on); }));
    // Starts at 0 whatever side the plant shows, and turns nothing until it is moved. Degrees
    // become radians on the way: 90 gives about 1.571.
    sideSlider_ = slider(0, 360, 0, [this](double degrees) {
        if (const std::shared_ptr<Plant> plant = selected())
            services_.turning.set(plant, degrees * std::numbers::pi / 180, {.smooth = false});
    });
    add(column, row("Lato", {valued(sideSlider_)}));
    // Nothing is redrawn here: as the log line says, the new shade shows from the next cycle.
    add(column, row("Ombra 3D", {valued(slider(0.5, 8, services_.windows.solidShade(), [this](double value) {
                        services_.windows.setSolidShade(value);
                        log(cFormat("ombra 3D %.2f (dal prossimo ciclo)", value));
                    }))}));
    // This goes through `setDepthShade`, which also asks for a new scene for each desktop plant,
    // so it costs more than the visual shade below.
    add(column,
        row("Fondo scuro",
            {valued(slider(0, 0.6, drawing.depthShade, [this](double value) { setDepthShade(value); }))}));
    // Drawing the plants again is enough for this value; their scenes stay as they are.
    add(column, row("Ombra visiva", {valued(slider(0, 1, drawing.visualShade, [this](double value) {
                        services_.windows.setVisualShade(value);
                        for (const auto& plant : services_.desk.plants()) services_.windows.draw(*plant);
                    }))}));
    add(column, separator());
}

void DebugPanel::buildTogether(QWidget* column) {
    const Settings& settings = services_.settings;
    add(column, heading("Piante insieme"));
    popup(sizePopup_, titles(Prefs::sizeOptions, "%.2f × schermo"),
          offeredIndex(Prefs::sizeOptions, settings.get(Prefs::plantSize), 2),
          [this](int64_t k) { services_.light.setPlantSize(Prefs::sizeOptions[size_t(k)]); });
    add(column, row("Taglia", {sizePopup_}));
    add(column,
        row("Ombra altrui", {valued(slider(0, 1, settings.get(Prefs::foreignShade), [this](double value) {
                // `setShared` takes shade, space and quota in that order. Each control passes its
                // own value and nullopt for the other two: 0.3 here goes out as 0.3, nullopt,
                // nullopt.
                services_.light.setShared(value, std::nullopt, std::nullopt);
            }))}));
    add(column,
        row("Spazio altrui", {valued(slider(0, 1, settings.get(Prefs::foreignSpace), [this](double value) {
                services_.light.setShared(std::nullopt, value, std::nullopt);
            }))}));
    std::vector<std::string> quotas;
    // Quotas are fractions, so 0.5 reads "50 % della Scrivania", while 0 stands for no limit and
    // needs its own title. The order is kept, as the action indexes the same options.
    for (double quota : Prefs::quotaOptions)
        quotas.push_back(quota == 0 ? "nessun limite" : cFormat("%.0f %% della Scrivania", quota * 100));
    popup(quotaPopup_, quotas, offeredIndex(Prefs::quotaOptions, settings.get(Prefs::quota), 2),
          [this](int64_t k) {
              services_.light.setShared(std::nullopt, std::nullopt, Prefs::quotaOptions[size_t(k)]);
          });
    add(column, row("Quota", {quotaPopup_}));
    add(column, allText_);
    add(column, separator());
}

void DebugPanel::buildLight(QWidget* column) {
    const Settings& settings = services_.settings;
    add(column, heading("Luce"));
    QWidget* icons = row("Icone", {new ActionButton("Leggi dal file manager",
                                                    [this] {
                                                        // The setting is turned on before the read, so that
                                                        // the read finds it on.
                                                        services_.settings.set(Prefs::finderIcons, true);
                                                        services_.light.readIcons();
                                                    }),
                                   new ActionButton("Non leggerle più", [this] {
                                       // The switch's own listener says so when it turns off.
                                       if (!services_.settings.get(Prefs::finderIcons))
                                           log("luce dalle icone: spenta");
                                       // Turned off after the check above, which has to see the
                                       // state before the press. That way a press with the icons
                                       // already off still leaves a line in the log.
                                       services_.settings.set(Prefs::finderIcons, false);
                                   })});
    add(column, icons);
    // A gap of 2 instead of 6 ties the status text to the row of buttons it belongs to.
    add(column, iconStatus_, 2);
    add(column, row("Luce icone", {valued(slider(0, 1, settings.get(Prefs::iconLight), [this](double value) {
                        services_.light.setIconLight(value);
                    }))}));
    // Any stored value other than "none" shows as the first entry, and choosing that entry writes
    // "above".
    popup(sunPopup_, {"Sopra ogni pianta", "Nessuno (luce dall'alto)"},
          settings.get(DesktopLight::sunSetting) == "none" ? 1 : 0,
          [this](int64_t k) { services_.light.setSun(k == 0 ? "above" : "none"); });
    add(column, row("Sole", {sunPopup_}));
    add(column, separator());
}

void DebugPanel::buildDrawing(QWidget* column) {
    const DrawingOptions& drawing = services_.windows.options();
    add(column, heading("Disegno (scheda grafica)"));
    retinaBox_ = checkbox("Risoluzione Retina (2×)", drawing.sharp,
                          [this](bool on) { services_.windows.setRetina(on); });
    add(column, retinaBox_);
    std::vector<std::string> caps;
    // A cap of 0 means no cap, which is also what the reset restores, so it gets a title without a
    // number.
    for (double fps : Prefs::fpsOptions)
        caps.push_back(fps > 0 ? cFormat("al massimo %.0f al secondo", fps) : "senza tetto (1 per pixel)");
    popup(fpsPopup_, caps, offeredIndex(Prefs::fpsOptions, drawing.maxFps, 3),
          [this](int64_t k) { services_.windows.setFps(Prefs::fpsOptions[size_t(k)]); });
    add(column, row("Fotogrammi", {fpsPopup_}));
    popup(slowPopup_, titles(Prefs::slowOptions, "%.0f scatti per ciclo"),
          offeredIndex(Prefs::slowOptions, drawing.slowPerCycle, 1),
          [this](int64_t k) { services_.windows.setSlowSteps(Prefs::slowOptions[size_t(k)]); });
    add(column, row("Ritmo lento", {slowPopup_}));
    // `setRender` takes wood first and leaves second, the reverse of these two rows; nullopt
    // stands for the one the box does not control.
    add(column, checkbox("Nascondi foglie", drawing.hideLeaves,
                         [this](bool on) { services_.windows.setRender(std::nullopt, on); }));
    add(column, checkbox("Nascondi legno e gemme", drawing.hideWood,
                         [this](bool on) { services_.windows.setRender(on, std::nullopt); }));
    add(column, separator());
}

void DebugPanel::buildState(QWidget* column) {
    add(column, heading("Stato"));
    // The guide button does nothing while the guide runs. The reset ends by asking for a new panel
    // on a later turn of the main loop, so this button's action can finish before its panel is
    // replaced.
    add(column, row("", {new ActionButton("Rivedi la guida", [this] { startGuide(); }),
                         new ActionButton("Ripristina default", [this] { resetDefaults(); })}));
}

}  // namespace verdany

/*
 * Builds the gift form or the sign-in form and carries what the user enters to `VerdanyGifts`.
 * `giftBody` picks the form by whether there is an account, and each new body replaces the control
 * pointers that the other methods work on. A tap checks the fields, disables the buttons and
 * starts a request; its callback enables them again and shows an error, closes the panel or asks
 * the user to check the mail. The pointers are QPointers, which turn null when the body is
 * destroyed, so the methods test them before use.
 */
#include "gifts/gift_panel.h"

#include <algorithm>
#include <cmath>

#include <QKeySequence>
#include <QShortcut>
#include <QString>
#include <QWidget>

#include "desktop/desk.h"
#include "desktop/plant.h"
#include "gifts/gift_rules.h"
#include "gifts/verdany_gifts.h"
#include "panels/label_style.h"
#include "panels/panel_layout.h"
#include "platform/localization.h"

namespace verdany {
namespace {

const QColor systemRed(0xff, 0x3b, 0x30);

// The counter's digits, all one width so that the counter does not jitter as it counts.
QFont counterFont() {
    QFont digits = systemFont(11);
    digits.setStyleHint(QFont::Monospace);
    return digits;
}

// The send, the counter's number and its colour all go through this, so the user is not charged
// for white space at the ends.
std::string trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

RichLabel* styledLabel(const std::string& text, QFont font, QColor color) {
    auto* label = new RichLabel;
    label->setRuns({{.text = text, .font = font, .color = color, .newParagraph = true}});
    label->setPreferredMaxWidth(PanelLayout::columnWidth);
    const QSizeF fitting = label->fittingSize();
    // Rounded up, as widget sizes are whole pixels: a text 41.2 wide gets 42 and is not clipped.
    label->resize(static_cast<int>(std::ceil(fitting.width())),
                  static_cast<int>(std::ceil(fitting.height())));
    return label;
}

// A row of `views` as wide as the column, each at its own size and centred on the tallest: the views
// before `stretchAt` from the leading edge, the rest against the trailing edge. Fixed frames, as the
// column's, since the labels have no size hint that a layout could go by.
QWidget* row(const std::vector<QWidget*>& views, size_t stretchAt) {
    auto* box = new QWidget;
    int height = 0;
    // The tallest height must be known before the first `place`, which reads it to centre each
    // view: a view 20 high in a row of 32 goes to y 6.
    for (const QWidget* view : views) height = std::max(height, view->height());
    const auto place = [&](QWidget* view, int x) {
        // Parent first, then position, because `setParent` puts a widget back at (0, 0) of its new
        // parent.
        view->setParent(box);
        view->move(x, (height - view->height()) / 2);
    };
    constexpr int gap = 8;
    const int width = static_cast<int>(PanelLayout::columnWidth);
    // A `stretchAt` past the end puts all the views on the leading side; 0 puts them all on the
    // trailing side.
    const size_t leadingCount = std::min(stretchAt, views.size());
    int leading = 0;
    for (size_t i = 0; i < leadingCount; ++i) {
        place(views[i], leading);
        leading += views[i]->width() + gap;
    }
    int trailing = width;
    // Walked from the last view backwards, so the views keep their order on screen while filling
    // from the right edge. In a column 300 wide, buttons of 80 and 90 with `stretchAt` 0 land
    // thus: the second at 210, the first at 210 - 8 - 80 = 122.
    for (size_t i = views.size(); i > leadingCount; --i) {
        trailing -= views[i - 1]->width();
        place(views[i - 1], trailing);
        trailing -= gap;
    }
    box->resize(width, height);
    return box;
}

}  // namespace

// The text "  ciao " gives "4/300", since the spaces at both ends do not count.
std::string GiftPanel::counterText(const std::string& message) {
    return std::to_string(scalarCount(trimmed(QString::fromStdString(message)))) + "/" +
           std::to_string(messageScalars);
}

QWidget* GiftPanel::giftBody() {
    if (!services_.gifts.signedIn()) return signInBody();
    // The plant can be gone, or no number set; the form is then built with a general name, and
    // `giftTapped` closes the panel when it finds no plant.
    const std::shared_ptr<Plant> plant = giftPlant ? services_.desk.plant(*giftPlant) : nullptr;
    const std::string name = plant ? plant->shownName() : localized("La pianta");

    RichLabel* warning = styledLabel(localized("La pianta non sarà più tua e non potrai più vederla."),
                                     systemFont(13, QFont::DemiBold), labelColor());
    RichLabel* explanation = styledLabel(
        localizedFormat(
            "%@ partirà con tutta la sua storia. Il regalo non si annulla; se nessuno lo ritira in 10 "
            "giorni la pianta torna a te.",
            {name}),
        systemFont(12), labelColor());
    giftEmail_ = new QLineEdit;
    giftEmail_->setPlaceholderText(QString::fromStdString(localized("email di chi la riceve")));
    giftEmail_->setFont(systemFont(13));
    // Given its text and size before `row` is called, since `row` places views by the size they
    // have at that moment.
    giftCount_ = styledLabel("0/" + std::to_string(messageScalars), counterFont(), secondaryLabelColor());
    QWidget* messageRow = row({PanelLayout::label(localized("Messaggio (facoltativo)"), 12), giftCount_}, 1);
    giftText_ = new QPlainTextEdit;
    giftText_->setFont(systemFont(13));
    giftText_->setUndoRedoEnabled(true);
    giftText_->setFixedHeight(96);
    giftStatus_ = styledLabel("", systemFont(11), secondaryLabelColor());
    giftCancel_ = PanelLayout::button(localized("Annulla"), [this] { services_.close(); });
    giftButton_ = PanelLayout::button(localized("Regala"), [this] { giftTapped(); });
    // The sign-in form has no such default button or shortcuts; there Return works through the
    // address field alone.
    giftButton_->setDefault(true);
    QWidget* buttons = row({giftCancel_, giftButton_}, 0);

    const std::vector<QWidget*> wide{giftEmail_, messageRow, giftText_, giftStatus_, buttons};
    QWidget* body = PanelLayout::column(
        {warning, explanation, giftEmail_, messageRow, giftText_, giftStatus_, buttons}, 10, wide);
    // Return gives the plant, except in the message box, where it starts a new line.
    auto* give =
        new QShortcut(QKeySequence(Qt::Key_Return), body, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(give, &QShortcut::activated, body, [this] { giftTapped(); });
    // Qt tells the keypad's Enter from the main Return key, so each needs its own shortcut.
    auto* giveEnter =
        new QShortcut(QKeySequence(Qt::Key_Enter), body, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(giveEnter, &QShortcut::activated, body, [this] { giftTapped(); });
    // The address field hears its own Return even where the window is not active, as the shortcut needs.
    QObject::connect(giftEmail_, &QLineEdit::returnPressed, giftEmail_, [this] { giftTapped(); });
    // Drops the connection to the previous body's message box, so `giftObserver_` stands for the
    // current one only.
    QObject::disconnect(giftObserver_);
    giftObserver_ =
        QObject::connect(giftText_, &QPlainTextEdit::textChanged, giftText_, [this] { giftChanged(); });
    return body;
}

QWidget* GiftPanel::signInBody() {
    RichLabel* explanation = styledLabel(
        localized(
            "Per regalare e ricevere piante, entra con la tua email: ti mandiamo un link da aprire su questo "
            "computer."),
        systemFont(12), labelColor());
    giftEmail_ = new QLineEdit;
    giftEmail_->setPlaceholderText(QString::fromStdString(localized("la tua email")));
    giftEmail_->setFont(systemFont(13));
    // A null message box is what marks the sign-in form: `showsSignIn` tests for it, and
    // `giftChanged` and `giftTapped` return at once on it.
    giftText_ = nullptr;
    giftCount_ = nullptr;
    giftStatus_ = styledLabel("", systemFont(11), secondaryLabelColor());
    giftCancel_ = PanelLayout::button(localized("Annulla"), [this] { services_.close(); });
    giftButton_ = PanelLayout::button(localized("Mandami il link"), [this] { signInTapped(); });
    QWidget* buttons = row({giftCancel_, giftButton_}, 0);
    QObject::connect(giftEmail_, &QLineEdit::returnPressed, giftEmail_, [this] { signInTapped(); });
    const std::vector<QWidget*> wide{giftEmail_, giftStatus_, buttons};
    return PanelLayout::column({explanation, giftEmail_, giftStatus_, buttons}, 10, wide);
}

void GiftPanel::giftChanged() {
    if (!giftCount_ || !giftText_) return;
    const std::string message = giftText_->toPlainText().toStdString();
    // Typing is not stopped at the limit. At 300 scalars the counter is still in the secondary
    // colour, at 301 it turns red, and `messageProblem` refuses the message on the tap.
    const bool over = scalarCount(trimmed(giftText_->toPlainText())) > messageScalars;
    giftCount_->setRuns({{.text = counterText(message),
                          .font = counterFont(),
                          .color = over ? systemRed : secondaryLabelColor(),
                          .newParagraph = true}});
    // Refitted in place, against the trailing edge of its row, as the count gains digits.
    const QSizeF fitting = giftCount_->fittingSize();
    const int w = static_cast<int>(std::ceil(fitting.width()));
    // The right edge is taken before the width changes. A counter at x 250 and 30 wide ends at
    // 280; when it grows to 36 it moves to x 244 and still ends there.
    const int right = giftCount_->x() + giftCount_->width();
    giftCount_->setGeometry(right - w, giftCount_->y(), w, static_cast<int>(std::ceil(fitting.height())));
}

void GiftPanel::showStatus(const std::string& text, bool error) {
    if (!giftStatus_) return;
    giftStatus_->setRuns({{.text = text,
                           .font = systemFont(11),
                           .color = error ? systemRed : secondaryLabelColor(),
                           .newParagraph = true}});
    const QSizeF fitting = giftStatus_->fittingSize();
    // The height alone follows the text; the width stays as the layout left it.
    giftStatus_->resize(giftStatus_->width(), static_cast<int>(std::ceil(fitting.height())));
}

void GiftPanel::enableButtons(bool on) {
    if (giftButton_) giftButton_->setEnabled(on);
    if (giftCancel_) giftCancel_->setEnabled(on);
}

void GiftPanel::giftTapped() {
    // The button, the two shortcuts and the address field all lead here, so its enabled state is
    // also the lock: while a send runs, Return does nothing.
    if (!giftText_ || !giftButton_ || !giftButton_->isEnabled()) return;
    // Looked up again by number, since the plant may have left the desk after the panel opened.
    const std::shared_ptr<Plant> plant = giftPlant ? services_.desk.plant(*giftPlant) : nullptr;
    if (!plant) {
        services_.close();
        return;
    }
    const std::string email = trimmed(giftEmail_->text());
    const std::string message = trimmed(giftText_->toPlainText());
    // The address comes first, so when both fields are wrong the user sees the address problem.
    // Both checks answer with localization keys.
    std::optional<std::string> problem = emailProblem(email);
    if (!problem) problem = messageProblem(message);
    if (problem) {
        showStatus(localized(*problem), true);
        return;
    }
    showStatus(localized("Invio della pianta…"), false);
    enableButtons(false);
    // This pointer identifies the body that started the send. A newer body has put another label
    // in `giftStatus_`, and a destroyed one leaves null here. The callback tests the lifetime
    // token before all else, because the later tests read members of this object.
    QPointer<RichLabel> status = giftStatus_;
    services_.gifts.send(plant, email, message,
                         [this, alive = lifetime_.token(), status](std::optional<std::string> text) {
                             // Only the body that started the send shows its end.
                             if (!alive.lock() || !status || status != giftStatus_ || !services_.open())
                                 return;
                             enableButtons(true);
                             // No text means that the plant was sent; otherwise the text is
                             // already localized and the form stays open for another try.
                             if (!text) {
                                 services_.close();
                                 return;
                             }
                             showStatus(*text, true);
                         });
}

void GiftPanel::signInTapped() {
    if (!giftEmail_ || !giftButton_ || !giftButton_->isEnabled()) return;
    const std::string email = trimmed(giftEmail_->text());
    if (const std::optional<std::string> problem = emailProblem(email)) {
        // The key from `emailProblem` speaks of the person who receives the plant, so this form
        // shows its own text instead.
        showStatus(localized("Scrivi la tua email."), true);
        return;
    }
    showStatus(localized("Chiedo il link…"), false);
    enableButtons(false);
    QPointer<RichLabel> status = giftStatus_;
    services_.gifts.signIn(
        email, [this, alive = lifetime_.token(), status](std::optional<std::string> problem) {
            if (!alive.lock() || !status || status != giftStatus_ || !services_.open()) return;
            // On again after success too, so the user can ask for another link while the form
            // waits for `signedIn`.
            enableButtons(true);
            if (problem) {
                showStatus(*problem, true);
                return;
            }
            showStatus(localized("Controlla la posta e apri il link che ti abbiamo mandato."), false);
        });
}

void GiftPanel::signedIn() {
    // The account must be in place before this call, since the new body asks `signedIn()` of the
    // gifts object and would otherwise be the sign-in form again. A gift form already showing is
    // left alone, with what was typed in it.
    if (services_.open && services_.open() && showsSignIn() && services_.reopen) services_.reopen();
}

}  // namespace verdany

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "desktop/lifetime.h"
#include "panels/rich_label.h"

class QWidget;

namespace verdany {

class Desk;
class VerdanyGifts;

// The gift panel's body, one of the utility panels: it warns that the plant will be gone, takes the
// recipient's address and an optional message, checks both, shows progress and errors and starts the
// send. Without an account it asks first for the user's own address, to which the service mails a
// sign-in link. Every control belongs to the body; once the body is gone (another panel, or the panel
// closed) a send that ends changes nothing. Main thread.
class GiftPanel {
public:
    struct Services {
        VerdanyGifts& gifts;
        Desk& desk;
        // Closes the utility panel.
        std::function<void()> close;
        // Whether the panel open now is the gift panel.
        std::function<bool()> open;
        // Opens the gift panel anew with a new body, in place of the one it shows.
        std::function<void()> reopen;
    };
    explicit GiftPanel(Services services) : services_(std::move(services)) {}
    GiftPanel(const GiftPanel&) = delete;
    GiftPanel& operator=(const GiftPanel&) = delete;

    // The number of the desktop plant to give; set before the panel opens.
    std::optional<int64_t> giftPlant;

    // A new body for `giftPlant`: the gift form, or the sign-in form without an account.
    QWidget* giftBody();
    // The counter follows the message: its trimmed Unicode scalars out of 300, red past them.
    void giftChanged();
    // "Regala", also the Return key outside the message box.
    void giftTapped();
    // "Mandami il link" of the sign-in form.
    void signInTapped();
    // The user has just signed in: a sign-in form that shows gives way to the gift form, so that the
    // user who asked for the link can give the plant without opening the panel again.
    void signedIn();
    // Whether the body shown is the sign-in form.
    bool showsSignIn() const { return giftEmail_ && !giftText_; }

    QLineEdit* giftEmail() const { return giftEmail_; }
    QPlainTextEdit* giftText() const { return giftText_; }
    RichLabel* giftCount() const { return giftCount_; }
    RichLabel* giftStatus() const { return giftStatus_; }
    QPushButton* giftButton() const { return giftButton_; }
    QPushButton* giftCancel() const { return giftCancel_; }

    // The counter's text for a message.
    static std::string counterText(const std::string& message);

private:
    QWidget* signInBody();
    void showStatus(const std::string& text, bool error);
    void enableButtons(bool on);

    Services services_;
    QPointer<QLineEdit> giftEmail_;
    QPointer<QPlainTextEdit> giftText_;
    QPointer<RichLabel> giftCount_;
    QPointer<RichLabel> giftStatus_;
    QPointer<QPushButton> giftButton_;
    QPointer<QPushButton> giftCancel_;
    QMetaObject::Connection giftObserver_;
    Lifetime lifetime_;
};

}  // namespace verdany

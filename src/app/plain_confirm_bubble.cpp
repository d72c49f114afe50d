/*
 * Puts a yes-or-no question in a Qt message box that does not block, and hands the choice to a
 * callback. `ask` cancels the open question before it stores the new box and callback. A click and
 * `cancel` both take the stored callback out before they call it, so one question gets at most one
 * answer.
 */
#include "app/plain_confirm_bubble.h"

#include <QMessageBox>
#include <QPushButton>

#include "base/c_format.h"
#include "base/log.h"

namespace verdany {

PlainConfirmBubble::~PlainConfirmBubble() {
    // Dropped uncalled: a question still open when the bubble goes gets no answer.
    answer_ = nullptr;
    if (box_) delete box_.data();
}

bool PlainConfirmBubble::waiting() const {
    return answer_ != nullptr;
}

void PlainConfirmBubble::cancel() {
    // Taken out before the box closes, because closing emits `finished` and its handler would
    // otherwise answer as well.
    std::function<void(bool)> answer = std::move(answer_);
    answer_ = nullptr;
    if (box_) box_->close();
    if (answer) answer(false);
}

void PlainConfirmBubble::ask(const ConfirmQuestion& question, std::function<void(bool)> answer) {
    cancel();
    auto* box = new QMessageBox(QMessageBox::Question, QString::fromStdString(question.title),
                                QString::fromStdString(question.title));
    box->setInformativeText(QString::fromStdString(question.detail));
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* ok = box->addButton(QString::fromStdString(question.ok), QMessageBox::AcceptRole);
    if (question.cancel) {
        box->addButton(QString::fromStdString(*question.cancel), QMessageBox::RejectRole);
    } else {
        box->addButton(QMessageBox::Cancel);
    }
    box->setDefaultButton(ok);
    box_ = box;
    answer_ = std::move(answer);
    QObject::connect(box, &QMessageBox::finished, box, [this, box, ok] {
        if (box_ != box) return;
        std::function<void(bool)> answer = std::move(answer_);
        answer_ = nullptr;
        box_ = nullptr;
        if (answer) answer(box->clickedButton() == ok);
    });
    box->adjustSize();
    // Centred above the point with a gap of 8: a 300 by 120 box for (500, 400) goes to (350, 272).
    box->move(question.near - QPoint(box->width() / 2, box->height() + 8));
    box->open();
    // The window manager places the box itself; where its OK button stands inside it is ours to say.
    const QPoint at = ok->mapTo(box, ok->rect().center());
    log(cFormat("domanda: %s (%s a %d, %d nella finestra)", question.title.c_str(), question.ok.c_str(),
                at.x(), at.y()));
}

}  // namespace verdany

#pragma once

#include <memory>

#include <QPointer>

#include "desktop/confirm_bubble.h"

class QMessageBox;

namespace verdany {

// A plain stand-in for the glass confirmation bubble of the panels: a message box near the question's
// point, above other windows, that answers once. A new question answers the open one with no, as
// there is one bubble at a time.
class PlainConfirmBubble : public ConfirmBubble {
public:
    ~PlainConfirmBubble() override;
    void ask(const ConfirmQuestion& question, std::function<void(bool)> answer) override;
    bool waiting() const override;
    // Answers the open question with no and closes it.
    void cancel() override;

private:
    QPointer<QMessageBox> box_;
    std::function<void(bool)> answer_;
};

}  // namespace verdany

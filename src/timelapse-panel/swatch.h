#pragma once

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QColor>

namespace verdany {

// A round colour swatch of the backdrop detail: a disc of its colour with a faint edge, and a white ring
// around it while it is the chosen colour. Named for tool tips and assistive technology.
class Swatch : public QAbstractButton {
public:
    Swatch(QColor color, const std::string& name, std::function<void()> action, QWidget* parent = nullptr);

    bool chosen() const { return chosen_; }
    void setChosen(bool chosen);
    const QColor& fill() const { return fill_; }
    // The click: runs the action.
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> action0_;
    bool chosen_ = false;
    QColor fill_;
};

}  // namespace verdany

#pragma once

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QImage>

#include "panels/icon_help.h"

namespace verdany {

// An unbordered image button of the floating controls. Its picture is a template (black on clear) inked
// in the scheme's text colour; `chosen` marks it with a tinted background, `opensPanel` adds a small
// chevron for buttons that open a panel beside the palette. The hover help appears only while hover help
// is switched on, unless `alwaysHelp` is set.
class IconButton : public QAbstractButton {
public:
    struct Options {
        QImage image;
        IconHelp help;
        QSize size{44, 40};
        double radius = 10;
        // A caption under the picture (the speed picker's buttons); none when empty.
        std::string caption;
        std::function<void()> tap;
    };
    explicit IconButton(Options options, QWidget* parent = nullptr);

    bool chosen() const { return chosen_; }
    void setChosen(bool on);
    void refreshLook() { update(); }
    void setImage(QImage image);
    const IconHelp& help() const { return help_; }
    void setHelp(IconHelp help);
    bool opensPanel = false;
    bool alwaysHelp = false;
    // How opaque the button draws (a disabled undo button is 0.35).
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    int tag = -1;
    // A tint for the picture in place of the text colour (the gardener's green).
    std::optional<QColor> tint;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QImage image_;
    IconHelp help_;
    double radius_;
    std::string caption_;
    bool chosen_ = false;
    double alpha_ = 1;
};

}  // namespace verdany

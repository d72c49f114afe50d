#pragma once

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QImage>

#include "panels/help_view.h"
#include "panels/icon_help.h"

namespace verdany {

class InfoTip;

// An unbordered image button of the floating controls. Its picture is a template (black on clear) inked
// in the scheme's text colour; `opensPanel` adds a small chevron for buttons that open a panel beside the
// palette. A chosen button shows a tinted background, or, when it opens a panel (its panel is open), a
// 1.5-point edge instead. The hover help appears only while hover help is switched on, unless
// `alwaysHelp` is set: in the glass tip when the button has one, else as a plain tool tip.
class IconButton : public QAbstractButton, public HelpView {
public:
    struct Options {
        QImage image;
        IconHelp help;
        QSize size{44, 40};
        double radius = 10;
        // A caption under the picture (the speed picker's buttons); none when empty.
        std::string caption;
        std::function<void()> tap;
        // The hover tip the button explains itself in; none shows a plain tool tip.
        InfoTip* tips = nullptr;
        // Whether hover help is switched on, for the plain tool tip (the hover tip asks its own); none
        // is always on.
        std::function<bool()> helpOn;
    };
    explicit IconButton(Options options, QWidget* parent = nullptr);

    bool chosen() const { return chosen_; }
    void setChosen(bool on);
    void refreshLook() { update(); }
    void setImage(QImage image);
    void setHelp(IconHelp help);
    bool opensPanel = false;
    void setAlwaysHelp(bool always);
    // The caption's localization key; empty without one.
    const std::string& caption() const { return caption_; }

    // HelpView.
    const IconHelp& help() const override { return help_; }
    bool alwaysHelp() const override { return alwaysHelp_; }
    QWidget& helpWidget() override { return *this; }
    // How opaque the button draws (a disabled undo button is 0.35).
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    int tag = -1;
    // A tint for the picture in place of the text colour (the gardener's green).
    std::optional<QColor> tint;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage image_;
    IconHelp help_;
    InfoTip* tips_;
    std::function<bool()> helpOn_;
    bool alwaysHelp_ = false;
    double radius_;
    std::string caption_;
    bool chosen_ = false;
    double alpha_ = 1;
};

}  // namespace verdany

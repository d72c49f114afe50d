#pragma once

#include <QColor>
#include <QWidget>

#include "panels/help_view.h"
#include "panels/icon_help.h"

namespace verdany {

class InfoTip;

// A rounded level gauge: a track and a bar filled to `level` (clamped to 0...1), starting `lead` points
// from the left, where the gauge's symbol sits. A gauge wider than high fills from the left, any other
// from the bottom. It repaints only when the level or colour changes, and explains itself in the hover
// tip when it has one.
class LevelBar : public QWidget, public HelpView {
public:
    explicit LevelBar(QWidget* parent = nullptr);

    double level() const { return level_; }
    void setLevel(double level);
    QColor color() const { return color_; }
    void setColor(QColor color);
    double lead = 16;
    void setHelp(const IconHelp& help);
    // The hover tip it explains itself in; none shows a plain tool tip.
    void setInfoTip(InfoTip* tips);
    // How many times the gauge asked to be repainted; a repaint for an unchanged value is wasted.
    int repaints() const { return repaints_; }

    // HelpView.
    const IconHelp& help() const override { return help_; }
    bool alwaysHelp() const override { return false; }
    QWidget& helpWidget() override { return *this; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double level_ = 0;
    QColor color_ = Qt::gray;
    IconHelp help_;
    InfoTip* tips_ = nullptr;
    int repaints_ = 0;
};

}  // namespace verdany

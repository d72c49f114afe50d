#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

namespace verdany {

// The glass look behind every floating control: a translucent rounded panel that follows the light or
// dark colour scheme of Qt's palette. Every control goes into `content()`, which always fills the box, so
// that the look can change without the controls knowing. Linux has no glass material of the system, so
// the box draws its own: a frosted pane of the scheme's window colour with a faint edge, and over it the
// tint, when one is set.
class GlassBox : public QWidget {
public:
    explicit GlassBox(double cornerRadius, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    double cornerRadius() const { return cornerRadius_; }
    // A colour laid over the glass; none shows the plain glass.
    const std::optional<QColor>& tint() const { return tint_; }
    void setTint(std::optional<QColor> tint);
    // A coloured edge over the glass (a chosen card's); a width of 0 shows the plain edge.
    void setBorder(QColor color, double width);

    // The scheme's window colour at half strength, the tint of a plain pane of glass.
    static QColor baseTint();
    // Whether the colour scheme is dark; the glass and the controls on it take their colours from it.
    static bool dark();
    // The pane's own colour in the scheme, before any tint.
    static QColor paneColor(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double cornerRadius_;
    QWidget* content_;
    std::optional<QColor> tint_;
    QColor borderColor_;
    double borderWidth_ = 0;
};

}  // namespace verdany

#pragma once

#include <QColor>
#include <QWidget>

namespace verdany {

// The glass look behind a floating control: a translucent rounded panel that follows the light or dark
// colour scheme. Every control goes into `content()`, which always fills the box, so that the look can
// change without the controls knowing.
class GlassBox : public QWidget {
public:
    explicit GlassBox(double cornerRadius, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    double cornerRadius() const { return cornerRadius_; }
    // A coloured edge over the glass (a chosen card's); a width of 0 shows the plain edge.
    void setBorder(QColor color, double width);
    // Whether the colour scheme is dark; the glass and the controls on it take their colours from it.
    static bool dark();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double cornerRadius_;
    QWidget* content_;
    QColor borderColor_;
    double borderWidth_ = 0;
};

}  // namespace verdany

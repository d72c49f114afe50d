#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QWidget>

namespace verdany {

// A picture tile of the backdrop detail: a rounded picture (or a symbol) above a caption, with a bright
// edge while it is the chosen backdrop. The whole tile takes the click; a release inside it runs the
// action, so a press dragged off the tile does nothing.
class Tile : public QWidget {
public:
    Tile(std::optional<QImage> image, const std::string& symbol, const std::string& text,
         std::function<void()> action, QWidget* parent = nullptr);

    bool chosen() const { return chosen_; }
    void setChosen(bool chosen);
    const std::string& text() const { return text_; }
    bool hasImage() const { return image_.has_value(); }
    // The click as a release inside the tile gives it.
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> action_;
    std::optional<QImage> image_;
    std::string symbol_;
    std::string text_;
    bool chosen_ = false;
};

}  // namespace verdany

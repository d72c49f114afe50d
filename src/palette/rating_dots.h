#pragma once

#include <QWidget>

namespace verdany {

// A rating of 0 to 5 in half steps as five dots of 7 × 7 points, 10 apart: full dots up to the level, a
// half-filled one for a half step, outlines after.
class RatingDots : public QWidget {
public:
    enum class Dot { full, half, outline };

    explicit RatingDots(QWidget* parent = nullptr);

    double level() const { return level_; }
    void setLevel(double level);

    // How dot `k` (1 to 5) shows `level`.
    static Dot dot(double level, int k);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double level_ = 0;
};

}  // namespace verdany

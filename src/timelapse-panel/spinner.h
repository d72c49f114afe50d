#pragma once

#include <QTimer>
#include <QWidget>

namespace verdany {

// A spinning indicator that shows only while it turns.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr);
    void startAnimation();
    void stopAnimation();
    bool spinning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

}  // namespace verdany

/*
 * Maps a real range onto the whole steps of a QSlider, so a value read back is that of the nearest
 * step, not the exact one set.
 */
#include "diagnostics/value_slider.h"

#include <cmath>

#include <QSignalBlocker>

#include "diagnostics/debug_panel_values.h"

namespace verdany {

ValueSlider::ValueSlider(double least, double most, double initial)
    : QSlider(Qt::Horizontal), least_(least), most_(most) {
    setRange(0, steps);
    setTracking(false);
    setValue(initial);
}

double ValueSlider::value() const {
    return least_ + (most_ - least_) * QSlider::value() / steps;
}

void ValueSlider::setValue(double value) {
    const double held = sliderValue(value, least_, most_);
    const double span = most_ - least_;
    // In a range from 0 to 2, the value 0.5 gives step 250. An empty range would divide by zero
    // and takes step 0.
    const int step = span > 0 ? static_cast<int>(std::lround((held - least_) / span * steps)) : 0;
    const QSignalBlocker quiet(this);
    QSlider::setValue(step);
}

}  // namespace verdany

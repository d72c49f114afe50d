#pragma once

#include <QSlider>

namespace verdany {

// A horizontal slider over a range of real numbers, in a thousand steps. It is not continuous: it tells
// its new value once the user lets go, as the debug panel's tests of a value want.
class ValueSlider : public QSlider {
public:
    ValueSlider(double least, double most, double initial);
    ValueSlider(const ValueSlider&) = delete;
    ValueSlider& operator=(const ValueSlider&) = delete;

    double least() const { return least_; }
    double most() const { return most_; }
    double value() const;
    // Shows `value`, held inside the range (a non-finite one shows the least), without telling anyone.
    void setValue(double value);

private:
    static constexpr int steps = 1000;
    double least_;
    double most_;
};

}  // namespace verdany

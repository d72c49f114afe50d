#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QPushButton;

namespace verdany {

// A segmented choice: a row of checkable buttons of equal width of which at most one is chosen; unlike
// a plain button group it may show none chosen (a typed length that is none of the fixed ones).
class Segmented : public QWidget {
public:
    Segmented(const std::vector<std::string>& labels, double fontSize, QWidget* parent);

    // The segment the user chose; set before `changed` runs.
    std::function<void()> changed;

    // The chosen segment, -1 for none.
    int selected() const { return selected_; }
    void setSelected(int index);
    int count() const { return int(buttons_.size()); }
    void setToolTipOf(int index, const std::string& tip);
    QPushButton* segment(int index) const { return buttons_.at(size_t(index)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSegments();

    std::vector<QPushButton*> buttons_;
    int selected_ = -1;
};

}  // namespace verdany

#pragma once

#include <string>

#include <QPointer>
#include <QWidget>

namespace verdany {

class RichLabel;

// One row of a panel body: its title on the left and its control on the right, centred on one line, and
// under them, 3 points lower, the explanation, wrapping at the row's width (at most 420 points). The
// column that holds the row gives it its width; the row lays itself out anew at each.
class PanelRow : public QWidget {
public:
    PanelRow(const std::string& title, QWidget* control, const std::string& explanation,
             QWidget* parent = nullptr);

    QWidget* control() const { return control_; }
    RichLabel* titleLabel() const { return title_; }
    RichLabel* explanationLabel() const { return explanation_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double lineHeight() const;
    // Lays the title, the control and the explanation out at the row's width.
    void place();

    QPointer<RichLabel> title_;
    QPointer<QWidget> control_;
    QPointer<RichLabel> explanation_;
};

}  // namespace verdany

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "panels/rich_label.h"

class QPushButton;
class QWidget;

namespace verdany {

class FixedSize;
class PanelRow;

// The small layout functions with which the utility panels' bodies are built. Views get fixed frames:
// each is made at the size that fits it, and a column stacks them top to bottom. Texts are shown as
// given. Main thread.
struct PanelLayout {
    // The width of a column and of a text body.
    static constexpr double columnWidth = 420;

    // A wrapping label of `text` in the system font of `size`, regular, in the text colour, wrapping at
    // 320 points and sized to fit.
    static RichLabel* label(const std::string& text, double size, QWidget* parent = nullptr);
    // A heading paragraph of a text body: 13-point semibold in the text colour, 12 points before, 4
    // after, 1.5 between its lines.
    static TextRun heading(const std::string& text);
    // A row of a title, a control at the right and an explanation under them.
    static PanelRow* row(const std::string& title, QWidget* control, const std::string& explanation);
    // A push button titled `title` in the 13-point system font, sized to fit, that runs `action` when
    // clicked. It never makes itself the default on focus, so Return goes where the panel sends it.
    static QPushButton* button(const std::string& title, std::function<void()> action);
    // A thin horizontal line between rows.
    static QWidget* separator();
    // `views` top to bottom, `spacing` points apart, at the leading edge of a column exactly 420 points
    // wide; each view in `wide` is made as wide as the column, the others keep their width.
    static QWidget* column(const std::vector<QWidget*>& views, double spacing,
                           const std::vector<QWidget*>& wide);
    // A read-only, selectable text 420 points wide in a view as tall as the text, at least 20 and at
    // most `height` points; a taller text scrolls, with a scroller that shows only then. The view keeps
    // that size in whatever holds it.
    static FixedSize* textBody(const std::vector<TextRun>& text, double height);
    // The height of `text` laid out `width` points wide, rounded up to whole points.
    static double textHeight(const std::vector<TextRun>& text, double width);
};

}  // namespace verdany

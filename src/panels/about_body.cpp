/*
 * Builds the about panel's content as a fixed-width column of centred views. Each view gets its
 * size first, then one loop parents it, centres it and adds up the heights, and the total becomes
 * the body's height. The body is returned without a parent, for the caller to place.
 */
#include "panels/about_body.h"

#include <cmath>
#include <vector>

#include <QLabel>
#include <QWidget>

#include "panels/label_style.h"
#include "panels/linked_libraries.h"
#include "panels/panel_layout.h"
#include "panels/rich_label.h"
#include "platform/localization.h"

namespace verdany {
namespace {

constexpr int kWidth = 260;
constexpr int kIcon = 96;

// A centred label of one style, wrapping at the body's width.
RichLabel* centred(const std::string& text, const QFont& font, const QColor& color) {
    auto* label = new RichLabel;
    label->setRuns(
        {{.text = text, .font = font, .color = color, .newParagraph = true, .alignment = Qt::AlignHCenter}});
    label->setPreferredMaxWidth(kWidth);
    const QSizeF fitting = label->fittingSize();
    // Text measures are fractional; rounding up keeps the last line or glyph from being cut off.
    label->resize(static_cast<int>(std::ceil(fitting.width())),
                  static_cast<int>(std::ceil(fitting.height())));
    return label;
}

}  // namespace

QWidget* aboutBody(const AboutFacts& facts) {
    auto* icon = new QLabel;
    icon->setPixmap(facts.icon.pixmap(QSize(kIcon, kIcon)));
    icon->setAlignment(Qt::AlignCenter);
    icon->resize(kIcon, kIcon);

    RichLabel* version = PanelLayout::label(localizedFormat("Versione %@", {facts.version}), 12);
    const std::string closing = localizedFormat(
        "Compilata dal commit %@. Usa librerie libere sotto le loro licenze (%@): i "
        "dettagli sono nei Crediti.",
        {facts.commit, licenceNames()});
    // Each view and the space after it: 12 after the icon, 14 after the tagline, 6 elsewhere.
    const std::vector<std::pair<QWidget*, int>> stack{
        {icon, 12},
        {centred("Verdany", systemFont(22, QFont::Bold), labelColor()), 6},
        {centred(localized("Piante che crescono davvero"), systemFont(13), secondaryLabelColor()), 14},
        {version, 6},
        {centred(closing, systemFont(11), tertiaryLabelColor()), 0},
    };
    auto* body = new QWidget;
    int y = 0;
    for (const auto& [view, after] : stack) {
        // Parenting comes before the move because setParent() puts a widget back at the origin of
        // its new parent.
        view->setParent(body);
        // The 96-point icon lands at x (260 - 96) / 2 = 82, and the name below it starts at y 96 +
        // 12 = 108.
        view->move((kWidth - view->width()) / 2, y);
        y += view->height() + after;
    }
    body->resize(kWidth, y);
    return body;
}

}  // namespace verdany

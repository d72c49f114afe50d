/*
 * Trims typed plant names, compares them regardless of case and decides whether a rename changes
 * nothing, is refused or goes ahead. The decision is only returned; storing the name is left to
 * the caller.
 */
#include "palette/plant_names.h"

#include <QString>
#include <QTextBoundaryFinder>

#include "platform/localization.h"

namespace verdany::PlantNames {

std::string trimmed(const std::string& text) {
    const QString s = QString::fromStdString(text).trimmed();
    // Counts whole graphemes, so a letter with combining accents is one character and the limit
    // cannot split it.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    int64_t count = 0;
    qsizetype end = 0;
    while (count < maxLength) {
        const qsizetype next = graphemes.toNextBoundary();
        // A negative boundary means the end of the text; an empty name leaves end at 0.
        if (next < 0) break;
        end = next;
        ++count;
    }
    return s.left(end).toStdString();
}

bool same(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).toCaseFolded() == QString::fromStdString(b).toCaseFolded();
}

std::optional<std::string> taken(const std::string& name, int64_t except, std::span<const Named> desktop,
                                 std::span<const Named> aside) {
    // The plant being renamed is skipped by its number, so it cannot clash with itself.
    for (const Named& plant : desktop)
        if (plant.number != except && same(plant.name, name))
            return localizedFormat("%@ sulla Scrivania", {plant.name});
    for (const Named& plant : aside)
        if (plant.number != except && same(plant.name, name))
            return localizedFormat("%@ fra le tue piante", {plant.name});
    return std::nullopt;
}

Rename rename(const RenameInput& input) {
    const std::string name = trimmed(input.text);
    std::optional<std::string> newName;
    std::string check;
    if (name.empty() || name == input.defaultName) {
        if (!input.customName) return {};
        // Going back to the default name is checked too, as another plant may bear it. newName
        // stays empty, which tells the caller to drop the custom name.
        check = input.defaultName;
    } else {
        // This comparison is exact, so "rosa" to "Rosa" counts as a change.
        if (input.customName && name == *input.customName) return {};
        newName = name;
        check = name;
    }
    if (const std::optional<std::string> where = taken(check, input.number, input.desktop, input.aside))
        return {.refusal = localizedFormat("Il nome «%1$@» è già usato: %2$@.", {check, *where})};
    return {.changes = true, .customName = newName};
}

}  // namespace verdany::PlantNames

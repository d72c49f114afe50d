/*
 * Builds the credits as one flat list of styled runs, in the order the reader meets them.
 * `creditsText` appends run after run: Italian keys go through `localized` first, then `body`
 * gives plain paragraphs their common look, while headings take theirs from `PanelLayout`. The
 * end-user agreement is pulled from `LicenseAgreement` piece by piece, and the library notice
 * closes the list. Nothing is cached, so each call builds the whole list again from the texts it
 * gets at that moment.
 */
#include "panels/credits_text.h"

#include "panels/label_style.h"
#include "panels/license_agreement.h"
#include "panels/linked_libraries.h"
#include "panels/panel_layout.h"
#include "platform/localization.h"

namespace verdany {
namespace {

// The shared look of a plain paragraph: 12 point text with 4 after it and a line spacing of 1.5.
// It sets `text` as given and does no translation, so the caller passes words that are already
// localized, or words that are to stay as they are.
TextRun body(const std::string& text) {
    return {.text = text,
            .font = systemFont(12),
            .color = labelColor(),
            .newParagraph = true,
            .spacingBefore = 0,
            .spacingAfter = 4,
            .lineSpacing = 1.5};
}

// Works on its own copy of the font, so the caller's font is unchanged. Size and weight are kept;
// the slant is the one thing that differs.
QFont italic(QFont font) {
    font.setItalic(true);
    return font;
}

}  // namespace

// The order of the `push_back` calls is the order of reading, so a new paragraph belongs at its
// place here, after the heading it falls under.
std::vector<TextRun> creditsText(const std::string& version) {
    std::vector<TextRun> text;
    // `version` is appended as it comes, so "1.2" gives "Verdany 1.2". Fields not named in the
    // braces keep the defaults of `TextRun`.
    text.push_back({.text = "Verdany " + version,
                    .font = systemFont(13, QFont::DemiBold),
                    .color = labelColor(),
                    .newParagraph = true});
    // The two literals are joined before `localized` sees them, so the key is the whole sentence.
    // A changed comma here is a changed key.
    text.push_back(
        body(localized("Verdany è coltivata da una piccola squadra di giardinieri e programmatori, "
                       "con pazienza e molte piante di prova.")));

    text.push_back(PanelLayout::heading(localized("Modello di crescita")));
    text.push_back(
        body(localized("Le piante crescono con un modello a gemme auto-organizzante, adattato al "
                       "piano della Scrivania, da:")));
    // Passed without `localized`: the authors' names and the paper's title must read the same in
    // every language.
    TextRun citation = body(
        "Wojciech Pałubicki, Kipp Horel, Steven Longay, Adam Runions, Brendan Lane, Radomír Měch, "
        "Przemyslaw Prusinkiewicz. «Self-organizing tree models for image synthesis», ACM SIGGRAPH 2009.");
    // Slants the font that `body` chose, so the citation follows the paragraphs if their size is
    // changed there.
    citation.font = italic(citation.font);
    text.push_back(citation);

    text.push_back(PanelLayout::heading(localized("Riconoscimenti")));
    text.push_back(
        body(localized("Verdany è costruita con librerie libere, ciascuna con la sua licenza: "
                       "l'elenco è in fondo.")));
    text.push_back(
        body(localized("La musica dei time-lapse è suonata da un piccolo sintetizzatore di "
                       "Verdany; la musica e le immagini degli sfondi sono rilasciate sotto "
                       "CC0.")));

    text.push_back(PanelLayout::heading(localized("Licenza d'uso")));
    // A size smaller and in the secondary colour, which sets the line apart from the terms below
    // it. `italic` gets a temporary font here, so no other run is touched.
    text.push_back({.text = LicenseAgreement::eulaUpdated(),
                    .font = italic(systemFont(11)),
                    .color = secondaryLabelColor(),
                    .newParagraph = true,
                    .spacingAfter = 4});
    text.push_back(body(LicenseAgreement::eulaIntro()));
    // Each section gives two runs, its title and then its text. With no sections the loop adds
    // nothing and the library heading follows the introduction directly.
    for (const auto& [title, section] : LicenseAgreement::eulaSections()) {
        // The same 12 points and line spacing as `body`. Weight and the 6 of space before it are
        // what mark it as a title, so a change of size in `body` has to be made here too.
        text.push_back({.text = title,
                        .font = systemFont(12, QFont::DemiBold),
                        .color = labelColor(),
                        .newParagraph = true,
                        .spacingBefore = 6,
                        .spacingAfter = 4,
                        .lineSpacing = 1.5});
        text.push_back(body(section));
    }

    text.push_back(PanelLayout::heading(localized("Licenze delle librerie")));
    // Notice and closing sentence share one run, parted by a line break, so both get the same
    // small secondary style. The second half alone goes through `localized` here.
    text.push_back({.text = licenceNotice() + "\n" +
                            localized("I testi completi delle licenze sono in "
                                      "/usr/share/doc/<pacchetto>/copyright, installati con le librerie."),
                    .font = systemFont(10),
                    .color = secondaryLabelColor(),
                    .newParagraph = true,
                    .spacingAfter = 2});
    return text;
}

}  // namespace verdany

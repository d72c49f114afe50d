/*
 * Composes the texts of the two mails, one announcing a gift and one carrying a sign-in link, and
 * leaves the sending to the caller. Each builds its link first and puts it into an English or an
 * Italian body, as `english` decides.
 */
#include "gift/gift_mail.h"

namespace verdany {
namespace {

// Looks only at the first two letters, in either case: "en", "EN" and "en-GB" are English,
// everything else gets Italian. The size is tested first so that a shorter text is not indexed
// past its end.
bool english(const std::string& language) {
    return language.size() >= 2 && (language[0] == 'e' || language[0] == 'E') &&
           (language[1] == 'n' || language[1] == 'N');
}

}  // namespace

MailMessage giftMail(const GiftMailFacts& facts) {
    // The code is appended as it is, without escaping, so it must consist of characters that may
    // stand in a link.
    const std::string link = "verdany://gift?c=" + facts.code;
    MailMessage mail{.to = facts.to};
    if (english(facts.language)) {
        // Without a name the sentence still reads whole: "a plant" takes the place of the quoted
        // name.
        const std::string plant = facts.name.empty() ? "a plant" : "the plant \"" + facts.name + "\"";
        mail.subject = "A plant is waiting for you on Verdany";
        mail.body = facts.sender + " has given you " + plant + ", with all its history.\n";
        if (!facts.message.empty()) mail.body += "\n\"" + facts.message + "\"\n";
        // The 10 days are fixed text here and in the Italian branch; they must change together
        // with `giftWaitSeconds`.
        mail.body += "\nOpen this link on the computer where Verdany runs to take it in:\n" + link +
                     "\n\nIf nobody takes it within 10 days, the plant goes back to its sender.\n";
    } else {
        const std::string plant = facts.name.empty() ? "una pianta" : "la pianta «" + facts.name + "»";
        mail.subject = "Una pianta ti aspetta su Verdany";
        mail.body = facts.sender + " ti ha regalato " + plant + ", con tutta la sua storia.\n";
        if (!facts.message.empty()) mail.body += "\n«" + facts.message + "»\n";
        mail.body += "\nApri questo link sul computer dove c'è Verdany per ritirarla:\n" + link +
                     "\n\nSe nessuno la ritira entro 10 giorni, la pianta torna a chi l'ha regalata.\n";
    }
    return mail;
}

// The text promises a single use within `minutes`, but nothing here enforces it: the caller must
// pass the lifetime the token really has.
MailMessage signInMail(const std::string& to, const std::string& token, const std::string& language,
                       int minutes) {
    const std::string link = "verdany://account?t=" + token;
    MailMessage mail{.to = to};
    if (english(language)) {
        mail.subject = "Your Verdany sign-in link";
        mail.body = "Open this link on the computer where Verdany runs to sign in with this address:\n" +
                    link + "\n\nThe link works once, for " + std::to_string(minutes) +
                    " minutes. If you did not ask for it, ignore this mail.\n";
    } else {
        mail.subject = "Il tuo link per entrare in Verdany";
        mail.body = "Apri questo link sul computer dove c'è Verdany per entrare con questo indirizzo:\n" +
                    link + "\n\nIl link vale una volta sola, per " + std::to_string(minutes) +
                    " minuti. Se non l'hai chiesto tu, ignora questa email.\n";
    }
    return mail;
}

}  // namespace verdany

/*
 * Turns the links of a start into a request for the copy already running and words each outcome
 * for the log. The links are first fitted to the limits, the refused ones are logged one by one,
 * and what remains goes through `forward` in a single request.
 */
#include "app/start_handover.h"

#include "app/gift_link.h"
#include "base/log.h"

namespace verdany {
std::string describeLink(const std::string& link) {
    // Tested first, so a sign-in link is named by its kind alone and doesn't reach the branches
    // below that quote part of the link.
    if (accountLinkToken(link)) return "accesso ai regali";
    std::optional<std::string> code = giftLinkCode(link);
    // No code means this is no gift link at all, while an empty code means a gift link that
    // carries none.
    if (!code) return "link " + linkForLog(link);
    return code->empty() ? "regalo senza codice" : "regalo con codice " + giftCodeForLog(*code);
}

std::string describeStartRequest(const StartRequest& request) {
    if (request.links.empty()) return "aprire il menu";
    std::string text;
    for (const std::string& link : request.links) {
        if (!text.empty()) text += "; ";
        text += describeLink(link);
    }
    return text;
}

bool handOverStart(
    const std::filesystem::path& socket, const std::vector<std::string>& links,
    const std::function<std::string(const std::filesystem::path&, const StartRequest&)>& forward) {
    const FittedRequest fitted = fitStartRequest({.links = links});
    for (const FittedRequest::Refused& refused : fitted.refused)
        log("non passato alla copia aperta (" + refused.reason + "): link " + linkForLog(refused.link));
    // A start whose every link was refused has nothing to ask; it must not open the menu instead.
    if (!links.empty() && fitted.request.links.empty()) return true;
    const std::string problem = forward(socket, fitted.request);
    // An empty text is success; otherwise it is the reason, and false tells the caller the request
    // did not arrive.
    if (problem.empty()) {
        log("passato alla copia aperta: " + describeStartRequest(fitted.request));
        return true;
    }
    log("non passato alla copia aperta (" + problem + "): " + describeStartRequest(fitted.request));
    return false;
}

}  // namespace verdany

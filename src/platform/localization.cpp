/*
 * Loads interface texts from a JSON table, looks them up by key and fills in their arguments. load
 * builds a Localization, setCurrent stores it in a single process-wide slot, and localized and
 * localizedFormat read from there. format looks the key up and passes the text found to
 * substitute. A table that cannot be used or a key it lacks leads to the key itself, so callers of
 * a lookup have no error to handle.
 */
#include "platform/localization.h"

#include <cctype>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

namespace verdany {
namespace {

constexpr size_t kMaxTableBytes = 4u << 20;

std::mutex currentMutex;
Localization currentLocalization;

std::string argumentText(const LocalizedArg& arg) {
    if (const int64_t* i = std::get_if<int64_t>(&arg)) return std::to_string(*i);
    return std::get<std::string>(arg);
}

}  // namespace

Localization Localization::load(const std::filesystem::path& folder, const std::string& language,
                                std::string* problem) {
    std::filesystem::path file = folder / (language + ".json");
    // The Italian keys are texts in their own right; the Italian table only rewords the few that name
    // another platform's services, so without it the keys are shown as they stand.
    if (language == "it" && !std::filesystem::exists(file)) return Localization();
    // Returns a default object, whose language is "it", because the keys are what will then be
    // shown.
    auto fail = [&](const std::string& why) {
        if (problem) *problem = "tabella dei testi " + file.string() + " non usata: " + why;
        return Localization();
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("non si apre");
    // One byte more than the limit is asked for: a file of exactly 4 MiB passes, and a longer one
    // is recognised without reading all of it.
    std::string bytes(kMaxTableBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxTableBytes) return fail("troppo grande");
    // The last argument turns exceptions off; a syntax error comes back as a discarded value,
    // tested next.
    nlohmann::json json = nlohmann::json::parse(bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return fail("non è un oggetto JSON");
    std::map<std::string, std::string> table;
    for (auto it = json.begin(); it != json.end(); ++it) {
        // A value that is not a string is skipped without failing the load, so its key is shown as
        // it stands.
        if (it.value().is_string()) table[it.key()] = it.value().get<std::string>();
    }
    return Localization(std::move(table), language);
}

std::string Localization::chooseLanguage(const std::vector<std::string>& preferred) {
    for (const std::string& name : preferred) {
        std::string primary;
        for (char c : name) {
            // Cuts off region, encoding and modifier: "en_GB.UTF-8" becomes "en". With "fr-FR"
            // before "it-IT", "fr" matches nothing and "it" is returned.
            if (c == '-' || c == '_' || c == '.' || c == '@') break;
            primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (primary == "it" || primary == "en") return primary;
    }
    return "en";
}

const Localization& Localization::current() {
    std::lock_guard lock(currentMutex);
    return currentLocalization;
}

void Localization::setCurrent(Localization localization) {
    std::lock_guard lock(currentMutex);
    currentLocalization = std::move(localization);
}

std::string Localization::text(const std::string& key) const {
    auto it = table_.find(key);
    return it == table_.end() ? key : it->second;
}

std::string Localization::format(const std::string& key, const std::vector<LocalizedArg>& args) const {
    return substitute(text(key), args);
}

// Copies the text in one pass, so a percent sign inside an argument is not read as a specifier.
// Numbered specifiers leave the running count alone: "%2$@: %lld" with 5 and "a" gives "a: 5".
std::string Localization::substitute(const std::string& format, const std::vector<LocalizedArg>& args) {
    std::string out;
    size_t next = 0;  // the argument of the next unnumbered specifier
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        std::optional<size_t> position;
        size_t digits = j;
        while (digits < format.size() && std::isdigit(static_cast<unsigned char>(format[digits]))) ++digits;
        // At most three digits are accepted, which keeps std::stoul within range. Places count
        // from 1, so "%0$@" gets no position and is left as written.
        if (digits > j && digits < format.size() && format[digits] == '$' && digits - j <= 3) {
            size_t number = std::stoul(format.substr(j, digits - j));
            if (number > 0) position = number - 1;
            j = digits + 1;
        }
        size_t length = 0;
        // j is at most the text's size, which compare accepts, so a percent sign at the very end
        // simply matches nothing.
        if (format.compare(j, 3, "lld") == 0)
            length = 3;
        else if (format.compare(j, 1, "@") == 0)
            length = 1;
        // Not a specifier: only the percent sign is copied and the scan resumes right after it, so
        // "50% di" comes out unchanged.
        if (length == 0 || (j != i + 1 && !position)) {
            out += c;
            ++i;
            continue;
        }
        // An unnumbered specifier uses up a place even when no argument is there to fill it.
        size_t index = position ? *position : next++;
        if (index < args.size()) {
            out += argumentText(args[index]);
        } else {
            out.append(format, i, j + length - i);
        }
        i = j + length;
    }
    return out;
}

std::string localized(const std::string& key) {
    return Localization::current().text(key);
}

std::string localizedFormat(const std::string& key, const std::vector<LocalizedArg>& args) {
    return Localization::current().format(key, args);
}

}  // namespace verdany

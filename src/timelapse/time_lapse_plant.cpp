/*
 * Reads plants from their stored state and lists them in the order a user expects. `all` tries
 * `read` on each entry of a folder, and `read` hands the parsed fields to `make`, which settles
 * the day count. The list is then sorted by `displayName`, so a change to that text also changes
 * the order. An entry that does not read as a plant is left out without stopping the rest.
 */
#include "timelapse/time_lapse_plant.h"

#include <algorithm>
#include <system_error>

#include <QCollator>
#include <QLocale>
#include <QString>
#include <nlohmann/json.hpp>

#include "core/json_coding.h"
#include "core/species.h"
#include "store/file_io.h"
#include "store/json_text.h"

namespace verdany {

namespace fs = std::filesystem;

namespace {

// A plant state is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxStateFile = 1024 * 1024;

}  // namespace

TimeLapsePlant TimeLapsePlant::make(fs::path folder, std::string id, int64_t number,
                                    std::optional<std::string> name, std::string species, int64_t cycle,
                                    std::optional<int64_t> days) {
    // A state with 40 cycles and no day counter gets 40 days; a stored counter of 0 stays 0.
    return {std::move(folder),   std::move(id), number, std::move(name), std::move(species), cycle,
            days.value_or(cycle)};
}

std::optional<TimeLapsePlant> TimeLapsePlant::read(const fs::path& folder) {
    const file_io::ReadResult file = file_io::readFile(folder / "pianta.json", kMaxStateFile);
    if (!file.ok()) return std::nullopt;
    // Malformed JSON, a missing required field and a field of the wrong type all end the same way,
    // as no plant.
    try {
        const nlohmann::json json = json_text::parse(file.bytes);
        const json_coding::Object state(json, "");
        std::optional<std::string> name;
        std::optional<int64_t> days;
        state.optional("name", name);
        state.optional("days", days);
        return make(folder, state.required<std::string>("id"), state.required<int64_t>("number"),
                    std::move(name), state.required<std::string>("species"), state.required<int64_t>("cycle"),
                    days);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<TimeLapsePlant> TimeLapsePlant::all(const fs::path& folder) {
    std::vector<TimeLapsePlant> plants;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return plants;
    // A listing that breaks off midway keeps the plants read so far.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        // Loose files drop out here by themselves, as no `pianta.json` can lie beneath them.
        if (auto plant = read(it->path())) plants.push_back(std::move(*plant));
    }
    // The user's order of texts with numbers by value; the C locale compares plain code points, so
    // without a language of its own the order is English.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    // Puts "Rosa 2" before "Rosa 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each name is built once and sorted with its index, so comparing does not rebuild names and
    // sorting does not move whole plants.
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(plants.size());
    for (size_t i = 0; i < plants.size(); ++i)
        keys.emplace_back(QString::fromStdString(plants[i].displayName()), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    std::vector<TimeLapsePlant> sorted;
    sorted.reserve(plants.size());
    // Each index occurs once among the keys, so no plant is moved from twice.
    for (const auto& key : keys) sorted.push_back(std::move(plants[key.second]));
    return sorted;
}

std::string TimeLapsePlant::displayName() const {
    // A stored name wins even when it is empty.
    if (name) return *name;
    const auto& presets = Species::presets();
    const auto preset =
        std::find_if(presets.begin(), presets.end(), [&](const Species& s) { return s.id == species; });
    return (preset != presets.end() ? preset->name : species) + " " + std::to_string(number);
}

}  // namespace verdany

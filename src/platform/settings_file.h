#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/setting.h"

namespace verdany {

// The settings file on disk: one JSON object whose members are the stored values, data as
// {"data": base64}. A member of a shape the settings do not know reads as absent and is kept as it is,
// so that what a newer version stored survives this one.
struct SettingsFile {
    struct Read {
        nlohmann::json values = nlohmann::json::object();
        // The file could not be read and could not be set aside either: it is never written over, so
        // nothing the user had is lost.
        bool keep = false;
        // What went wrong, empty when nothing did.
        std::string problem;
    };

    // Reads `file`; a missing file is an empty object, a damaged one is set aside beside it under the
    // first free name "impostazioni.danneggiato.json", "impostazioni.danneggiato-2.json", ...
    static Read read(const std::filesystem::path& file);
    // Replaces `file` with `text` by the durable atomic writer (mode 0600), making its folder first.
    // Returns what went wrong, empty when it was written.
    static std::string write(const std::filesystem::path& file, const std::string& text);

    // A stored member as a value; none for a shape the settings do not know.
    static std::optional<DefaultsValue> decode(const nlohmann::json& member);
    // A value as a member; none for a real that is not finite, which JSON cannot hold.
    static std::optional<nlohmann::json> encode(const DefaultsValue& value);
};

}  // namespace verdany

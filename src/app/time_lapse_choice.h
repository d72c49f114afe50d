#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace verdany {

// The user's last time-lapse choices, kept whole in the settings under "timeLapse".
struct TimeLapseChoice {
    enum class Backdrop { none, color, picture };
    enum class Icons { none, fake };
    enum class Side { current, fixed, history, orbit };
    struct Place {
        double x = 0;
        double y = 0;
        double zoom = 1;
        friend bool operator==(const Place&, const Place&) = default;
    };

    std::string format = "9:16";
    int64_t seconds = 15;
    Backdrop backdrop = Backdrop::color;
    int64_t color = 0;
    bool desktopPicture = true;
    std::optional<std::string> picturePath;
    std::optional<std::string> scene;
    Icons icons = Icons::none;
    bool names = false;
    std::optional<Place> place;
    Side side = Side::current;
    std::optional<double> sideDegrees;
    std::optional<std::string> music;
    bool clock = true;

    friend bool operator==(const TimeLapseChoice&, const TimeLapseChoice&) = default;

    // The JSON object with the field names as keys; absent optionals are left out. Fails (none) when
    // a number is not finite, since JSON cannot hold it.
    std::optional<nlohmann::json> encode() const;
    // Throws `DecodingError` for a missing field, a value of the wrong type or an unknown case.
    static TimeLapseChoice decode(const nlohmann::json& json);
};

}  // namespace verdany

// The loosely typed values of the data-history export and its JSON writer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/json_integer.h"
#include "diagnostics/storia_dati.h"

namespace verdany {

using JSON = StoriaDati::JSON;

const JSON& StoriaDati::nothing() {
    static const JSON absent(JSON::value_t::discarded);
    return absent;
}

// A miss, or an object argument that is not an object, gives nothing(). Lookups can therefore be
// nested, as in member(member(model, "care"), "water"), without testing the inner one. A found
// value is a reference into the object and lives no longer than it.
const JSON& StoriaDati::member(const JSON& object, std::string_view key) {
    if (!object.is_object()) return nothing();
    const auto found = object.find(key);
    return found == object.end() ? nothing() : *found;
}

// Numbers and booleans are true unless they equal zero, so NaN is true. Strings, arrays and
// objects are true unless empty: "0" and [0] are both true.
bool StoriaDati::truthy(const JSON& value) {
    switch (value.type()) {
        case JSON::value_t::discarded:
        case JSON::value_t::null:
            return false;
        case JSON::value_t::boolean:
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
        case JSON::value_t::number_float:
            return num(value) != 0;
        case JSON::value_t::string:
            return !value.get_ref<const std::string&>().empty();
        case JSON::value_t::array:
        case JSON::value_t::object:
            return !value.empty();
        default:
            return true;
    }
}

// Absent values, null, strings and containers all count as 0, so a result of 0 does not show that
// a number was stored. Integers beyond 2^53 may lose their last digits in the conversion.
double StoriaDati::num(const JSON& value) {
    switch (value.type()) {
        case JSON::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        case JSON::value_t::number_integer:
            return double(value.get<int64_t>());
        case JSON::value_t::number_unsigned:
            return double(value.get<uint64_t>());
        case JSON::value_t::number_float:
            return value.get<double>();
        default:
            return 0;
    }
}

// Holds for the signed and the unsigned kind alike, but not for booleans or for a real such as
// 3.0.
bool StoriaDati::isInt(const JSON& value) {
    return value.is_number_integer();
}

int64_t StoriaDati::asInt(const JSON& value) {
    return jsonWholeNumber(value).value_or(0);
}

bool StoriaDati::same(const JSON& a, const JSON& b) {
    // Absence is settled before the library's comparison: two absent values are the same, while an
    // absent value differs from everything present, null included.
    if (a.is_discarded() || b.is_discarded()) return a.is_discarded() && b.is_discarded();
    return a == b;
}

// The span points into the model's own array, so the model must outlive it and stay unchanged
// meanwhile.
std::span<const JSON> StoriaDati::nodes(const JSON& model) {
    const JSON& all = member(model, "nodes");
    if (!all.is_array()) return {};
    const auto& elements = all.get_ref<const JSON::array_t&>();
    // All or nothing: a single element that is not an object makes the whole list count as empty,
    // so callers may treat each node they get as an object.
    if (!std::all_of(elements.begin(), elements.end(), [](const JSON& n) { return n.is_object(); }))
        return {};
    return elements;
}

double StoriaDati::y(const JSON& node) {
    const JSON& pos = member(node, "pos");
    return pos.is_array() && pos.size() >= 2 ? num(pos[1]) : 0;
}

double StoriaDati::pyRound(double x, int64_t digits) {
    // Fixed-point formatting rounds the exact binary value, ties to the even digit, as printf does.
    char text[400];
    // The limit keeps the text inside the buffer: the largest double has 309 digits before the
    // point, and a sign, the point and 40 decimals bring it to 351 characters. A negative count
    // rounds to a whole number.
    const int precision = int(std::clamp<int64_t>(digits, 0, 40));
    const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, precision);
    if (written.ec != std::errc()) return x;
    double back = 0;
    // Reading the rounded text back gives the nearest double. For two digits, 2.675 is stored
    // slightly below its decimal form and gives 2.67; 0.125 is an exact tie and gives 0.12.
    const auto read = std::from_chars(text, written.ptr, back);
    if (read.ec != std::errc() || read.ptr != written.ptr) return x;
    return back;
}

JSON StoriaDati::pyRound(const JSON& value, int64_t digits) {
    // Integers keep their kind and are written without a fraction, so 7 stays 7. Everything else
    // becomes a real: 7.126 to two digits gives 7.13, and an absent value gives 0.0.
    if (isInt(value)) return value;
    return pyRound(num(value), digits);
}

std::string StoriaDati::string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x",
                                  unsigned(static_cast<unsigned char>(c)));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string StoriaDati::real(double x) {
    // Standard JSON has no form for the non-finite values; these are the words Python's json
    // module uses.
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
    // Zero must be caught here, since it would count as tiny below and come out as 0e+00.
    if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
    char text[400];
    const bool tiny = std::fabs(x) < 0.0001;
    // Without a precision, to_chars writes the fewest digits that read back as the same double:
    // 0.00005 becomes 5e-05, and 0.25 stays 0.25.
    const auto written = std::to_chars(text, text + sizeof text, x,
                                       tiny ? std::chars_format::scientific : std::chars_format::fixed);
    std::string out(text, written.ptr);
    // A whole real keeps a fraction so that it reads back as a real: 3 becomes 3.0.
    if (!tiny && out.find('.') == std::string::npos) out += ".0";
    return out;
}

namespace {

// Writes the JSON text of values into one string.
class Writer {
public:
    // The string is held by reference and must outlive the writer. No indent means one line of
    // text; a negative indent counts as 0, which still breaks lines but adds no spaces.
    Writer(std::string& out, std::optional<int64_t> indent)
        : out_(out),
          indent_(indent ? std::optional<size_t>(size_t(std::max<int64_t>(*indent, 0))) : std::nullopt) {}

    void value(const StoriaDati::Value& value, size_t level) {
        if (const StoriaDati::O* object = value.ordered()) {
            container('{', '}', object->pairs.size(), level,
                      [&](size_t i) { member(object->pairs[i].first, object->pairs[i].second, level); });
        } else if (const std::vector<StoriaDati::Value>* array = value.array()) {
            container('[', ']', array->size(), level, [&](size_t i) { this->value((*array)[i], level + 1); });
        } else {
            // What is neither an ordered object nor an array of Values must hold a plain tree, as
            // the pointer is followed unchecked.
            json(*value.json(), level);
        }
    }

private:
    void json(const JSON& value, size_t level) {
        switch (value.type()) {
            case JSON::value_t::discarded:
            case JSON::value_t::null:
                out_ += "null";
                break;
            case JSON::value_t::string:
                out_ += StoriaDati::string(value.get_ref<const std::string&>());
                break;
            case JSON::value_t::boolean:
                out_ += value.get<bool>() ? "true" : "false";
                break;
            case JSON::value_t::number_integer:
                out_ += std::to_string(value.get<int64_t>());
                break;
            case JSON::value_t::number_unsigned:
                out_ += std::to_string(value.get<uint64_t>());
                break;
            case JSON::value_t::number_float:
                out_ += StoriaDati::real(value.get<double>());
                break;
            case JSON::value_t::array: {
                const auto& elements = value.get_ref<const JSON::array_t&>();
                container('[', ']', elements.size(), level, [&](size_t i) { json(elements[i], level + 1); });
                break;
            }
            case JSON::value_t::object: {
                // The parser's objects keep their keys sorted by their UTF-8 bytes, which is the order of
                // their code points.
                const auto& members = value.get_ref<const JSON::object_t&>();
                auto it = members.begin();
                // The index goes unused: container calls back once per member in rising order, so
                // the iterator advances in step with it.
                container('{', '}', members.size(), level, [&](size_t) {
                    out_ += StoriaDati::string(it->first);
                    out_ += ": ";
                    json(it->second, level + 1);
                    ++it;
                });
                break;
            }
            default:
                // Only the binary kind is left; the library's own text for it goes in as a quoted
                // string.
                out_ += StoriaDati::string(value.dump());
        }
    }

    void member(const std::string& key, const StoriaDati::Value& value, size_t level) {
        out_ += StoriaDati::string(key);
        out_ += ": ";
        this->value(value, level + 1);
    }

    template <class Each>
    void container(char open, char close, size_t count, size_t level, Each&& each) {
        out_ += open;
        // Empty containers stay closed up as {} or [] even when indenting.
        if (count == 0) {
            out_ += close;
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            // Line breaks replace the space after the comma, so indented text has no trailing
            // blanks.
            if (i > 0) out_ += indent_ ? "," : ", ";
            if (indent_) newline(level + 1);
            each(i);
        }
        if (indent_) newline(level);
        out_ += close;
    }

    void newline(size_t level) {
        out_ += '\n';
        out_.append(*indent_ * level, ' ');
    }

    std::string& out_;
    std::optional<size_t> indent_;
};

}  // namespace

// The level is the depth at which the text will be embedded. It shifts the inner lines and the
// closing bracket but not the first character: with indent 2 and level 1, members start after four
// spaces and the closing brace after two.
std::string StoriaDati::dump(const Value& value, std::optional<int64_t> indent, int64_t level) {
    std::string out;
    Writer(out, indent).value(value, size_t(std::max<int64_t>(level, 0)));
    return out;
}

}  // namespace verdany

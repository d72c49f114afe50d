// The history's delta codec on any pair of trees: the input is a JSON array [base, delta], or [delta]
// with no base. Applying must fail only with `HistoryDelta::Corrupt`, and for every tree it makes,
// diffing the base against it and applying that diff must give the same tree again.

#include "fuzz/fuzz_support.h"
#include "store/history_delta.h"
#include "store/json_text.h"

using namespace verdany;
using nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    json input;
    try {
        input = json_text::parse(fuzz::bytes(data, size));
    } catch (const std::exception&) {
        return -1;
    }
    if (!input.is_array() || input.empty() || input.size() > 2) return -1;
    std::optional<json> base;
    if (input.size() == 2) base = input[0];
    json made;
    try {
        made = HistoryDelta::apply(base, input.back());
    } catch (const HistoryDelta::Corrupt&) {
        return 0;
    }
    (void)made.dump();
    const json from = base.value_or(json());
    if (const std::optional<json> change = HistoryDelta::diff(from, made)) {
        const json again = HistoryDelta::apply(from, *change);
        if (HistoryDelta::diff(again, made)) fuzz::broken("applying a diff does not rebuild its tree");
    }
    (void)HistoryDelta::rounded(made).dump();
    return 0;
}

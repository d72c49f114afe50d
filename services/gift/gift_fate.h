#pragma once

#include <cstdint>
#include <string>

namespace verdany {

// What a waiting gift is at a given moment: a "regalo" for its recipient, or, once it has waited
// `returnAfter` seconds unpicked, a "ritorno" for its sender. Nothing is written when a gift turns: its
// kind and holder follow from its sending time, so a check that comes late sees the same as one on time.
enum class GiftKind { regalo, ritorno };

// The wire name of a kind: "regalo" or "ritorno".
std::string giftKindName(GiftKind kind);

// The kind of a gift sent at `sent` (seconds since 1970) when it is `now`.
GiftKind giftKindAt(int64_t sent, int64_t now, int64_t returnAfter);

// The latest sending time at which a gift has turned into a "ritorno" by `now`; the store's queries
// compare with it, so that they and `giftKindAt` draw the line at the same second.
int64_t returnCutoff(int64_t now, int64_t returnAfter);

// Ten days: how long a gift waits for its recipient.
inline constexpr int64_t giftWaitSeconds = 10 * 86400;

}  // namespace verdany

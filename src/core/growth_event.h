#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace verdany {

// The kind of an event: any string is a valid kind; the named ones are stored and shown to the user.
struct EventKind {
    std::string rawValue;

    static EventKind cut() { return {"taglio"}; }
    static EventKind newLeader() { return {"nuova cima"}; }
    static EventKind shed() { return {"secco"}; }
    static EventKind droughtShed() { return {"secco (siccità)"}; }
    static EventKind crowdShed() { return {"secco (fitto)"}; }
    static EventKind water() { return {"innaffia"}; }
    static EventKind feed() { return {"concima"}; }
    static EventKind autoWater() { return {"innaffia (auto)"}; }
    static EventKind autoFeed() { return {"concima (auto)"}; }
    static EventKind leavesFell() { return {"foglie cadute (sete)"}; }
    static EventKind budsDied() { return {"gemme seccate"}; }
    static EventKind died() { return {"morta"}; }
    static EventKind revived() { return {"giardiniere"}; }
    static EventKind potCracked() { return {"vaso crepato"}; }
    static EventKind potBroken() { return {"vaso rotto"}; }
    static EventKind repotted() { return {"rinvasata"}; }
    static EventKind unpotted() { return {"tolta dal vaso"}; }
    static EventKind species() { return {"specie"}; }
    static EventKind bloomStart() { return {"fioritura"}; }
    static EventKind bloomSkipped() { return {"fioritura saltata (sete)"}; }
    static EventKind bloomEnd() { return {"fine della fioritura"}; }
    static EventKind sucker() { return {"pollone"}; }

    friend bool operator==(const EventKind&, const EventKind&) = default;
    friend auto operator<=>(const EventKind&, const EventKind&) = default;
};

// One entry of a plant's history of events.
struct GrowthEvent {
    int64_t cycle = 0;  // model cycle in which it happened
    EventKind kind;
    std::optional<int64_t> node;  // id of the node concerned, where there is one
    std::optional<double> value;  // an amount whose meaning depends on the kind

    friend bool operator==(const GrowthEvent&, const GrowthEvent&) = default;
};

}  // namespace verdany

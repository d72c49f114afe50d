#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gift/gift_fate.h"

namespace verdany {

// A failure of the storage itself (a full disk, a broken database): the request that met it is answered
// with status 500 and changes nothing.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One sent gift as the store keeps it. Addresses are account addresses (`accountAddress`).
struct GiftRecord {
    std::string code;
    std::string plant;
    std::string sender;
    std::string recipient;
    std::string message;  // empty when the sender wrote none
    std::string name;
    std::string species;
    std::string language;
    int64_t sent = 0;  // seconds since 1970
};

// A waiting gift together with what it is now and for whom.
struct HeldGift {
    GiftRecord gift;
    GiftKind kind = GiftKind::regalo;
};

// The rules a send is held to; the store applies them in the same transaction that records the gift, so
// that two sends at once cannot both slip under them.
struct SendRules {
    int64_t now = 0;
    int64_t returnAfter = giftWaitSeconds;
    int quota = 4;                // sends an account may make in one window
    int64_t quotaWindow = 86400;  // seconds
};

enum class SendVerdict {
    accepted,
    conflict,  // the plant has a gift waiting, or belongs to another account
    tooMany,   // the account has made its `quota` sends in the window
};

struct SignInRules {
    int64_t now = 0;
    int64_t expires = 0;  // when the token stops working
    int perHour = 5;      // sign-in mails one address may be sent in an hour
};

// Where the service keeps accounts, gifts and plant owners. One small interface, so that a deployment
// larger than one machine can put it on a database server; every method is one transaction, safe to call
// from any worker thread, and throws `StoreError` when the storage fails.
class GiftStore {
public:
    virtual ~GiftStore() = default;

    // Records a sign-in token (by its digest) for `address`; false when the address has had `perHour`
    // tokens in the last hour, so that nobody can make the service flood a mailbox.
    virtual bool addSignIn(const std::string& address, const std::string& tokenDigest,
                           const SignInRules& rules) = 0;

    // Uses up the token with this digest, when it is known and not expired at `now`, and gives its
    // address the credential with `credentialDigest`: the address, or nothing for a wrong, expired or
    // used token. A token works once.
    virtual std::optional<std::string> redeemSignIn(const std::string& tokenDigest,
                                                    const std::string& credentialDigest, int64_t now) = 0;

    // The account address a credential digest belongs to.
    virtual std::optional<std::string> accountOf(const std::string& credentialDigest) = 0;

    // Whether `account` may send `plant` now (the checks of `addGift`, without recording anything), so
    // that a refused send is answered before its body is read.
    virtual SendVerdict admits(const std::string& account, const std::string& plant,
                               const SendRules& rules) = 0;

    // Records a gift whose package is already in place, when the rules admit it; a plant nobody owns yet
    // becomes the sender's.
    virtual SendVerdict addGift(const GiftRecord& gift, const SendRules& rules) = 0;

    // The gifts waiting for `account` at `now`, oldest first: those sent to it less than `returnAfter`
    // ago and its own that have come back.
    virtual std::vector<HeldGift> pending(const std::string& account, int64_t now, int64_t returnAfter) = 0;

    // The waiting gift with `code` when it is for `account` at `now`.
    virtual std::optional<HeldGift> held(const std::string& code, const std::string& account, int64_t now,
                                         int64_t returnAfter) = 0;

    // Marks the gift picked up by `account`; a "regalo" makes the plant the recipient's and given away.
    // True also when this account had already picked it up, so that a repeated confirmation is harmless;
    // false when the gift is not for it.
    virtual bool take(const std::string& code, const std::string& account, int64_t now,
                      int64_t returnAfter) = 0;

    // Of `plants`, in their order, those that were given away and now live with another account; the
    // others that nobody owns yet become `account`'s.
    virtual std::vector<std::string> closedAmong(const std::string& account,
                                                 const std::vector<std::string>& plants) = 0;

    // The codes of every waiting gift, whose packages must stay; any other package file is left over.
    virtual std::vector<std::string> waitingCodes() = 0;
};

}  // namespace verdany

/*
 * Derives a gift's kind from times alone; the boundary belongs to the return: sent at 0 with a
 * wait of 864000, it turns at 864000 exactly.
 */
#include "gift/gift_fate.h"

namespace verdany {

std::string giftKindName(GiftKind kind) {
    return kind == GiftKind::regalo ? "regalo" : "ritorno";
}

int64_t returnCutoff(int64_t now, int64_t returnAfter) {
    return now - returnAfter;
}

GiftKind giftKindAt(int64_t sent, int64_t now, int64_t returnAfter) {
    return sent <= returnCutoff(now, returnAfter) ? GiftKind::ritorno : GiftKind::regalo;
}

}  // namespace verdany

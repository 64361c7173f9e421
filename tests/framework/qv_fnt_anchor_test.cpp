// The font anchor-delta table: the longest matching fragment wins.
#include "framework/qv_fnt_anchor.h"

#include <gtest/gtest.h>

namespace {

TEST(FntAnchorTable, LongestFragmentInsideThePathGivesTheDelta) {
    qv::clear_fnt_anchor_table();
    EXPECT_FLOAT_EQ(qv_getFNTanchorDeltaY("MFont/cg-32.fnt"), 0) << "empty at start";
    qv_setFNTanchorDeltaY("cg-", 0.05f);
    qv_setFNTanchorDeltaY("MFont/cg-64", 0.1f);
    qv_setFNTanchorDeltaY("zz-", 0.3f);
    struct Case {
        const char* fnt;
        float delta;
    } cases[] = {
        {"MFont/cg-64.fnt", 0.1f},
        {"MFont/cg-32.fnt", 0.05f},
        {"MFont/other.fnt", 0},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(qv_getFNTanchorDeltaY(c.fnt), c.delta) << c.fnt;

    // Equal lengths: the first in table order (by fragment) wins.
    qv_setFNTanchorDeltaY("MFont/cg-32", 0.2f);
    qv_setFNTanchorDeltaY("Font/cg-32.", 0.4f);  // as long as "MFont/cg-32", sorts first
    EXPECT_FLOAT_EQ(qv_getFNTanchorDeltaY("MFont/cg-32.fnt"), 0.4f);

    // A delta of 0 removes the entry, and another value replaces it.
    qv_setFNTanchorDeltaY("Font/cg-32.", 0);
    EXPECT_FLOAT_EQ(qv_getFNTanchorDeltaY("MFont/cg-32.fnt"), 0.2f);
    qv_setFNTanchorDeltaY("MFont/cg-32", -0.1f);
    EXPECT_FLOAT_EQ(qv_getFNTanchorDeltaY("MFont/cg-32.fnt"), -0.1f);
    qv::clear_fnt_anchor_table();
}

}  // namespace

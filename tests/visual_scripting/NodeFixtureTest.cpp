// The node fixture runs a placed node through its board with its inputs fed from variables.
#include "NodeFixture.h"

namespace {

using NodeTest::NodeFixture;

TEST_F(NodeFixture, AFedNodeRunsThroughItsBoard) {
    struct Case {
        int a, b, sum, quotient;
    };
    for (const Case& c : {Case{2, 3, 5, 0}, Case{7, 0, 7, 0}, Case{INT32_MIN, -1, INT32_MAX, INT32_MIN}}) {
        auto add = Place("Addition Int");
        auto divide = Place("Divide Int");
        Feed(add, 0, c.a);
        Feed(add, 1, c.b);
        Feed(divide, 0, c.a);
        Feed(divide, 1, c.b);
        RunNode(add);
        RunNode(divide);
        EXPECT_EQ(Output<int>(add, 0), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(Output<int>(divide, 0), c.quotient) << c.a << " / " << c.b;
    }
}

}  // namespace

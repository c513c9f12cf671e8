// Basic-value nodes through board runs: wrapping integer arithmetic for Int and Long alike,
// IEEE float and double edge values, setters and references, comparisons with NaN and signed
// zeros, rounding, clamping, random spans, the Debug lines, the world-axis read-outs and the
// "Basic" palette.
#include <climits>
#include <limits>

#include "BasicNodeFixture.h"
#include "visual_scripting/FunctionNodes.h"

namespace {

using BK::Math::Vec3;
using NodeTest::BasicNodeFixture;
using NodeTest::SameFloat;

using BasicNodes = BasicNodeFixture;

// Runs basic-value nodes on a board and compares their outputs, the variables they write and the
// lines they print with chosen edge values. Compute does the whole trip for one node: it places
// it, feeds each input from a new variable, runs it and reads output 0. Where a written variable
// matters, LastFed has to be saved before the next Feed, which changes it. Nodes that take
// references are linked to another node that must run first, so that its output designates a
// variable or nothing. Further checks invoke function objects without inputs and compare the
// palette.
constexpr float Inf = std::numeric_limits<float>::infinity();
// NaN is unequal even to itself, so a result expected to be NaN is checked with SameFloat instead
// of EXPECT_EQ.
const float NaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(BasicNodes, IntegerArithmeticWrapsTheSameForIntAndLong) {
    struct Case {
        const char* kind;
        int a, b, expected;
    };
    // 65536 * 65536 is 2^32, whose low 32 bits are 0. Division truncates toward zero, so -7 / 2 is
    // -3. Dividing by zero gives 0, and INT_MIN / -1, whose true result does not fit, wraps back
    // to INT_MIN.
    const Case cases[] = {
        {"Addition", 2, 3, 5},
        {"Addition", INT_MAX, 1, INT_MIN},
        {"Subtract", INT_MIN, 1, INT_MAX},
        {"Subtract", 3, 5, -2},
        {"Multiply", 65536, 65536, 0},
        {"Multiply", -4, 5, -20},
        {"Divide", -7, 2, -3},
        {"Divide", 7, 0, 0},
        {"Divide", INT_MIN, -1, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compute<int>(std::string(c.kind) + " Int", c.a, c.b), c.expected) << c.kind << " " << c.a;
        // The host's long may have 64 bits, but the node must wrap at 32 all the same: INT_MAX + 1
        // is expected to be INT_MIN here too.
        EXPECT_EQ(Compute<long>(std::string(c.kind) + " Long", static_cast<long>(c.a), static_cast<long>(c.b)),
                  c.expected)
            << c.kind << " Long " << c.a;
    }
    // INT_MIN has no positive counterpart in 32 bits, so negating it gives INT_MIN again.
    EXPECT_EQ(Compute<int>("Negate Int", INT_MIN), INT_MIN);
    EXPECT_EQ(Compute<long>("Negate Long", static_cast<long>(INT_MIN)), INT_MIN);
    EXPECT_EQ(Compute<int>("Negate Int", 5), -5);
}

TEST_F(BasicNodes, LongKindsTakeAndGiveLongPins) {
    auto node = Place("Addition Long");
    ASSERT_TRUE(node);
    const std::string& name = BK::TypeNameRegistry::Instance()[node->outputs[0].value->typeId];
    EXPECT_EQ(name, "long");
    // Four bytes whatever the host's long measures, in line with the 32-bit wrapping above.
    EXPECT_EQ(node->outputs[0].value->size, 4);
    EXPECT_EQ(node->inputs[0].typeId, BK::CellType<long>::id);
    // An int variable does not feed a long input.
    auto variable = manager->AddVariable(board->boardId, "Count", 1);
    // Pins are matched by type and not by size: an int is refused even though the long pin is four
    // bytes wide as well.
    EXPECT_FALSE(manager->CreateLink(board->boardId, variable->outputs[0].id, node->inputs[0].id));
}

TEST_F(BasicNodes, FloatAndDoubleArithmeticFollowIeee) {
    struct Case {
        const char* kind;
        float a, b, expected;
    };
    // Unlike the integer kinds, division by zero is not turned into 0: the sign of the dividend
    // picks Inf or -Inf, and 0 / 0 is NaN.
    const Case cases[] = {
        {"Addition", 1.5f, 2.25f, 3.75f}, {"Subtract", 1.0f, 3.0f, -2.0f}, {"Multiply", -1.5f, 4.0f, -6.0f},
        {"Divide", 1.0f, 0.0f, Inf},      {"Divide", -1.0f, 0.0f, -Inf},   {"Divide", 0.0f, 0.0f, NaN},
        {"Divide", 3.0f, 4.0f, 0.75f},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SameFloat(Compute<float>(std::string(c.kind) + " Float", c.a, c.b), c.expected))
            << c.kind << " " << c.a << " " << c.b;
        const double d = Compute<double>(std::string(c.kind) + " Double", double(c.a), double(c.b));
        // Narrowing to float loses nothing here, since every expected value is exact in both
        // types, and it lets one table serve both.
        EXPECT_TRUE(SameFloat(static_cast<float>(d), c.expected)) << c.kind << " Double " << c.a << " " << c.b;
    }
    // The sign has to flip on zero as well. Computing 0 - x would give +0 here, and a plain ==
    // would not notice, which is why SameFloat compares sign bits.
    EXPECT_TRUE(SameFloat(Compute<float>("Negate Float", 0.0f), -0.0f));
    EXPECT_TRUE(SameFloat(static_cast<float>(Compute<double>("Negate Double", -0.0)), 0.0f));
}

TEST_F(BasicNodes, IncrementAndDecrementStoreTheNewValue) {
    struct Case {
        const char* kind;
        int start, expected;
    };
    // Both ends of the range wrap into each other, and the last case steps from -1 to 0.
    for (const Case& c :
         {Case{"Increment", INT_MAX, INT_MIN}, Case{"Decrement", INT_MIN, INT_MAX}, Case{"Increment", -1, 0}}) {
        EXPECT_EQ(Compute<int>(std::string(c.kind) + " Int", c.start), c.expected);
        // The node returns the new value and also stores it in the variable that fed it.
        EXPECT_EQ(Variable<int>(LastFed()), c.expected);
        EXPECT_EQ(Compute<long>(std::string(c.kind) + " Long", static_cast<long>(c.start)), c.expected);
        EXPECT_EQ(Variable<long>(LastFed()), c.expected);
    }
    EXPECT_EQ(Compute<float>("Increment Float", 1.5f), 2.5f);
    EXPECT_EQ(Variable<float>(LastFed()), 2.5f);
    // Steps across zero: 0.5 - 1 is -0.5.
    EXPECT_EQ(Compute<double>("Decrement Double", 0.5), -0.5);
    EXPECT_EQ(Variable<double>(LastFed()), -0.5);
}

TEST_F(BasicNodes, SetKindsWriteTheLinkedVariable) {
    auto run = [&](const std::string& name, auto target, auto source) {
        auto node = Place(name);
        Feed(node, 0, target);
        // Saved now, because the next Feed makes LastFed name the source variable instead.
        const std::string written = LastFed();
        Feed(node, 1, source);
        RunNode(node);
        EXPECT_EQ(Variable<decltype(source)>(written), source) << name;
        // LastFed names the source by this point, so this shows that the write went one way only.
        EXPECT_EQ(Variable<decltype(source)>(LastFed()), source) << name << " source unchanged";
    };
    run("Set Int", 1, 7);
    run("Set Float", 1.0f, -2.5f);
    // 1e300 does not fit in a float, so a detour through one would show.
    run("Set Double", 1.0, 1e300);
    run("Set Long", 1L, -9L);
    run("Set Bool", false, true);
}

TEST_F(BasicNodes, PlusAssignHandsOnAReferenceThatRefKindsFollow) {
    // "+= Int" 5 + 3 leaves a at 8; "Increment Int Ref" through its output raises it to 9.
    auto add = Place("+= Int");
    Feed(add, 0, 5);
    // The variable behind input 0, which both the addition and the linked increment are expected
    // to change.
    const std::string a = LastFed();
    Feed(add, 1, 3);
    auto increment = Place("Increment Int Ref");
    Link(add, 0, increment, 0);
    // No flow link joins the two nodes, so each is run by hand, the addition first: its run is
    // what makes the reference the increment follows.
    RunNode(add);
    EXPECT_EQ(Variable<int>(a), 8);
    RunNode(increment);
    EXPECT_EQ(Output<int>(increment, 0), 9);
    EXPECT_EQ(Variable<int>(a), 9);

    auto addLong = Place("+= Long");
    Feed(addLong, 0, 5L);
    const std::string along = LastFed();
    // Adding 0L makes the argument a long, so Feed creates a long variable that the long input
    // accepts.
    Feed(addLong, 1, INT_MAX + 0L);
    auto decrement = Place("Decrement Long Ref");
    Link(addLong, 0, decrement, 0);
    RunNode(addLong);
    // 5 + INT_MAX wraps at 32 bits: INT_MAX + 1 is INT_MIN, and four more make INT_MIN + 4. The
    // decrement through the reference then leaves INT_MIN + 3.
    EXPECT_EQ(Variable<long>(along), INT_MIN + 4);
    RunNode(decrement);
    EXPECT_EQ(Output<long>(decrement, 0), INT_MIN + 3);

    auto addFloat = Place("+= Float");
    Feed(addFloat, 0, 0.5f);
    const std::string af = LastFed();
    Feed(addFloat, 1, 0.25f);
    auto set = Place("SetByRef Float");
    Link(addFloat, 0, set, 0);
    Feed(set, 1, -4.0f);
    RunNode(addFloat);
    // Checked before the setter runs, since that overwrites the 0.75 with -4.
    EXPECT_EQ(Variable<float>(af), 0.75f);
    RunNode(set);
    EXPECT_EQ(Variable<float>(af), -4.0f);
}

TEST_F(BasicNodes, RefKindsWriteThroughAReferenceAndLeaveNothingAlone) {
    auto ref = RefTo("double", 2.0);
    // The variable the reference designates, where the increment from 2 to 3 has to arrive.
    const std::string held = LastFed();
    auto increment = Place("Increment Double Ref");
    Link(ref, 0, increment, 0);
    RunNode(increment);
    EXPECT_EQ(Output<double>(increment, 0), 3.0);
    EXPECT_EQ(Variable<double>(held), 3.0);

    auto boolRef = RefTo("bool", false);
    const std::string flag = LastFed();
    auto setBool = Place("SetByRef Bool");
    Link(boolRef, 0, setBool, 0);
    // Input 0 of a SetByRef kind is the reference and input 1 the value to store.
    Feed(setBool, 1, true);
    RunNode(setBool);
    EXPECT_TRUE(Variable<bool>(flag));

    // A reference that designates nothing: no write, zero results, the run goes on.
    for (const char* kind : {"SetByRef Int", "Increment Int Ref", "Decrement Int Ref"}) {
        auto node = Place(kind);
        Link(NullRef("int"), 0, node, 0);
        // Only the setter has a second input, the value it would have stored.
        if (node->inputs.size() > 1)
            Feed(node, 1, 7);
        RunNode(node);
        // Skips a kind that yields no result; the others must report 0 and not an incremented or
        // decremented value.
        if (!node->outputs.empty()) {
            EXPECT_EQ(Output<int>(node, 0), 0) << kind;
        }
    }
}

TEST_F(BasicNodes, ComparisonsTreatNaNAndSignedZeroAsIeee) {
    struct Case {
        const char* kind;
        float a, b;
        bool expected;
    };
    // An ordered comparison with NaN on either side is false and only != is true, so >= cannot be
    // built as the opposite of <. The two zeros compare equal despite their signs.
    const Case cases[] = {
        {"==", NaN, NaN, false},  {"!=", NaN, NaN, true},   {"<", NaN, 1.0f, false},   {">=", NaN, 1.0f, false},
        {"<=", 1.0f, NaN, false}, {">", 1.0f, NaN, false},  {"==", 0.0f, -0.0f, true}, {"!=", 0.0f, -0.0f, false},
        {"<", -1.0f, 0.0f, true}, {"<=", 2.0f, 2.0f, true}, {">", 3.0f, 2.0f, true},   {">=", 1.0f, 2.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compute<bool>(std::string(c.kind) + " Float", c.a, c.b), c.expected) << c.kind << c.a << c.b;
        EXPECT_EQ(Compute<bool>(std::string(c.kind) + " Double", double(c.a), double(c.b)), c.expected)
            << c.kind << " Double " << c.a << " " << c.b;
    }
    struct IntCase {
        const char* kind;
        int a, b;
        bool expected;
    };
    // INT_MAX < INT_MIN guards against comparing by subtraction: the difference wraps to -1 and
    // would make INT_MAX look smaller.
    for (const IntCase& c : {IntCase{"<", -1, 0, true}, IntCase{"<", INT_MAX, INT_MIN, false},
                             IntCase{">=", INT_MIN, INT_MIN, true}, IntCase{"==", 4, 4, true},
                             IntCase{"!=", 4, 5, true}, IntCase{">", 0, -1, true}, IntCase{"<=", 1, 0, false}}) {
        EXPECT_EQ(Compute<bool>(std::string(c.kind) + " Int", c.a, c.b), c.expected) << c.kind << c.a << c.b;
        EXPECT_EQ(Compute<bool>(std::string(c.kind) + " Long", long(c.a), long(c.b)), c.expected)
            << c.kind << " Long " << c.a << " " << c.b;
    }
    // Bool has only the equality kinds, without any ordering.
    EXPECT_TRUE(Compute<bool>("== Bool", true, true));
    EXPECT_TRUE(Compute<bool>("!= Bool", true, false));
}

TEST_F(BasicNodes, NotIsTrueForZeroOnly) {
    // Negative zero still counts as zero.
    EXPECT_TRUE(Compute<bool>("Not Float", -0.0f));
    // NaN is not equal to zero, so Not gives false for it.
    EXPECT_FALSE(Compute<bool>("Not Float", NaN));
    // A conversion to int would cut 0.5 down to 0 and turn the answer around.
    EXPECT_FALSE(Compute<bool>("Not Double", 0.5));
    EXPECT_TRUE(Compute<bool>("Not Int", 0));
    EXPECT_FALSE(Compute<bool>("Not Long", -1L));
    EXPECT_TRUE(Compute<bool>("Not Bool", false));
    EXPECT_FALSE(Compute<bool>("Not Bool", true));
}

TEST_F(BasicNodes, RoundingLerpAndAbsoluteValue) {
    struct Case {
        const char* kind;
        float a, expected;
    };
    // Round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3; rounding to even would
    // give 2 and -2. Floor and Ceil go down and up and not toward zero: -1.5 becomes -2 and -1.
    // Abs also clears the sign of -0.
    const Case cases[] = {
        {"Round Float", 2.5f, 3.0f},   {"Round Float", -2.5f, -3.0f}, {"Round Float", 2.4f, 2.0f},
        {"Floor Float", -1.5f, -2.0f}, {"Ceil Float", -1.5f, -1.0f},  {"Ceil Float", 1.25f, 2.0f},
        {"Abs Float", -0.0f, 0.0f},    {"Abs Float", -3.0f, 3.0f},    {"Floor Float", NaN, NaN},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameFloat(Compute<float>(c.kind, c.a), c.expected)) << c.kind << " " << c.a;
    // Truncation would give 0 here.
    EXPECT_EQ(Compute<double>("Floor Double", -0.5), -1.0);

    // A quarter of the way from 0 to 10 is 2.5. At 0 and 1 the ends must come back exactly, so no
    // tolerance is allowed.
    EXPECT_EQ(Compute<float>("Lerp Float", 0.0f, 10.0f, 0.25f), 2.5f);
    EXPECT_EQ(Compute<float>("Lerp Float", 3.0f, 10.0f, 0.0f), 3.0f);
    EXPECT_EQ(Compute<float>("Lerp Float", 3.0f, 10.0f, 1.0f), 10.0f);
}

TEST_F(BasicNodes, ClampPushesSmallMagnitudesOutAndNeverPullsIn) {
    struct Case {
        float a, b, expected;
    };
    // The second value is a lower bound on the magnitude, and the sign is kept: 0.5 by 2 becomes
    // 2, -0.5 becomes -2, and zero goes to the positive side. Magnitudes at or above the bound
    // stay. NaN on either side leaves the value alone, and so does a bound of -1, which no
    // magnitude falls below.
    const Case cases[] = {{0.5f, 2.0f, 2.0f}, {-0.5f, 2.0f, -2.0f}, {0.0f, 2.0f, 2.0f},
                          {3.0f, 2.0f, 3.0f}, {-3.0f, 2.0f, -3.0f}, {2.0f, 2.0f, 2.0f},
                          {NaN, 2.0f, NaN},   {1.0f, NaN, 1.0f},    {0.5f, -1.0f, 0.5f}};
    for (const Case& c : cases) {
        auto node = Place("Clamp Float");
        Feed(node, 0, c.a);
        // The result is read from the first input's variable, so its name is kept before the bound
        // is fed.
        const std::string a = LastFed();
        Feed(node, 1, c.b);
        RunNode(node);
        EXPECT_TRUE(SameFloat(Variable<float>(a), c.expected)) << c.a << " by " << c.b;
    }
}

TEST_F(BasicNodes, RandomKindsDrawWholeNumbersWithinTheirSpan) {
    std::set<int> seen;
    // With five about equally likely values, 200 draws make it practically impossible to miss one,
    // which the count after the loop relies on.
    for (int draw = 0; draw < 200; ++draw) {
        const int r = Compute<int>("Random Int Range", 10, 5);
        EXPECT_GE(r, 10);
        // Start 10 and span 5 give 10 to 14: the upper end, 15, is excluded.
        EXPECT_LE(r, 14);
        seen.insert(r);
        const float f = Compute<float>("Random Float Range", 10, -5);  // a negative span counts |b|
        // The float kind takes int inputs and also yields whole numbers, never fractions between
        // them.
        EXPECT_EQ(f, std::floor(f));
        EXPECT_GE(f, 10.0f);
        EXPECT_LE(f, 14.0f);
        // Without inputs the draw is the plain one, from 0 to 32767.
        const double d = Compute<double>("Random Double");
        EXPECT_EQ(d, std::floor(d));
        EXPECT_GE(d, 0.0);
        EXPECT_LE(d, 32767.0);
    }
    // All of 10 to 14 came up, so the draw neither sticks nor leaves out an end.
    EXPECT_EQ(seen.size(), 5u);
    // An empty span gives its lower end; the sum wraps.
    EXPECT_EQ(Compute<int>("Random Int Range", 42, 0), 42);
    EXPECT_EQ(Compute<double>("Random Double Range", -3, 0), -3.0);
    // Span 2 adds 0 or 1 to INT_MAX, which gives either INT_MAX or, wrapped, INT_MIN.
    const int wrapped = Compute<int>("Random Int Range", INT_MAX, 2);
    EXPECT_TRUE(wrapped == INT_MAX || wrapped == INT_MIN);
}

TEST_F(BasicNodes, DebugKindsWriteOneLineInStreamFormat) {
    auto line = [&](const std::string& kind, auto value) {
        auto node = Place(kind);
        Feed(node, 0, value);
        // Capturing begins after the node is placed and fed, so the text holds only what the run
        // prints.
        testing::internal::CaptureStdout();
        RunNode(node);
        return testing::internal::GetCapturedStdout();
    };
    // Bools print as 1 or 0 and not as words.
    EXPECT_EQ(line("Debug bool", true), "Debug Variable: 1\n");
    EXPECT_EQ(line("Debug float", 0.1f), "Debug Variable: 0.1\n");
    // Streams default to six significant digits, so 1234567 is rounded to 1.23457e+06.
    EXPECT_EQ(line("Debug double", 1234567.0), "Debug Variable: 1.23457e+06\n");
    EXPECT_EQ(line("Debug Int", -12), "Debug Variable: -12\n");
    EXPECT_EQ(line("Debug long", -5L), "Debug Variable: -5\n");
    // The zero byte inside the string must be printed too. Both strings need an explicit length,
    // as construction from a literal stops at the first zero: 16 characters of prefix, 3 of text
    // and the newline make 20.
    EXPECT_EQ(line("Debug std::string", std::string("a\0b", 3)), std::string("Debug Variable: a\0b\n", 20));
}

TEST_F(BasicNodes, ValidityKindsTellPresentValuesAndLiveReferences) {
    // Valid means that a value is present, whatever it is: 0, false, a zero matrix and a vector of
    // NaN all pass.
    EXPECT_TRUE(Compute<bool>("Is Valid Int", 0));
    EXPECT_TRUE(Compute<bool>("Is Valid Bool", false));
    EXPECT_TRUE(Compute<bool>("Is Valid Mat3", BK::Math::Mat3(0.0f)));
    EXPECT_TRUE(Compute<bool>("Is Valid Vec4", BK::Math::Vec4(NaN)));
    struct Case {
        const char* kind;
        const char* type;
    };
    for (const Case& c :
         {Case{"Is Valid RefRef Int", "int"}, Case{"Is Valid RefRef Float", "float"}, Case{"Is Valid Ref Vec3", "Vec3"},
          Case{"Is Valid Ref Mat4", "Mat4"}, Case{"Is Valid Ref TransformComponent", "Transform"}}) {
        // Each kind is tried with a reference to something and with one to nothing, and its answer
        // must equal this flag.
        for (bool live : {true, false}) {
            auto node = Place(c.kind);
            // Declared ahead of the reference node and alive until the round ends, since the
            // reference designates it while the node runs.
            BK::Component::TransformComponent transform;
            std::shared_ptr<BK::FunctionNode> ref;
            if (!live)
                ref = NullRef(c.type);
            else if (std::string(c.type) == "Transform")
                ref = TransformRef(transform);
            else if (std::string(c.type) == "int")
                ref = RefTo(c.type, 1);
            else if (std::string(c.type) == "float")
                ref = RefTo(c.type, 1.0f);
            else if (std::string(c.type) == "Vec3")
                ref = RefTo(c.type, Vec3(0.0f));
            else
                ref = RefTo(c.type, BK::Math::Mat4(1.0f));
            Link(ref, 0, node, 0);
            RunNode(node);
            EXPECT_EQ(Output<bool>(node, 0), live) << c.kind;
        }
    }
}

TEST_F(BasicNodes, TransformAxesAreTheNormalisedWorldColumns) {
    BK::Component::TransformComponent turned;
    // A quarter turn about y carries the x axis to (0, 0, -1), which is the first column of the
    // matrix and the value expected from Forward.
    turned.worldMatrix = glm::rotate(BK::Math::Mat4(1.0f), glm::radians(90.0f), Vec3(0, 1, 0));
    auto forward = Place("Transform Forward");
    Link(TransformRef(turned), 0, forward, 0);
    RunNode(forward);
    const Vec3 f = Output<Vec3>(forward, 0);
    // A tolerance is needed because the cosine of 90 degrees is not exactly 0 in float.
    EXPECT_NEAR(f.x, 0.0f, 1e-6f);
    EXPECT_NEAR(f.y, 0.0f, 1e-6f);
    EXPECT_NEAR(f.z, -1.0f, 1e-6f);

    BK::Component::TransformComponent scaled;
    // Scaling by 3 makes the second column (0, 3, 0), so an Up of length 1 shows that the column
    // was normalised.
    scaled.worldMatrix = glm::scale(BK::Math::Mat4(1.0f), Vec3(3.0f));
    auto up = Place("Transform Up");
    Link(TransformRef(scaled), 0, up, 0);
    RunNode(up);
    EXPECT_EQ(Output<Vec3>(up, 0), Vec3(0, 1, 0));
}

TEST_F(BasicNodes, TransformForwardOfNoComponentEndsTheRun) {
    auto forward = Place("Transform Forward");
    Link(NullRef("Transform"), 0, forward, 0);
    auto count = Place("Increment Int");
    // Starts at 0, so a single run of the increment would show as 1.
    Feed(count, 0, 0);
    const std::string counter = LastFed();
    // The outgoing side of a flow pin is addressed by the id one above its incoming side, so this
    // leads from the end of Forward to the start of the increment.
    ASSERT_TRUE(manager->CreateLink(board->boardId, forward->flowPins[0].id + 1, count->flowPins[0].id));
    testing::internal::CaptureStdout();
    RunNode(forward);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Variable<int>(counter), 0);  // the node after it never ran
    // The aborted node leaves its output at the zero vector.
    EXPECT_EQ(Output<Vec3>(forward, 0), Vec3(0.0f));
}

TEST_F(BasicNodes, BranchFollowsItsCondition) {
    auto branch = Place("Branch");
    ASSERT_EQ(branch->flowPins.size(), 2u);
    // One side counts up and the other down, so the two results cannot be mistaken for each other.
    auto whenFalse = Place("Increment Int");
    auto whenTrue = Place("Decrement Int");
    Feed(whenFalse, 0, 0);
    const std::string falseCount = LastFed();
    Feed(whenTrue, 0, 0);
    const std::string trueCount = LastFed();
    // The first flow pin is the way out for false and the second the one for true.
    ASSERT_TRUE(manager->CreateLink(board->boardId, branch->flowPins[0].id + 1, whenFalse->flowPins[0].id));
    ASSERT_TRUE(manager->CreateLink(board->boardId, branch->flowPins[1].id + 1, whenTrue->flowPins[0].id));
    Feed(branch, 0, true);
    RunNode(branch);
    // Both counters are checked, as following both ways would be as wrong as following the other
    // one.
    EXPECT_EQ(Variable<int>(falseCount), 0);
    EXPECT_EQ(Variable<int>(trueCount), -1);
}

TEST_F(BasicNodes, AbsentInputsGiveTheNamedDefaultsOrEndTheRun) {
    // With its inputs absent, Lerp answers -1 and not 0.
    EXPECT_EQ(Unbound<float>("Lerp Float"), -1.0f);
    EXPECT_FALSE(Unbound<bool>("== Int"));
    // An absent operand makes != false as well, so it is not simply the opposite of == here.
    EXPECT_FALSE(Unbound<bool>("!= Float"));
    EXPECT_FALSE(Unbound<bool>("!= Long"));
    EXPECT_FALSE(Unbound<bool>("Is Valid Vec3"));
    EXPECT_FALSE(Unbound<bool>("Is Valid Ref Vec3"));
    EXPECT_EQ(Unbound<int>("Negate Int"), 0);
    // Positive zero: the default is returned as it is and not negated into -0.
    EXPECT_TRUE(SameFloat(Unbound<float>("Negate Float"), 0.0f));
    EXPECT_EQ(Unbound<int>("Addition Int"), 0);
    EXPECT_EQ(Unbound<int>("Increment Int Ref"), 0);
    // Kinds that only write or print have no default to return, so they do nothing and return an
    // empty list.
    for (const char* kind : {"Set Int", "Set Bool", "SetByRef Float", "Clamp Float", "Debug std::string"})
        ExpectUnboundDoesNothing(kind);
    for (const char* kind :
         {"Floor Float", "Floor Double", "Ceil Float", "Not Int", "Not Float", "Not Bool", "Not Long",
          "Random Int Range", "Random Float Range", "Random Double Range", "Transform Forward", "Transform Up"}) {
        auto node = Place(kind);
        // Invoked directly, with no board run around it, the function object lets the exception
        // reach the test.
        EXPECT_THROW(node->function->Invoke(), BK::FlowAborted) << kind;
    }
}

TEST_F(BasicNodes, PaletteListsTheBasicKindsInNameOrder) {
    using namespace BK::VisualScripting;
    // ExpectPalette sorts each list itself, so names may be added here in whatever order reads
    // best. Names must match letter for letter, as with "Debug Int" beside "Debug float", and both
    // an unlisted kind and an unlisted subcategory make the check fail.
    ExpectPalette(
        CategoryBasic,
        {
            {SubSet,
             {"Set Int", "Set Float", "Set Double", "Set Long", "Set Bool", "SetByRef Int", "SetByRef Float",
              "SetByRef Double", "SetByRef Bool"}},
            {SubAdd,
             {"Addition Int", "Addition Float", "Addition Double", "Addition Long", "+= Int", "+= Float", "+= Double",
              "+= Long", "Increment Int", "Increment Float", "Increment Double", "Increment Long", "Increment Int Ref",
              "Increment Float Ref", "Increment Double Ref", "Increment Long Ref"}},
            {SubSub,
             {"Subtract Int", "Subtract Float", "Subtract Double", "Subtract Long", "Decrement Int", "Decrement Float",
              "Decrement Double", "Decrement Long", "Decrement Int Ref", "Decrement Float Ref", "Decrement Double Ref",
              "Decrement Long Ref"}},
            {SubMul, {"Multiply Int", "Multiply Float", "Multiply Double", "Multiply Long"}},
            {SubDiv, {"Divide Int", "Divide Float", "Divide Double", "Divide Long"}},
            {SubComp, {"== Int",    "== Float", "== Double", "== Long",   "== Bool", "!= Int",   "!= Float",
                       "!= Double", "!= Long",  "!= Bool",   "< Int",     "< Float", "< Double", "< Long",
                       "<= Int",    "<= Float", "<= Double", "<= Long",   "> Int",   "> Float",  "> Double",
                       "> Long",    ">= Int",   ">= Float",  ">= Double", ">= Long"}},
            {7,
             {"Is Valid Int",
              "Is Valid Float",
              "Is Valid Double",
              "Is Valid Bool",
              "Is Valid Mat2",
              "Is Valid Mat3",
              "Is Valid Mat4",
              "Is Valid Vec2",
              "Is Valid Vec3",
              "Is Valid Vec4",
              "Is Valid Ref TransformComponent",
              "Is Valid Ref ObjectComponent",
              "Is Valid Ref CameraComponent",
              "Is Valid Ref RendererComponent",
              "Is Valid Ref CameraControllerComponent",
              "Is Valid Ref PhysicsComponent",
              "Is Valid Ref AudioEmitterComponent",
              "Is Valid RefRef Int",
              "Is Valid RefRef Float",
              "Is Valid Ref Double",
              "Is Valid Ref Bool",
              "Is Valid Ref Mat2",
              "Is Valid Ref Mat3",
              "Is Valid Ref Mat4",
              "Is Valid Ref Vec2",
              "Is Valid Ref Vec3",
              "Is Valid Ref Vec4"}},
            {SubOthers,
             {"Lerp Float",
              "Floor Float",
              "Floor Double",
              "Transform Forward",
              "Transform Up",
              "Ceil Float",
              "Negate Int",
              "Negate Float",
              "Negate Double",
              "Negate Long",
              "Not Int",
              "Not Float",
              "Not Double",
              "Not Bool",
              "Not Long",
              "Debug Int",
              "Debug float",
              "Debug double",
              "Debug long",
              "Debug bool",
              "Debug std::string",
              "Random Int",
              "Random Float",
              "Random Double",
              "Random Int Range",
              "Random Float Range",
              "Random Double Range",
              "Clamp Float",
              "Round Float",
              "Abs Float"}},
        });
}

}  // namespace

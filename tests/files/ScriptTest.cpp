#include "engine/files/Script.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

// Records every call as "Name(arg,arg)"; a null argument shows as "~". Get(x) returns "g" + x.
class Recorder : public ScriptCommandHandler
{
public:
    String DoCommand(String name, int argc, String* argv) override
    {
        std::string call = std::string(name.c_str()) + "(";
        for (int i = 0; i < argc; ++i)
        {
            call += i ? "," : "";
            call += argv[i].IsNull() ? "~" : argv[i].c_str();
        }
        calls.push_back(call + ")");
        if (name == "Get")
            return String(("g" + std::string(argc > 0 ? argv[0].c_str() : "")).c_str());
        return "0";
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

struct ScriptFixture : testing::Test
{
    ScriptFixture() { script.SetHandler(&recorder); }
    Calls RunOnce()
    {
        script.Run();
        return recorder.Take();
    }
    Script script;
    Recorder recorder;
};

TEST_F(ScriptFixture, SleepsAndYieldsSpreadTheTextOverUpdates)
{
    script.SetText("Move(1,2); sleep(3); Move(4,5); yield; Move(6,7)");
    EXPECT_EQ(RunOnce(), Calls{"Move(1,2)"});
    EXPECT_EQ(script.mSleep, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RunOnce(), Calls{}) << "update " << i + 2;
    EXPECT_EQ(RunOnce(), Calls{"Move(4,5)"});
    EXPECT_TRUE(script.mStop);
    EXPECT_EQ(RunOnce(), Calls{"Move(6,7)"});
    EXPECT_FALSE(script.mStop);
    EXPECT_EQ(RunOnce(), Calls{});

    // The owner restarts it by rewinding.
    script.mText.Rewind();
    script.mSleep = 0;
    EXPECT_EQ(RunOnce(), Calls{"Move(1,2)"});
}

TEST_F(ScriptFixture, WaitCountHoldsTheScript)
{
    script.SetText("A(); B()");
    script.mWait = 2;
    EXPECT_EQ(RunOnce(), Calls{});
    script.mWait = 0;
    EXPECT_EQ(RunOnce(), (Calls{"A()", "B()"}));
}

TEST_F(ScriptFixture, StatementsAndArguments)
{
    struct Case
    {
        const char* text;
        Calls expected;
    };
    const Case cases[] = {
        // Nested calls run first and pass their result.
        {"Pos(Get(1), 2)", {"Get(1)", "Pos(g1,2)"}},
        // Only numbers and calls have a value; words and quoted texts pass as null.
        {"Say(hello); Say('hi'); Say(\"a;b\", -1.5)", {"Say(~)", "Say(~)", "Say(~,-1.5)"}},
        {"hello; 42; ; YIELD", {}},
        {"yield(); sleep (1)", {"yield()", "sleep (1)"}},
        // A sleep with other than one argument does nothing and does not stop the run.
        {"sleep(2, 3); sleep(); After()", {"After()"}},
        {"F(); G(1,,2); H( ); I(1,)", {"F()", "G(1,,2)", "H()", "I(1)"}},
        {"F(a(b,c),'x,y')", {"a(~,~)", "F(0,~)"}},
        {"Twice(1) trailing; Then(2)", {"Twice(1)", "Then(2)"}},
        // Broken statements do nothing.
        {"Move(1,2", {}},
        {")(; ((((", {}},
        // An open quote runs to the end of the text; the parentheses still make it a call.
        {"Open(\"1;2); Next(3)", {"Open(~)"}},
        {"\x01\xff\x7f;\t;", {}},
    };
    for (const Case& c : cases)
    {
        Script s;
        s.SetHandler(&recorder);
        s.SetText(c.text);
        s.Run();
        EXPECT_EQ(recorder.Take(), c.expected) << c.text;
    }
}

TEST(Script, Classify)
{
    struct Case
    {
        const char* statement;
        int kind;
    };
    const Case cases[] = {
        {"", Script::kNumber},        {"-1.5", Script::kNumber},   {"yield", Script::kYield},
        {"YIELD", Script::kNone},     {"Move 1", Script::kNone},   {"Move(1", Script::kNone},
        {"sleep(3)", Script::kSleep}, {"sleep()", Script::kSleep}, {"sleep (3)", Script::kCall},
        {"sleepy(3)", Script::kCall}, {"yield()", Script::kCall},  {"(1)", Script::kCall},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Script::Classify(c.statement), c.kind) << c.statement;
    EXPECT_EQ(Script::kCall, 0);
    EXPECT_EQ(Script::kNumber, 1);
    EXPECT_EQ(Script::kYield, 2);
    EXPECT_EQ(Script::kSleep, 3);
    EXPECT_EQ(Script::kNone, 4);
}

TEST(Script, EvaluateWithoutHandler)
{
    Script s;
    EXPECT_STREQ(s.Evaluate(" 12 ").c_str(), "12");
    EXPECT_STREQ(s.Evaluate("Anything(1)").c_str(), "0");
    EXPECT_TRUE(s.Evaluate("word").IsNull());
    EXPECT_TRUE(s.Evaluate("sleep(4)").IsNull());
    EXPECT_EQ(s.mSleep, 4);
    EXPECT_TRUE(s.mStop);
    // A yield inside the arguments still stops the run.
    s.mStop = false;
    s.Evaluate("F(yield)");
    EXPECT_TRUE(s.mStop);
}

TEST_F(ScriptFixture, LimitsOfHostileTexts)
{
    // More than 256 arguments: the rest are not evaluated.
    std::string many = "Many(";
    for (int i = 0; i < 300; ++i)
        many += (i ? "," : "") + std::string(i < Script::kMaxArguments ? "1" : "Get(1)");
    many += ")";
    script.SetText(many.c_str());
    Calls got = RunOnce();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), std::string("Many()").size() + 2 * Script::kMaxArguments - 1);

    // Deep nesting ends at the nesting limit instead of exhausting the stack.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "F(";
    deep += std::string(5000, ')');
    script.SetText(deep.c_str());
    got = RunOnce();
    EXPECT_EQ(got.size(), static_cast<size_t>(Script::kMaxNesting + 1));

    // The lowest sleep value neither wraps the counter nor holds the script.
    script.SetText("sleep(-99999999999); After()");
    EXPECT_EQ(RunOnce(), Calls{});
    EXPECT_EQ(script.mSleep, INT_MIN);
    EXPECT_EQ(RunOnce(), Calls{"After()"});
    RunOnce();
    EXPECT_EQ(script.mSleep, INT_MIN);
}

} // namespace

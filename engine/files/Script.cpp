/*
 * Plays a scripted text in steps, running statements until one stops the run, the text ends or a
 * counter holds it back. Run takes a statement from mText and gives it to Evaluate, which
 * classifies it, evaluates its arguments by calling itself and passes the call to the handler or,
 * for sleep, to the script's own DoCommand. mStop carries a stop from any nesting depth back to
 * Run, while mSleep lasts from one run to the next.
 */
#include "engine/files/Script.h"

#include <climits>
#include <cstring>
#include <vector>

#include "engine/base/ParseString.h"

String ScriptCommandHandler::DoCommand(String, int, String*)
{
    return "0";
}

void Script::SetText(const char* text)
{
    mText.SetData(text, text == nullptr ? 0 : static_cast<int>(std::strlen(text)));
}

void Script::Run()
{
    mStop = false;
    if (mWait > 0)
        return;
    // The old value decides and the lowered one is stored: after sleep(2) the next two calls find
    // 2 and 1 and return, the third finds 0 and goes on.
    int c = mSleep;
    // Below 0 the counter has no effect; it only must not wrap.
    if (c > INT_MIN)
        mSleep = c - 1;
    if (c > 0)
        return;
    for (;;)
    {
        String statement = mText.ReadStatement();
        if (statement.IsNull())
            return;
        Evaluate(statement);
        if (mStop)
            return;
    }
}

String Script::DoCommand(String name, int argc, String* argv)
{
    if (name == "sleep" && argc == 1 && argv != nullptr)
    {
        mSleep = ParseString::ToInt(argv[0].c_str());
        mStop = true;
    }
    return "0";
}

int Script::Classify(const String& statement)
{
    if (statement.IsNumeric())
        return kNumber;
    if (statement == "yield")
        return kYield;
    String copy = statement;
    if (copy.FirstEnclosed('(', ')', false).IsNull())
        return kNone;
    // The parenthesis must stand at index 5, so sleeper(1) and "sleep (1)" count as ordinary
    // calls.
    int open = statement.FindChar('(');
    if (open == 5 && std::strncmp(statement.c_str(), "sleep", 5) == 0)
        return kSleep;
    return kCall;
}

String Script::Evaluate(String statement)
{
    return Evaluate(statement, 0);
}

String Script::Evaluate(String statement, int depth)
{
    statement.TrimLeft();
    statement.TrimRight();
    int kind = Classify(statement);
    if (kind == kNumber)
        return statement;
    if (kind == kYield)
    {
        mStop = true;
        return String();
    }
    if (kind == kNone)
        return String();

    String name;
    name.AssignN(statement.c_str(), statement.FindChar('('));
    ParseString arguments = statement.FirstEnclosed('(', ')', false);
    std::vector<String> argv;
    for (String piece = arguments.FirstToken(',', false);
         !piece.IsNull() && static_cast<int>(argv.size()) < kMaxArguments;
         piece = arguments.NextToken(',', false))
    {
        // A yield among the arguments passes as the null String and sets mStop, yet the call
        // itself is still made; Run stops after it.
        argv.push_back(depth < kMaxNesting ? Evaluate(piece, depth + 1) : String());
    }
    int argc = static_cast<int>(argv.size());
    // A null String after the last argument, so argv is never a null pointer.
    argv.emplace_back();
    String* args = argv.data();
    if (kind == kSleep)
    {
        DoCommand(name, argc, args);
        return String();
    }
    if (mHandler == nullptr)
        return "0";
    return mHandler->DoCommand(name, argc, args);
}

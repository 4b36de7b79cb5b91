// Runs a scripted sequence one update at a time: statements separated by ';', such as a demonstration
// that moves a pointer, drags a row and waits in between. The engine itself knows only "yield" (stop until
// the next update) and "sleep(n)" (skip the next n updates); every other name(arguments) statement goes to
// the owner's ScriptCommandHandler.
#pragma once

#include "engine/base/String.h"
#include "engine/files/IOBuffer.h"

class ScriptCommandHandler
{
public:
    virtual ~ScriptCommandHandler() = default;
    // A call statement with its argc evaluated arguments. The base returns "0".
    virtual String DoCommand(String name, int argc, String* argv);
};

class Script
{
public:
    // What Classify tells.
    enum Kind
    {
        kCall = 0,
        kNumber = 1,
        kYield = 2,
        kSleep = 3,
        kNone = 4,
    };
    // A call passes at most this many arguments; later ones are not evaluated.
    static constexpr int kMaxArguments = 256;
    // Calls nested deeper than this inside arguments are not evaluated and pass as the null String, so
    // a hostile text cannot exhaust the stack.
    static constexpr int kMaxNesting = 64;

    Script() = default;
    virtual ~Script() = default;
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // The text (without its NUL) becomes the script, read from the start.
    void SetText(const char* text);
    void SetHandler(ScriptCommandHandler* handler) { mHandler = handler; }
    // One update's worth of statements: nothing while mWait is above 0 or a sleep is running; otherwise
    // statements until one stops the run or the text ends. At the end, nothing until mText is rewound.
    void Run();
    // Handles "sleep" with exactly one argument: mSleep := its integer value, and the run stops.
    // Returns "0" in every case.
    virtual String DoCommand(String name, int argc, String* argv);
    // The kind of a trimmed statement, tested in this order: number (digits, '-' and '.' only; the empty
    // statement too), "yield" exactly, no parenthesised part, a call named "sleep", any other call.
    static int Classify(const String& statement);
    // Evaluates one statement: a number is its own text; "yield" stops the run; a call passes its name and
    // evaluated arguments on and returns the handler's result ("0" without a handler); everything else,
    // and "sleep", give the null String.
    String Evaluate(String statement);

    // The script text; its position marks the next statement.
    IOBuffer mText;
    // Receives the calls; not owned.
    ScriptCommandHandler* mHandler = nullptr;
    // Ends the current run; set by "yield" and by a sleep.
    bool mStop = false;
    // While above 0, Run does nothing; the owner sets and clears it.
    int mWait = 0;
    // Updates still to skip.
    int mSleep = 0;

private:
    String Evaluate(String statement, int depth);
};

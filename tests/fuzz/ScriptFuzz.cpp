// Bytes as a script, run for a bounded number of updates with a handler that answers every call.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/files/Script.h"
#include "tests/fuzz/FuzzInput.h"

namespace
{

class Answer : public ScriptCommandHandler
{
public:
    String DoCommand(String name, int argc, String* argv) override
    {
        for (int i = 0; i <= argc; ++i)
            (void)argv[i].Length();
        return name.Length() % 2 ? "1" : "word";
    }
};

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Answer handler;
    Script script;
    script.SetHandler(&handler);
    script.SetText(text.c_str());
    for (int update = 0; update < 64; ++update)
    {
        // Long sleeps would only idle; keep every update doing work.
        if (script.mSleep > 2)
            script.mSleep = 2;
        script.Run();
    }
    return 0;
}

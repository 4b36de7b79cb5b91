// Process entry. Until the application shell exists the program starts, logs its session and exits.
#include "engine/DebugLog.h"

int main()
{
    gDebugLog.Log("Mopplet Prime 1.0 started");
    return 0;
}

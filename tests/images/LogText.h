// Reading back what the image code wrote to the session log.
#pragma once

#include "engine/DebugLog.h"

#include <fstream>
#include <sstream>
#include <string>

inline std::string LogText()
{
    std::ifstream file(gDebugLog.Path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The log written after a mark taken with LogText().size().
inline std::string LogSince(size_t mark)
{
    std::string text = LogText();
    return mark < text.size() ? text.substr(mark) : std::string();
}

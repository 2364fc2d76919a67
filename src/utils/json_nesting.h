#pragma once

#include <string_view>

// Whether arrays and objects in a JSON text nest deeper than `levels`, strings skipped. A scan of its
// own: a parse that reports depth through its callback takes three to four times as long as a plain one.
inline bool nestedDeeperThan(std::string_view json, int levels)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > levels)
                return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

#pragma once

#include <string>

namespace morwick::test {

// The text `count` times over.
inline std::string repeated(const std::string& text, int count)
{
    std::string result;
    for (int index = 0; index < count; ++index)
        result += text;
    return result;
}

} // namespace morwick::test

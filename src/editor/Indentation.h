#pragma once

namespace morwick {

namespace Indentation {

// A line as the line-wise commands see it: its first character and the end
// of its content, before its line break.
struct Line {
    int start = 0;
    int contentsEnd = 0;

    bool operator==(const Line&) const = default;
};

} // namespace Indentation
} // namespace morwick

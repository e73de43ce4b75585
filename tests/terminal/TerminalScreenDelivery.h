#pragma once

#include "terminal/TerminalScreen.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace morwick::test {

// Output given to the screen as a program writes it (whole, or cut in two
// at every byte) or fed past the filter.
enum class Delivery { received, fed };

// A screen given `text` cut at `split` (past the end: whole) the way `delivery` says.
inline void deliverSplit(TerminalScreen& screen, Delivery delivery, const std::string& text, std::size_t split)
{
    const std::size_t cut = std::min(split, text.size());
    for (const std::string& piece : {text.substr(0, cut), text.substr(cut)}) {
        if (delivery == Delivery::received)
            screen.receive(piece.data(), piece.size());
        else
            screen.feed(QByteArray(piece.data(), qsizetype(piece.size())));
    }
}

// Every way of cutting `text` in two, each way of delivering it, on a fresh
// screen that `check` then looks at with the answers the screen wrote.
// `prepare`, when given, sets up each screen first.
template <typename Check, typename Prepare>
void forEveryDelivery(int rows, int columns, const std::string& text, Check check, Prepare prepare)
{
    for (const Delivery delivery : {Delivery::received, Delivery::fed}) {
        for (std::size_t split = 0; split <= text.size(); ++split) {
            TerminalScreen screen(rows, columns);
            prepare(screen);
            std::string answers;
            screen.onOutput = [&](const char* data, std::size_t length) { answers.append(data, length); };
            deliverSplit(screen, delivery, text, split);
            SCOPED_TRACE(testing::Message() << (delivery == Delivery::received ? "received" : "fed") << ", split at "
                                            << split);
            check(screen, answers);
        }
    }
}

template <typename Check>
void forEveryDelivery(int rows, int columns, const std::string& text, Check check)
{
    forEveryDelivery(rows, columns, text, check, [](TerminalScreen&) {});
}

} // namespace morwick::test

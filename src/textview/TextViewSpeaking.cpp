// The text read aloud: what the view gives the speech synthesizer.

#include "textview/TextView.h"

#include "platform/SpeechSynthesizer.h"


#include <algorithm>

namespace morwick {

void TextView::startSpeaking()
{
    SpeechSynthesizer::shared().speak(textToSpeak());
}

QString TextView::textToSpeak() const
{
    const QString& text = string();
    QList<Range> selections;
    for (const Range& range : selectedRanges()) {
        if (range.len > 0)
            selections.append(range.intersection(Range(0, int(text.size()))));
    }
    // A copy of its own: sharing the storage's string would make the next
    // edit, made while the text is read aloud, copy the whole text.
    if (selections.isEmpty())
        return QString(text.constData(), text.size());
    std::sort(selections.begin(), selections.end(), [](Range a, Range b) { return a.loc < b.loc; });
    QStringList pieces;
    for (const Range& range : std::as_const(selections))
        pieces.append(text.mid(range.loc, range.len));
    return pieces.join(u'\n');
}

} // namespace morwick

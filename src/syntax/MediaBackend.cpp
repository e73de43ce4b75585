#include "syntax/MediaBackend.h"

namespace morwick::MediaBackend {

QStringList neededElements(bool hasPicture)
{
    // What Qt 6.4's backend makes for every player: the source and its
    // stream switches, the sound's chain to the system's audio sink, and a
    // picture chain that ends in a stand-in sink while no view is attached;
    // a view adds a pass-through in front of Qt's own video sink.
    QStringList elements{QStringLiteral("uridecodebin"),  QStringLiteral("input-selector"),
                         QStringLiteral("queue"),         QStringLiteral("audioconvert"),
                         QStringLiteral("audioresample"), QStringLiteral("volume"),
                         QStringLiteral("autoaudiosink"), QStringLiteral("videoconvert"),
                         QStringLiteral("fakesink")};
    if (hasPicture)
        elements << QStringLiteral("identity");
    return elements;
}

QStringList missingElements(bool hasPicture, const ElementLookup& present)
{
    QStringList missing;
    for (const QString& element : neededElements(hasPicture)) {
        if (!present(element))
            missing << element;
    }
    return missing;
}

QString reason(const QStringList& missing)
{
    // The hint has room for three lines: a few names, then a count.
    constexpr qsizetype Named = 3;
    QString names = missing.mid(0, Named).join(QStringLiteral(", "));
    if (missing.size() > Named)
        names += QStringLiteral(" and %1 more").arg(missing.size() - Named);
    return QStringLiteral("Sound and video need GStreamer’s base and good plugins; missing: %1.").arg(names);
}

} // namespace morwick::MediaBackend

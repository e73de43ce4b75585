/*
 * Converts a session record to compact JSON and back, and collects the scratch IDs it refers to.
 * Writing walks the record with Encoder, which notes the first number that is not finite; encode()
 * then returns nothing instead of a partial file. Reading walks the JSON with Decoder, which
 * tracks the path of the member it is in, so the first failure can be reported with its place. A
 * strict read ends at that failure, while a salvaging read leaves out the damaged list element and
 * goes on. Each window read has its splits without panes removed, and its focus path adjusted to
 * match, before it joins the result.
 */
#include "app/SessionRecord.h"

#include "platform/NativePath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <cstdlib>

namespace morwick {

namespace {

// Recurses through the splits and gathers IDs at the panes; an ID that several tabs share ends up
// in the set once.
void collectScratchIDs(const SessionRecord::Layout& layout, QSet<QString>& into)
{
    if (const SessionRecord::Pane* pane = layout.pane()) {
        for (const SessionRecord::Tab& tab : pane->tabs) {
            if (tab.scratchID)
                into.insert(*tab.scratchID);
        }
    } else if (const SessionRecord::Split* split = layout.split()) {
        for (const SessionRecord::Layout& child : split->children)
            collectScratchIDs(child, into);
    }
}

// ---- Writing

// Builds the JSON objects and notes the first number that JSON cannot hold.
class Encoder {
public:
    // The two closed lists are written only when they are set, so an unset list reads back as
    // unset and an empty one as an empty list. The method names serve as path prefixes too: the
    // strings passed along must match the keys, or a failure would point at the wrong member.
    QJsonObject record(const SessionRecord& record)
    {
        QJsonObject object;
        object.insert(QStringLiteral("version"), record.version);
        object.insert(QStringLiteral("windows"), windows(record.windows, QStringLiteral("windows")));
        if (record.closedWindows)
            object.insert(QStringLiteral("closedWindows"), windows(*record.closedWindows, QStringLiteral("closedWindows")));
        if (record.closedTabs) {
            QJsonArray array;
            for (qsizetype i = 0; i < record.closedTabs->size(); ++i)
                array.append(tab(record.closedTabs->at(i), indexed(QStringLiteral("closedTabs"), i)));
            object.insert(QStringLiteral("closedTabs"), array);
        }
        return object;
    }

    // Set at most once. The walk does not stop when it is set, so the caller has to look here
    // before it uses the returned object.
    std::optional<QString> failure;

private:
    // Extends a path by an element, so "closedTabs" and 2 give "closedTabs[2]".
    static QString indexed(const QString& path, qsizetype index)
    {
        return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    }

    // Qt writes a number that is not finite as null, which the strict reader would refuse later;
    // noting it here makes the write fail instead. Doubles that go into the file have to pass
    // through this method for that to hold.
    QJsonValue number(double value, const QString& path)
    {
        if (!std::isfinite(value) && !failure)
            failure = QStringLiteral("Unable to encode the number %1 at %2: JSON holds finite numbers only.")
                          .arg(QString::number(value), path);
        return value;
    }

    QJsonArray windows(const QList<SessionRecord::Window>& windows, const QString& path)
    {
        QJsonArray array;
        for (qsizetype i = 0; i < windows.size(); ++i)
            array.append(window(windows.at(i), indexed(path, i)));
        return array;
    }

    QJsonObject window(const SessionRecord::Window& window, const QString& path)
    {
        QJsonObject frame;
        frame.insert(QStringLiteral("x"), number(window.frame.x, path + QStringLiteral(".frame.x")));
        frame.insert(QStringLiteral("y"), number(window.frame.y, path + QStringLiteral(".frame.y")));
        frame.insert(QStringLiteral("width"), number(window.frame.width, path + QStringLiteral(".frame.width")));
        frame.insert(QStringLiteral("height"), number(window.frame.height, path + QStringLiteral(".frame.height")));

        QJsonObject object;
        object.insert(QStringLiteral("frame"), frame);
        // The readable text is written whenever there is a folder. The native bytes join it, as
        // base64, only when isText() denies that the text form will do, and exactPath() lets them
        // replace the text when the file is read.
        if (window.folderPath) {
            object.insert(QStringLiteral("folderPath"), NativePath::displayed(*window.folderPath));
            if (!NativePath::isText(*window.folderPath))
                object.insert(QStringLiteral("folderPathBytes"),
                              QString::fromLatin1(NativePath::encode(*window.folderPath).toBase64()));
        }
        object.insert(QStringLiteral("isSidebarVisible"), window.isSidebarVisible);
        object.insert(QStringLiteral("sidebarWidth"), number(window.sidebarWidth, path + QStringLiteral(".sidebarWidth")));
        object.insert(QStringLiteral("layout"), layout(window.layout, path + QStringLiteral(".layout")));
        QJsonArray focused;
        for (qint64 index : window.focusedPanePath)
            focused.append(index);
        object.insert(QStringLiteral("focusedPanePath"), focused);
        return object;
    }

    // Writes one key that names the kind of layout, with the content below "_0": an empty pane
    // becomes {"pane":{"_0":{"tabs":[],"activeIndex":0}}} when its active index is 0.
    // Decoder::layout() expects exactly this nesting. The path handed down repeats the same steps,
    // so a bad ratio is reported at a place such as "windows[0].layout.split._0.ratios[1]".
    QJsonObject layout(const SessionRecord::Layout& layout, const QString& path)
    {
        QJsonObject payload;
        QString caseName;
        if (const SessionRecord::Pane* pane = layout.pane()) {
            caseName = QStringLiteral("pane");
            QJsonArray tabs;
            for (qsizetype i = 0; i < pane->tabs.size(); ++i)
                tabs.append(tab(pane->tabs.at(i), indexed(path + QStringLiteral(".pane._0.tabs"), i)));
            payload.insert(QStringLiteral("tabs"), tabs);
            payload.insert(QStringLiteral("activeIndex"), pane->activeIndex);
        } else {
            // Whatever is not a pane is taken to be a split and dereferenced unchecked, so a third
            // kind of layout would need its own branch here.
            const SessionRecord::Split& split = *layout.split();
            caseName = QStringLiteral("split");
            const QString inner = path + QStringLiteral(".split._0");
            payload.insert(QStringLiteral("isVertical"), split.isVertical);
            QJsonArray ratios;
            for (qsizetype i = 0; i < split.ratios.size(); ++i)
                ratios.append(number(split.ratios.at(i), indexed(inner + QStringLiteral(".ratios"), i)));
            payload.insert(QStringLiteral("ratios"), ratios);
            QJsonArray children;
            // The parameter hides the method of the same name, hence the explicit this.
            for (size_t i = 0; i < split.children.size(); ++i)
                children.append(this->layout(split.children[i], indexed(inner + QStringLiteral(".children"), qsizetype(i))));
            payload.insert(QStringLiteral("children"), children);
        }
        return QJsonObject{{caseName, QJsonObject{{QStringLiteral("_0"), payload}}}};
    }

    QJsonObject tab(const SessionRecord::Tab& tab, const QString& path)
    {
        QJsonObject object;
        object.insert(QStringLiteral("documentID"), tab.documentID);
        // A tab without a path gets neither of the two path keys; one whose path is not plain text
        // gets both, as with the folder of a window.
        if (tab.path) {
            object.insert(QStringLiteral("path"), NativePath::displayed(*tab.path));
            if (!NativePath::isText(*tab.path))
                object.insert(QStringLiteral("pathBytes"), QString::fromLatin1(NativePath::encode(*tab.path).toBase64()));
        }
        if (tab.scratchID)
            object.insert(QStringLiteral("scratchID"), *tab.scratchID);
        object.insert(QStringLiteral("selectionLocation"), tab.selectionLocation);
        object.insert(QStringLiteral("selectionLength"), tab.selectionLength);
        object.insert(QStringLiteral("scrollX"), number(tab.scrollX, path + QStringLiteral(".scrollX")));
        object.insert(QStringLiteral("scrollY"), number(tab.scrollY, path + QStringLiteral(".scrollY")));
        object.insert(QStringLiteral("isPreviewing"), tab.isPreviewing);
        if (tab.diskStamp)
            object.insert(QStringLiteral("diskStamp"), stamp(*tab.diskStamp));
        return object;
    }

    static QJsonObject stamp(const DiskStamp& stamp)
    {
        // Nanoseconds since 1970 and inode numbers exceed what a JSON number
        // holds exactly: they are written as text.
        const qint64 nanoseconds = stamp.modified.time_since_epoch().count();
        // lldiv rounds toward zero, so a time before 1970 can leave a negative remainder.
        // Borrowing one second keeps the fraction between 0 and 999999999: -1500000000 ns divides
        // into -1 and -500000000, becomes -2 and 500000000, and is written as "-2.500000000". The
        // reader adds the two parts back together, -2000000000 + 500000000, and gets the same
        // count.
        const lldiv_t parts = std::lldiv(nanoseconds, 1000000000LL);
        const qint64 seconds = parts.rem < 0 ? parts.quot - 1 : parts.quot;
        const qint64 fraction = parts.rem < 0 ? parts.rem + 1000000000LL : parts.rem;
        QJsonObject object;
        // The fraction is padded to nine digits, so 5 ns after a full second ends in ".000000005"
        // and the text is a true decimal as well as a pair of integers.
        const QString modified
            = QString::number(seconds) + QLatin1Char('.') + QStringLiteral("%1").arg(fraction, 9, 10, QLatin1Char('0'));
        object.insert(QStringLiteral("modified"), modified);
        object.insert(QStringLiteral("size"), stamp.size);
        // Device and inode are written together or not at all, and the reader accepts them only as
        // a pair.
        if (stamp.identifier) {
            object.insert(QStringLiteral("device"), QString::number(quint64(stamp.identifier->device)));
            object.insert(QStringLiteral("inode"), QString::number(quint64(stamp.identifier->inode)));
        }
        return object;
    }
};

// ---- Empty splits

// Drops every split without a pane from `layout` (its siblings close up; a
// split left with one child becomes that child) and keeps `focus`, the child
// indices down to the focused pane from `depth` on, pointing at the same
// pane; a focus inside a dropped split is cleared. False when the layout
// itself holds no pane.
bool dropEmptySplits(SessionRecord::Layout& layout, QList<qint64>& focus, qsizetype depth, bool onFocus)
{
    // A pane ends the recursion and counts as content even when it has no tabs.
    auto* split = std::get_if<SessionRecord::Split>(&layout.value);
    if (!split)
        return true;
    // Ratios can be removed by child index only when there is one for each child. A list of any
    // other length is left as it was read.
    const bool ratiosPerChild = split->ratios.size() == qsizetype(split->children.size());
    bool lostChild = false;
    // Runs from the last child to the first, so that erasing child i leaves the indices still to
    // be visited valid.
    for (qsizetype i = qsizetype(split->children.size()) - 1; i >= 0; --i) {
        // True for the child the focus path runs through. Below any other child onFocus is false,
        // so the path is not touched there. The index is compared afresh in each round because
        // earlier rounds may have changed or cleared the path.
        const bool focusHere = onFocus && depth < focus.size() && focus.at(depth) == i;
        // The child is cleaned before it is judged: it may lose splits of its own, or collapse
        // into its single remaining child and take its entry out of the focus path, and still be
        // kept.
        if (dropEmptySplits(split->children[size_t(i)], focus, depth + 1, focusHere))
            continue;
        split->children.erase(split->children.begin() + i);
        if (ratiosPerChild)
            split->ratios.removeAt(i);
        lostChild = true;
        // Losing the focused child clears the whole path, as what it led to is gone. Losing one
        // before it moves the focus down by one: with three children, focus 2 and child 1 dropped,
        // the focus becomes 1. It stays above the indices still to come, so it cannot match a
        // wrong child in a later round.
        if (focusHere)
            focus.clear();
        else if (onFocus && depth < focus.size() && focus.at(depth) > i)
            --focus[depth];
    }
    // Also reached by a split that was read without any children. The caller removes the split
    // from its parent, or replaces the layout when it is the root.
    if (split->children.empty())
        return false;
    // A split that lost nothing keeps its ratios as read, and is not collapsed even if it has a
    // single child.
    if (!lostChild)
        return true;
    if (ratiosPerChild) {
        // Scales the remaining shares to add up to 1. If 0.5, 0.25 and 0.25 lose the second, the
        // total is 0.75 and the rest become about 0.667 and 0.333. A total that is zero, negative
        // or not finite leaves them alone, since dividing by it would give no usable shares.
        double total = 0;
        for (double ratio : std::as_const(split->ratios))
            total += ratio;
        if (std::isfinite(total) && total > 0) {
            for (double& ratio : split->ratios)
                ratio /= total;
        }
    }
    // The split's level disappears from the tree, so its index must leave the focus path too: with
    // this split at depth 1, the path [1, 0, 2] becomes [1, 2].
    if (split->children.size() == 1) {
        if (onFocus && depth < focus.size())
            focus.removeAt(depth);
        // The child lives inside the layout that is about to be overwritten. Moving it out first
        // keeps the assignment from destroying its own source.
        SessionRecord::Layout only = std::move(split->children.front());
        layout = std::move(only);
    }
    return true;
}

// A window whose whole tree is empty splits keeps one empty pane.
void dropEmptySplits(SessionRecord::Window& window)
{
    // Starts at depth 0 with the focus on the root, because the path is counted from there. When
    // nothing is left, the cleared path stands for the new root pane itself.
    if (!dropEmptySplits(window.layout, window.focusedPanePath, 0, true)) {
        window.layout.value = SessionRecord::Pane{};
        window.focusedPanePath.clear();
    }
}

// ---- Reading

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a Boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

// Reads the records member by member, keeping the path it is at; the first
// failure ends the read.
class Decoder {
public:
    // Salvaging, an element of a list that does not read is left out instead
    // of failing the read.
    explicit Decoder(bool salvaging = false) : m_salvaging(salvaging) {}

    // The version only has to be an integer here; unlike salvagedRecord(), this does not compare
    // it with the current one. A closed list that is missing or null stays unset, while one that
    // is there but does not read fails the whole record.
    std::optional<SessionRecord> record(const QJsonObject& object)
    {
        SessionRecord result;
        if (!integer(object, QStringLiteral("version"), result.version)
            || !windows(object, QStringLiteral("windows"), result.windows))
            return std::nullopt;
        if (optionalMember(object, QStringLiteral("closedWindows")) == Member::present) {
            QList<SessionRecord::Window> closed;
            if (!windows(object, QStringLiteral("closedWindows"), closed))
                return std::nullopt;
            result.closedWindows = closed;
        }
        if (optionalMember(object, QStringLiteral("closedTabs")) == Member::present) {
            QList<SessionRecord::Tab> tabs;
            if (!tabList(object, QStringLiteral("closedTabs"), tabs))
                return std::nullopt;
            result.closedTabs = tabs;
        }
        return result;
    }

    // What still reads of a damaged file: every window, closed window and
    // closed tab, and within them every tab and split child, that reads on
    // its own; none when the version reads as another one.
    std::optional<SessionRecord> salvagedRecord(const QJsonObject& object)
    {
        // A version that is missing or unreadable is taken as the current one, and only a
        // readable, different version gives up. The result of reading "windows" is ignored, so a
        // missing list leaves the record without open windows. The closed lists stay unset when
        // they are not arrays. Failures noted on the way are wiped at the end because the salvage
        // as a whole succeeded.
        SessionRecord result;
        if (integer(object, QStringLiteral("version"), result.version)
            && result.version != SessionRecord::currentVersion)
            return std::nullopt;
        result.version = SessionRecord::currentVersion;
        windows(object, QStringLiteral("windows"), result.windows);
        QList<SessionRecord::Window> closedWindows;
        if (windows(object, QStringLiteral("closedWindows"), closedWindows))
            result.closedWindows = closedWindows;
        QList<SessionRecord::Tab> closedTabs;
        if (tabList(object, QStringLiteral("closedTabs"), closedTabs))
            result.closedTabs = closedTabs;
        error.reset();
        return result;
    }

    // Keeps the first failure, which is the innermost one, and ignores those that follow from it.
    // The path is assembled from the steps open at this moment, so the caller must have entered
    // the member it complains about. The steps "windows", "[0]" and "frame" give
    // "windows[0].frame": an index is attached without a dot.
    void fail(const QString& description)
    {
        if (error)
            return;
        QString path;
        for (const QString& step : m_path)
            path += path.isEmpty() || step.startsWith(QLatin1Char('[')) ? step : QLatin1Char('.') + step;
        error = SessionRecord::DecodingError{path, description};
    }

    std::optional<SessionRecord::DecodingError> error;

private:
    enum class Member { absent, present };

    // Enters a member for the duration of a read, so failures name it.
    class Step {
    public:
        // The step is undone by scope, so an early return cannot leave a stale name on the path.
        // Steps have to end in the reverse order they were made, and a copy would remove a second,
        // outer name, which is why copying is deleted.
        Step(QStringList& path, const QString& name) : m_path(path) { m_path.append(name); }
        ~Step() { m_path.removeLast(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        QStringList& m_path;
    };

    static QString indexed(qsizetype index) { return QLatin1Char('[') + QString::number(index) + QLatin1Char(']'); }

    // Null counts as absent, so the members read through this may be written either way.
    Member optionalMember(const QJsonObject& object, const QString& key)
    {
        const QJsonValue value = object.value(key);
        return value.isUndefined() || value.isNull() ? Member::absent : Member::present;
    }

    // The member `key`, which must be there and not null.
    std::optional<QJsonValue> required(const QJsonObject& object, const QString& key, const QString& expected)
    {
        // A missing member is reported at the object that lacks it, with the key in the message. A
        // null one is reported at the member's own path, since there is something there to point
        // at.
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            fail(QStringLiteral("No value associated with key \"%1\".").arg(key));
            return std::nullopt;
        }
        if (value.isNull()) {
            Step step(m_path, key);
            fail(QStringLiteral("Expected %1 value but found null instead.").arg(expected));
            return std::nullopt;
        }
        return value;
    }

    bool mismatch(const QString& expected, const QJsonValue& found)
    {
        fail(QStringLiteral("Expected to decode %1 but found %2 instead.").arg(expected, typeName(found)));
        return false;
    }

    bool integerValue(const QJsonValue& value, qint64& into)
    {
        if (!value.isDouble())
            return mismatch(QStringLiteral("an integer"), value);
        // Qt keeps whole JSON numbers as 64-bit integers, and the variant hands such a value over
        // unrounded. Going through a double would lose precision beyond 2^53: 9007199254740993
        // would come back as 9007199254740992.
        const QVariant exact = value.toVariant();
        if (exact.typeId() == QMetaType::LongLong) {
            into = exact.toLongLong();
            return true;
        }
        // For numbers held as a double. A whole value in range is accepted, 1.5 fails because its
        // truncation is 1, and the range has to be tested before the cast because converting an
        // out-of-range double to an integer is undefined.
        const double number = value.toDouble();
        // 2^63 is the first double beyond the range of a 64-bit integer.
        if (std::trunc(number) != number || number < -9223372036854775808.0 || number >= 9223372036854775808.0) {
            fail(QStringLiteral("Parsed JSON number <%1> does not fit in an integer.").arg(QString::number(number)));
            return false;
        }
        into = qint64(number);
        return true;
    }

    bool integer(const QJsonObject& object, const QString& key, qint64& into)
    {
        const std::optional<QJsonValue> value = required(object, key, QStringLiteral("an integer"));
        if (!value)
            return false;
        Step step(m_path, key);
        return integerValue(*value, into);
    }

    // A required member of one JSON type, read by `convert`.
    template <typename T, typename Convert>
    bool typed(const QJsonObject& object, const QString& key, const QString& expected, QJsonValue::Type type,
               Convert convert, T& into)
    {
        // Types are not converted into each other: the string "1" does not pass for a number.
        // `convert` therefore sees only a value of the type asked for, and `into` is left alone on
        // failure.
        const std::optional<QJsonValue> value = required(object, key, expected);
        if (!value)
            return false;
        Step step(m_path, key);
        if (value->type() != type)
            return mismatch(expected, *value);
        into = convert(*value);
        return true;
    }

    bool floating(const QJsonObject& object, const QString& key, double& into)
    {
        return typed(object, key, QStringLiteral("a number"), QJsonValue::Double,
                     [](const QJsonValue& v) { return v.toDouble(); }, into);
    }

    bool boolean(const QJsonObject& object, const QString& key, bool& into)
    {
        return typed(object, key, QStringLiteral("a Boolean"), QJsonValue::Bool,
                     [](const QJsonValue& v) { return v.toBool(); }, into);
    }

    bool string(const QJsonObject& object, const QString& key, QString& into)
    {
        return typed(object, key, QStringLiteral("a string"), QJsonValue::String,
                     [](const QJsonValue& v) { return v.toString(); }, into);
    }

    bool optionalString(const QJsonObject& object, const QString& key, std::optional<QString>& into)
    {
        // Absence is a success that leaves `into` as it is; a value that is there but is not a
        // string is a failure.
        if (optionalMember(object, key) == Member::absent)
            return true;
        QString text;
        if (!string(object, key, text))
            return false;
        into = text;
        return true;
    }

    // Reports a mismatch at the current path, so the caller has to enter the member or element
    // first.
    std::optional<QJsonObject> objectValue(const QJsonValue& value)
    {
        if (!value.isObject()) {
            mismatch(QStringLiteral("an object"), value);
            return std::nullopt;
        }
        return value.toObject();
    }

    std::optional<QJsonObject> objectMember(const QJsonObject& object, const QString& key)
    {
        const std::optional<QJsonValue> value = required(object, key, QStringLiteral("an object"));
        if (!value)
            return std::nullopt;
        Step step(m_path, key);
        return objectValue(*value);
    }

    std::optional<QJsonArray> arrayMember(const QJsonObject& object, const QString& key)
    {
        const std::optional<QJsonValue> value = required(object, key, QStringLiteral("an array"));
        if (!value)
            return std::nullopt;
        // The member is entered only to report the mismatch. Callers open their own step for it
        // while they read the elements.
        if (!value->isArray()) {
            Step step(m_path, key);
            mismatch(QStringLiteral("an array"), *value);
            return std::nullopt;
        }
        return value->toArray();
    }

    // A required array of objects, each read by `read` (a member of this
    // reader) into one element.
    template <typename T>
    bool objectList(const QJsonObject& object, const QString& key, QList<T>& into,
                    bool (Decoder::*read)(const QJsonObject&, T&))
    {
        // A missing member or one that is not an array fails in both modes; salvaging forgives
        // elements, not the list itself.
        const std::optional<QJsonArray> array = arrayMember(object, key);
        if (!array)
            return false;
        Step step(m_path, key);
        for (qsizetype i = 0; i < array->size(); ++i) {
            Step element(m_path, indexed(i));
            const std::optional<QJsonObject> elementObject = objectValue(array->at(i));
            // Each element is read into a fresh value and appended only when it is complete, so
            // one that fails halfway leaves no trace in the list.
            T value;
            if (!elementObject || !(this->*read)(*elementObject, value)) {
                if (!m_salvaging)
                    return false;
                // fail() keeps the first error, so it has to be cleared here for a later failure
                // to be recorded.
                error.reset();
                continue;
            }
            into.append(value);
        }
        return true;
    }

    bool windows(const QJsonObject& object, const QString& key, QList<SessionRecord::Window>& into)
    {
        return objectList(object, key, into, &Decoder::window);
    }

    bool window(const QJsonObject& object, SessionRecord::Window& into)
    {
        const std::optional<QJsonObject> frame = objectMember(object, QStringLiteral("frame"));
        if (!frame)
            return false;
        {
            // The block ends the step before the next member is read; otherwise a bad "folderPath"
            // would be reported under "frame".
            Step step(m_path, QStringLiteral("frame"));
            if (!floating(*frame, QStringLiteral("x"), into.frame.x) || !floating(*frame, QStringLiteral("y"), into.frame.y)
                || !floating(*frame, QStringLiteral("width"), into.frame.width)
                || !floating(*frame, QStringLiteral("height"), into.frame.height))
                return false;
        }
        // The readable path has to be read before the exact bytes, because exactPath() replaces a
        // path that is there and does nothing without one.
        if (!optionalString(object, QStringLiteral("folderPath"), into.folderPath)
            || !boolean(object, QStringLiteral("isSidebarVisible"), into.isSidebarVisible)
            || !floating(object, QStringLiteral("sidebarWidth"), into.sidebarWidth))
            return false;
        exactPath(object.value(QStringLiteral("folderPathBytes")), into.folderPath);
        const std::optional<QJsonObject> layoutObject = objectMember(object, QStringLiteral("layout"));
        if (!layoutObject)
            return false;
        {
            Step step(m_path, QStringLiteral("layout"));
            if (!layout(*layoutObject, into.layout))
                return false;
        }
        const std::optional<QJsonArray> path = arrayMember(object, QStringLiteral("focusedPanePath"));
        if (!path)
            return false;
        // The path must be complete before the empty splits are dropped, since dropping them
        // rewrites its indices along with the tree. An element that is not an integer fails the
        // window, even when salvaging.
        Step step(m_path, QStringLiteral("focusedPanePath"));
        for (qsizetype i = 0; i < path->size(); ++i) {
            Step element(m_path, indexed(i));
            qint64 index = 0;
            if (!integerValue(path->at(i), index))
                return false;
            into.focusedPanePath.append(index);
        }
        // A split with no pane in it has nothing to show: its siblings take
        // its room, so that every text of the window lands in a pane.
        dropEmptySplits(into);
        return true;
    }

    bool layout(const QJsonObject& object, SessionRecord::Layout& into)
    {
        const bool hasPane = object.contains(QStringLiteral("pane"));
        const bool hasSplit = object.contains(QStringLiteral("split"));
        // Equal flags mean that both keys are there or neither is, and in either case the kind of
        // layout is undecided. Other keys in the object are ignored.
        if (hasPane == hasSplit) {
            fail(QStringLiteral("Invalid number of keys found, expected one."));
            return false;
        }
        const QString caseName = hasPane ? QStringLiteral("pane") : QStringLiteral("split");
        const std::optional<QJsonObject> wrapper = objectMember(object, caseName);
        if (!wrapper)
            return false;
        // This step and the one for "_0" stay open until the method returns, so failures further
        // down carry the full path, such as "layout.pane._0.tabs[1]".
        Step caseStep(m_path, caseName);
        const std::optional<QJsonObject> payload = objectMember(*wrapper, QStringLiteral("_0"));
        if (!payload)
            return false;
        Step payloadStep(m_path, QStringLiteral("_0"));
        if (hasPane) {
            SessionRecord::Pane pane;
            if (!tabList(*payload, QStringLiteral("tabs"), pane.tabs)
                || !integer(*payload, QStringLiteral("activeIndex"), pane.activeIndex))
                return false;
            into.value = std::move(pane);
            return true;
        }
        SessionRecord::Split split;
        if (!boolean(*payload, QStringLiteral("isVertical"), split.isVertical))
            return false;
        const std::optional<QJsonArray> ratios = arrayMember(*payload, QStringLiteral("ratios"));
        if (!ratios)
            return false;
        {
            Step step(m_path, QStringLiteral("ratios"));
            // A ratio that is not a number, null included, fails the split even when salvaging.
            // Leaving it out would shift the later ratios onto the wrong children.
            for (qsizetype i = 0; i < ratios->size(); ++i) {
                Step element(m_path, indexed(i));
                const QJsonValue value = ratios->at(i);
                if (!value.isDouble())
                    return mismatch(QStringLiteral("a number"), value);
                split.ratios.append(value.toDouble());
            }
        }
        const std::optional<QJsonArray> children = arrayMember(*payload, QStringLiteral("children"));
        if (!children)
            return false;
        Step step(m_path, QStringLiteral("children"));
        for (qsizetype i = 0; i < children->size(); ++i) {
            Step element(m_path, indexed(i));
            const std::optional<QJsonObject> childObject = objectValue(children->at(i));
            SessionRecord::Layout child;
            // Nested splits are read by recursion. When salvaging, a child that fails is left out
            // with everything below it, while its siblings are still read.
            if (!childObject || !layout(*childObject, child)) {
                if (!m_salvaging)
                    return false;
                error.reset();
                continue;
            }
            split.children.push_back(std::move(child));
        }
        // Assigned only once the split has been read to the end. A split without children is
        // stored as well; window() removes it afterwards through dropEmptySplits().
        into.value = std::move(split);
        return true;
    }

    bool tabList(const QJsonObject& object, const QString& key, QList<SessionRecord::Tab>& into)
    {
        return objectList(object, key, into, &Decoder::tab);
    }

    bool tab(const QJsonObject& object, SessionRecord::Tab& into)
    {
        // The chain runs left to right and stops at the first member that fails. The readable path
        // has to come before its bytes, as in window(). The two lenient reads end in ", true", so
        // a damaged path encoding or disk stamp cannot stop the chain or cost the tab.
        return string(object, QStringLiteral("documentID"), into.documentID)
            && optionalString(object, QStringLiteral("path"), into.path)
            && (exactPath(object.value(QStringLiteral("pathBytes")), into.path), true)
            && optionalString(object, QStringLiteral("scratchID"), into.scratchID)
            && integer(object, QStringLiteral("selectionLocation"), into.selectionLocation)
            && integer(object, QStringLiteral("selectionLength"), into.selectionLength)
            && floating(object, QStringLiteral("scrollX"), into.scrollX)
            && floating(object, QStringLiteral("scrollY"), into.scrollY)
            && boolean(object, QStringLiteral("isPreviewing"), into.isPreviewing)
            && (into.diskStamp = stamp(object.value(QStringLiteral("diskStamp"))), true);
    }

    // Lenient: bytes that do not read leave the readable path.
    static void exactPath(const QJsonValue& value, std::optional<QString>& path)
    {
        if (!path || !value.isString())
            return;
        // Decoding aborts at the first invalid character, so damaged base64 gives no bytes rather
        // than a wrong path made of what could be read. An empty result is ignored for the same
        // reason: the readable path is the better answer.
        const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
            value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (bytes && !bytes.decoded.isEmpty())
            path = NativePath::decode(*bytes);
    }

    // Lenient: the stamp only adds a check, so a damaged one is none.
    static std::optional<DiskStamp> stamp(const QJsonValue& value)
    {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        // Splits "-2.500000000" into "-2" and "500000000". Both are parsed as integers, the second
        // as a count of nanoseconds, which is what the writer's nine digits hold.
        const QStringList modified = object.value(QStringLiteral("modified")).toString().split(QLatin1Char('.'));
        const QJsonValue size = object.value(QStringLiteral("size"));
        bool secondsOk = false;
        bool fractionOk = false;
        // value() returns an empty string for a part that is not there, and its parse then fails,
        // so text without a dot is refused without reading past the list.
        const qint64 seconds = modified.value(0).toLongLong(&secondsOk);
        const qint64 fraction = modified.value(1).toLongLong(&fractionOk);
        // The bound on the seconds keeps the later multiplication within 64 bits: 9000000000 s are
        // 9000000000000000000 ns, and with the largest fraction added that is still below
        // 9223372036854775807.
        if (modified.size() != 2 || !secondsOk || !fractionOk || fraction < 0 || fraction >= 1000000000LL
            || !size.isDouble() || std::abs(seconds) > 9000000000LL)
            return std::nullopt;
        std::optional<DiskStamp::Identity> identity;
        bool deviceOk = false;
        bool inodeOk = false;
        const quint64 device = object.value(QStringLiteral("device")).toString().toULongLong(&deviceOk);
        const quint64 inode = object.value(QStringLiteral("inode")).toString().toULongLong(&inodeOk);
        // If either number is missing or unreadable, the stamp is still returned, with its time
        // and size but without an identity.
        if (deviceOk && inodeOk)
            identity = DiskStamp::Identity{dev_t(device), ino_t(inode)};
        // The fraction is added for negative seconds too, because the writer rounded those down:
        // -2 and 500000000 give -1500000000 ns.
        const DiskStamp::Time time{std::chrono::nanoseconds(seconds * 1000000000LL + fraction)};
        return DiskStamp(time, qint64(size.toDouble()), identity);
    }

    // Names of the members and elements being read, outermost first. Step alone adds and removes
    // them, so the list is empty again between reads.
    QStringList m_path;
    const bool m_salvaging;
};

} // namespace

// Counts the closed windows and closed tabs as well as the open windows, so a text that can only
// be reached through a closed one is still reported as referenced.
QSet<QString> SessionRecord::referencedScratchIDs() const
{
    QSet<QString> result;
    for (const Window& window : windows)
        collectScratchIDs(window.layout, result);
    if (closedWindows) {
        for (const Window& window : *closedWindows)
            collectScratchIDs(window.layout, result);
    }
    if (closedTabs) {
        for (const Tab& tab : *closedTabs) {
            if (tab.scratchID)
                result.insert(*tab.scratchID);
        }
    }
    return result;
}

std::optional<QByteArray> SessionRecord::encode(const SessionRecord& record, QString* error)
{
    // The whole record is built before the failure is looked at, and the object is thrown away if
    // there was one. `error` may be null, and it is left untouched on success.
    Encoder encoder;
    const QJsonObject object = encoder.record(record);
    if (encoder.failure) {
        if (error)
            *error = *encoder.failure;
        return std::nullopt;
    }
    // The replacement also reaches slashes in the base64 members. JSON readers turn the escaped
    // form back into a plain slash, so paths and encoded bytes come back unchanged.
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // A slash appears only inside strings in JSON text, so every one of them
    // can be escaped in place, as readers of the file expect it.
    json.replace("/", "\\/");
    return json;
}

std::optional<SessionRecord> SessionRecord::salvage(const QByteArray& json)
{
    // Text that is not valid JSON gives a null document and so no result. Salvaging helps with
    // JSON that parses but has members that do not read.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    return Decoder(true).salvagedRecord(document.object());
}

std::optional<SessionRecord> SessionRecord::decode(const QByteArray& json, DecodingError* error)
{
    // Text that does not parse and a top level that is not an object are reported through the
    // decoder too, with an empty path, so the caller gets one form of error for all three kinds of
    // failure.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    Decoder decoder;
    std::optional<SessionRecord> result;
    if (parseError.error != QJsonParseError::NoError)
        decoder.fail(QStringLiteral("The given data was not valid JSON: ") + parseError.errorString());
    else if (!document.isObject())
        decoder.fail(QStringLiteral("Expected to decode a session object but found another value instead."));
    else
        result = decoder.record(document.object());
    // Written only when there is no result, so a successful read leaves the caller's error as it
    // was.
    if (!result && error && decoder.error)
        *error = *decoder.error;
    return result;
}

} // namespace morwick

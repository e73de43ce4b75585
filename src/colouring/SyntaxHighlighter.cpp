#include "colouring/SyntaxHighlighter.h"

#include "colouring/IncrementalColouring.h"
#include "colouring/ScriptEngineLibrary.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <vector>

namespace morwick {

namespace {

// The engine's functions; asked for only once a highlighter has found the
// engine (its context exists).
const ScriptEngineLibrary& engine()
{
    return *ScriptEngineLibrary::get();
}

// Owns a JSStringRef for the length of one call.
class ScriptString {
public:
    explicit ScriptString(QStringView text)
        : m_string(engine().stringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.utf16()),
                                                static_cast<size_t>(text.size())))
    {
    }
    explicit ScriptString(const char* name) : m_string(engine().stringCreateWithUTF8CString(name)) {}
    ~ScriptString() { engine().stringRelease(m_string); }
    ScriptString(const ScriptString&) = delete;
    ScriptString& operator=(const ScriptString&) = delete;

    JSStringRef get() const { return m_string; }

    // The characters of a string the engine handed back; valid while it lives.
    static QStringView view(JSStringRef string)
    {
        return QStringView(reinterpret_cast<const char16_t*>(engine().stringGetCharactersPtr(string)),
                           static_cast<qsizetype>(engine().stringGetLength(string)));
    }

private:
    JSStringRef m_string;
};

// Takes ownership of a string the engine created for us.
class AdoptedString {
public:
    explicit AdoptedString(JSStringRef string) : m_string(string) {}
    ~AdoptedString()
    {
        if (m_string)
            engine().stringRelease(m_string);
    }
    AdoptedString(const AdoptedString&) = delete;
    AdoptedString& operator=(const AdoptedString&) = delete;

    explicit operator bool() const { return m_string != nullptr; }
    QStringView view() const { return ScriptString::view(m_string); }

private:
    JSStringRef m_string;
};

// The context's exception handler: one literal log line, and the exception
// is neither stored nor rethrown.
void reportException(JSContextRef context, JSValueRef exception)
{
    QString description = QStringLiteral("unknown");
    if (exception && !engine().valueIsUndefined(context, exception) && !engine().valueIsNull(context, exception)) {
        JSValueRef nested = nullptr;
        const AdoptedString text(engine().valueToStringCopy(context, exception, &nested));
        if (text && !nested)
            description = text.view().toString();
    }
    qWarning().noquote() << QStringLiteral("Morwick syntax: JS exception ") + description;
}

// The global `hljs` object, or null when the script did not define one.
JSObjectRef highlighterObject(JSContextRef context)
{
    const ScriptString name("hljs");
    JSValueRef exception = nullptr;
    const JSValueRef value = engine().objectGetProperty(context, engine().contextGetGlobalObject(context), name.get(), &exception);
    if (exception) {
        reportException(context, exception);
        return nullptr;
    }
    if (!value || !engine().valueIsObject(context, value))
        return nullptr;
    return engine().valueToObject(context, value, nullptr);
}

// owner.<name>(arguments…) with the owner as `this`; null when the call
// threw.
JSValueRef callHighlighter(JSContextRef context, JSObjectRef owner, const char* name,
                           const JSValueRef* arguments, size_t count)
{
    const ScriptString functionName(name);
    JSValueRef exception = nullptr;
    const JSValueRef function = engine().objectGetProperty(context, owner, functionName.get(), &exception);
    JSObjectRef callable = nullptr;
    if (!exception)
        callable = engine().valueToObject(context, function, &exception);
    JSValueRef result = nullptr;
    if (!exception)
        result = engine().objectCallAsFunction(context, callable, owner, count, arguments, &exception);
    if (exception) {
        reportException(context, exception);
        return nullptr;
    }
    return result;
}

// Colours a stretch of a text: highlight.js from a state an earlier stretch
// stopped in (none: from the start), stopping once it has read past
// `stopAt`. A state is an object of the script's, named to the caller by
// its key: states that go on alike (the same modes, the same data kept on
// them) have one key, the same in every context of the script, so that a
// context can go on from a state another one stopped in (the script makes
// it again from its key). A key no context can make again is answered as
// an unknown state. A core that cannot stop part-way colours the whole
// text in one stretch.
constexpr char chunkScript[] = R"(
var morwickColourChunk = (function () {
  var states = new Map();
  return function (code, language, key, at, emitStart, steps, stopAt) {
    var result;
    if (typeof hljs.highlightResumable === "function") {
      var state = null;
      if (key) {
        state = states.get(key);
        if (!state) {
          state = hljs.resumableState(key);
          if (!state) return { unknownState: true };
          states.set(key, state);
        }
      }
      result = hljs.highlightResumable(language, code, {
        state: state, at: at, emitStart: emitStart, iterations: steps, stopAt: stopAt
      });
    } else if (at === 0) {
      result = hljs.highlight(code, { language: language, ignoreIllegals: true });
    }
    if (!result || result.value === undefined || result.value === null) return undefined;
    if (result.errorRaised) return { uncoloured: true };
    var readAhead = result._readAhead ? 1 : 0;
    var stop = result._stop;
    if (!stop) return { value: result.value, readAhead: readAhead };
    if (!states.has(stop.state.key)) states.set(stop.state.key, stop.state);
    return { value: result.value, stopped: true, state: stop.state.key, at: stop.at, emitStart: stop.emitStart,
             steps: stop.iterations, readAhead: readAhead };
  };
})();
var morwickReach = function (code, language, at, budget) {
  return typeof hljs.resumableReach === "function" ? hljs.resumableReach(language, code, at, budget) : 0;
};
var morwickColourWhole = function (code, language) {
  var result = hljs.highlight(code, { language: language, ignoreIllegals: true });
  return result ? result.value : undefined;
};
)";

std::optional<QString> readUtf8File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The contexts a thread makes share one context group, a JavaScript machine
// that only one thread at a time can run; a group per thread lets a worker
// colour while the main thread highlights a code block. The groups are never
// released: tearing a machine down would only cost time at exit, and the
// teardown runs through C++ runtime code that the engine shares with our
// sanitized build, which then misreports its types.
JSContextGroupRef threadContextGroup()
{
    // A colouring pass is short and comes once per pause in typing: the
    // engine's optimising compilers would spend more processor time and
    // memory compiling the script than they save running it (the regular
    // expressions that do most of the work are compiled either way). Set
    // once, before the engine starts, by whichever thread comes first.
    // A pass makes mostly short-lived strings and arrays; left to its own
    // sizing the heap grows by tens of megabytes over a long text before it
    // collects. Collecting whenever a few megabytes have been allocated
    // keeps it small, and a long pass is faster for it (fewer fresh pages).
    // The engine's helper threads cost more than they bring to a heap that
    // small: the collector marks on the thread that runs the script, and
    // the baseline compiler compiles there too, so neither keeps threads,
    // stacks and caches of its own (and a pass takes less processor time).
    static const bool tuned = [] {
        engine().optionsSetBoolean("useDFGJIT", 0);
        engine().optionsSetBoolean("useFTLJIT", 0);
        engine().optionsSetUint("gcMaxHeapSize", 4u << 20);
        engine().optionsSetBoolean("useConcurrentJIT", 0);
        engine().optionsSetBoolean("useConcurrentGC", 0);
        engine().optionsSetUint("numberOfGCMarkers", 1);
        return true;
    }();
    Q_UNUSED(tuned);
    thread_local const JSContextGroupRef group = engine().contextGroupCreate();
    return group;
}

} // namespace

SyntaxHighlighter& SyntaxHighlighter::shared()
{
    static SyntaxHighlighter instance(bundledScriptPath());
    return instance;
}

QString SyntaxHighlighter::bundledScriptPath()
{
    return QStringLiteral(":/resources/highlight/core.js");
}

SyntaxHighlighter::SyntaxHighlighter(const QString& scriptPath)
{
    const std::optional<QString> script = readUtf8File(scriptPath);
    if (!script || !ScriptEngineLibrary::get())
        return;
    const QFileInfo scriptFile(scriptPath);
    if (QFileInfo::exists(scriptFile.dir().filePath(QStringLiteral("grammars.txt"))))
        m_grammarFolder = scriptFile.dir().path();
    JSGlobalContextRef context = engine().globalContextCreateInGroup(threadContextGroup(), nullptr);
    if (!context)
        return;
    m_context = context;
    const ScriptString source(*script);
    JSValueRef exception = nullptr;
    engine().evaluateScript(context, source.get(), nullptr, nullptr, 1, &exception);
    // The context stays in use even when evaluation threw.
    if (exception)
        reportException(context, exception);
    const ScriptString chunks(chunkScript);
    exception = nullptr;
    engine().evaluateScript(context, chunks.get(), nullptr, nullptr, 1, &exception);
    if (exception)
        reportException(context, exception);
}

SyntaxHighlighter::~SyntaxHighlighter()
{
    if (m_context)
        engine().globalContextRelease(m_context);
}

QList<SyntaxToken> SyntaxHighlighter::tokens(QStringView text, const QString& language) const
{
    if (!m_context || text.size() > maximumLength)
        return {};
    return IncrementalColouring::colourFromStart(text, int(text.size()), chunkColourer(text, language))
        .value_or(QList<SyntaxToken>());
}

QList<SyntaxToken> SyntaxHighlighter::tokensInOneCall(QStringView text, const QString& language) const
{
    if (!m_context || text.size() > maximumLength)
        return {};
    if (!m_grammarFolder.isEmpty())
        loadGrammar(language, true);
    JSContextRef context = m_context;
    const ScriptString source(text);
    const ScriptString languageName(language);
    const JSValueRef arguments[] = {engine().valueMakeString(context, source.get()),
                                    engine().valueMakeString(context, languageName.get())};
    const JSValueRef value = callHighlighter(context, engine().contextGetGlobalObject(context), "morwickColourWhole",
                                             arguments, 2);
    if (!value || engine().valueIsUndefined(context, value) || engine().valueIsNull(context, value))
        return {};
    JSValueRef exception = nullptr;
    const AdoptedString html(engine().valueToStringCopy(context, value, &exception));
    if (exception || !html)
        return {};
    return parse(html.view());
}

namespace {

// A value the engine keeps alive while it is held.
class HeldValue {
public:
    HeldValue(JSContextRef context, JSValueRef value) : m_context(context), m_value(value)
    {
        engine().valueProtect(m_context, m_value);
    }
    ~HeldValue() { engine().valueUnprotect(m_context, m_value); }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;

    JSValueRef get() const { return m_value; }

private:
    JSContextRef m_context;
    JSValueRef m_value;
};

// A number property of a result object; `fallback` when it is absent.
double numberProperty(JSContextRef context, JSObjectRef object, const char* name, double fallback,
                      JSValueRef* exception)
{
    if (*exception)
        return fallback;
    const ScriptString key(name);
    const JSValueRef value = engine().objectGetProperty(context, object, key.get(), exception);
    if (*exception || !value || engine().valueIsUndefined(context, value))
        return fallback;
    return engine().valueToNumber(context, value, exception);
}

// A string property of a result object; empty when it is absent.
QString stringProperty(JSContextRef context, JSObjectRef object, const char* name, JSValueRef* exception)
{
    if (*exception)
        return {};
    const ScriptString key(name);
    const JSValueRef value = engine().objectGetProperty(context, object, key.get(), exception);
    if (*exception || !value || engine().valueIsUndefined(context, value) || engine().valueIsNull(context, value))
        return {};
    const AdoptedString text(engine().valueToStringCopy(context, value, exception));
    return text ? text.view().toString() : QString();
}

int clampedInt(double number, int fallback)
{
    return number >= -1 && number < 2e9 ? int(number) : fallback;
}

} // namespace

IncrementalColouring::ColourChunk SyntaxHighlighter::chunkColourer(QStringView text, const QString& language) const
{
    return colourers(text, language).colourChunk;
}

IncrementalColouring::Colourers SyntaxHighlighter::colourers(QStringView text, const QString& language) const
{
    if (!m_context) {
        return {[](const IncrementalColouring::Checkpoint&, int) { return std::optional<IncrementalColouring::Chunk>(); },
                [](int) { return std::optional<int>(); }};
    }
    if (!m_grammarFolder.isEmpty())
        loadGrammar(language, true);
    JSContextRef context = m_context;
    const ScriptString source(text);
    auto code = std::make_shared<HeldValue>(context, engine().valueMakeString(context, source.get()));
    const auto findReach = [this, code, language](int at) -> std::optional<int> {
        JSContextRef context = m_context;
        const ScriptString languageName(language);
        const JSValueRef arguments[] = {code->get(), engine().valueMakeString(context, languageName.get()),
                                        engine().valueMakeNumber(context, at),
                                        engine().valueMakeNumber(context, reachBudget)};
        const JSValueRef result = callHighlighter(context, engine().contextGetGlobalObject(context), "morwickReach",
                                                  arguments, 4);
        if (!result)
            return std::nullopt;
        JSValueRef exception = nullptr;
        const double reach = engine().valueToNumber(context, result, &exception);
        if (exception) {
            reportException(context, exception);
            return std::nullopt;
        }
        return reach >= 0 && reach <= at ? int(reach) : 0;
    };
    const auto colourChunk = [this, code, language](const IncrementalColouring::Checkpoint& from,
                                  int stopAt) -> std::optional<IncrementalColouring::Chunk> {
        JSContextRef context = m_context;
        if (!highlighterObject(context))
            return std::nullopt;
        const ScriptString languageName(language);
        const ScriptString stateKey(from.state);
        const JSValueRef arguments[] = {code->get(),
                                        engine().valueMakeString(context, languageName.get()),
                                        engine().valueMakeString(context, stateKey.get()),
                                        engine().valueMakeNumber(context, from.offset),
                                        engine().valueMakeNumber(context, from.emitStart),
                                        engine().valueMakeNumber(context, from.steps),
                                        engine().valueMakeNumber(context, stopAt)};
        const JSValueRef result = callHighlighter(context, engine().contextGetGlobalObject(context),
                                                  "morwickColourChunk", arguments, 7);
        if (!result || !engine().valueIsObject(context, result))
            return std::nullopt;
        JSValueRef exception = nullptr;
        const JSObjectRef resultObject = engine().valueToObject(context, result, &exception);
        IncrementalColouring::Chunk coloured;
        // A state no context of this script can make again: nothing, as the
        // caller colours from the start then.
        if (numberProperty(context, resultObject, "unknownState", 0, &exception) != 0 && !exception)
            return std::nullopt;
        if (numberProperty(context, resultObject, "uncoloured", 0, &exception) != 0 && !exception) {
            coloured.uncoloured = true;
            return coloured;
        }
        const ScriptString valueKey("value");
        JSValueRef value = nullptr;
        if (!exception)
            value = engine().objectGetProperty(context, resultObject, valueKey.get(), &exception);
        if (!exception && (!value || engine().valueIsUndefined(context, value) || engine().valueIsNull(context, value)))
            return std::nullopt;
        const AdoptedString html(exception ? nullptr : engine().valueToStringCopy(context, value, &exception));
        const bool stopped = numberProperty(context, resultObject, "stopped", 0, &exception) != 0;
        const bool readAhead = numberProperty(context, resultObject, "readAhead", 0, &exception) != 0;
        IncrementalColouring::Checkpoint stop;
        stop.state = stringProperty(context, resultObject, "state", &exception);
        stop.offset = clampedInt(numberProperty(context, resultObject, "at", -1, &exception), -1);
        stop.emitStart = clampedInt(numberProperty(context, resultObject, "emitStart", -1, &exception), -1);
        stop.steps = clampedInt(numberProperty(context, resultObject, "steps", 0, &exception), 0);
        if (exception) {
            reportException(context, exception);
            return std::nullopt;
        }
        if (!html)
            return std::nullopt;
        coloured.tokens = parse(html.view());
        coloured.readAhead = readAhead;
        if (stopped) {
            // A stop must lie ahead of where the stretch began.
            if (stop.offset <= from.offset || stop.emitStart < from.emitStart || stop.emitStart > stop.offset)
                return std::nullopt;
            coloured.stop = stop;
        }
        return coloured;
    };
    return {colourChunk, findReach};
}

bool SyntaxHighlighter::supports(const QString& language) const
{
    if (!m_context)
        return false;
    return loadGrammar(language, true);
}

bool SyntaxHighlighter::loadGrammar(const QString& language, bool orAll) const
{
    const auto known = [&] { return hasGrammar(language); };
    if (known())
        return true;
    if (m_grammarFolder.isEmpty())
        return false;
    JSContextRef context = m_context;
    // The script looks names up in lower case; a file name is only ever
    // made of a grammar's own name.
    const QString name = language.toLower();
    static const QRegularExpression grammarName(QStringLiteral("^[a-z0-9][a-z0-9_+#-]*$"));
    const QString path = m_grammarFolder + QStringLiteral("/grammars/") + name + QStringLiteral(".js");
    if (grammarName.match(name).hasMatch() && !m_triedGrammars.contains(name) && QFileInfo::exists(path)) {
        m_triedGrammars.insert(name);
        evaluateFile(path);
        // The languages the grammar embeds, each loaded (only) from a file
        // of its own, as the whole set would have them.
        static const char* const embeddedScript =
            "(function (name) {"
            "  const seen = new Set(), found = new Set();"
            "  const walk = (mode) => {"
            "    if (!mode || typeof mode !== 'object' || seen.has(mode)) return;"
            "    seen.add(mode);"
            "    const sub = mode.subLanguage;"
            "    if (typeof sub === 'string') found.add(sub);"
            "    else if (Array.isArray(sub)) sub.forEach((s) => found.add(s));"
            "    for (const key of Object.keys(mode)) walk(mode[key]);"
            "  };"
            "  walk(hljs.getLanguage(name));"
            "  return Array.from(found).join(' ');"
            "})";
        const ScriptString source(embeddedScript);
        JSValueRef exception = nullptr;
        const JSValueRef function = engine().evaluateScript(context, source.get(), nullptr, nullptr, 1, &exception);
        const JSObjectRef callable = exception ? nullptr : engine().valueToObject(context, function, &exception);
        const ScriptString languageName(name);
        const JSValueRef arguments[] = {engine().valueMakeString(context, languageName.get())};
        const JSValueRef embedded =
            callable ? engine().objectCallAsFunction(context, callable, nullptr, 1, arguments, &exception) : nullptr;
        if (exception) {
            reportException(context, exception);
        } else if (embedded) {
            const AdoptedString names(engine().valueToStringCopy(context, embedded, nullptr));
            if (names) {
                for (const QString& embeddedName : names.view().toString().split(u' ', Qt::SkipEmptyParts))
                    loadGrammar(embeddedName, false);
            }
        }
        if (known())
            return true;
    }
    if (!orAll || m_loadedAllGrammars)
        return known();
    m_loadedAllGrammars = true;
    QFile list(m_grammarFolder + QStringLiteral("/grammars.txt"));
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : list.readAll().split('\n')) {
            const QString each = QString::fromUtf8(line.trimmed());
            if (each.isEmpty() || m_triedGrammars.contains(each))
                continue;
            m_triedGrammars.insert(each);
            evaluateFile(m_grammarFolder + QStringLiteral("/grammars/") + each + QStringLiteral(".js"));
        }
    }
    return known();
}

bool SyntaxHighlighter::evaluateFile(const QString& path) const
{
    const std::optional<QString> script = readUtf8File(path);
    if (!script)
        return false;
    const ScriptString source(*script);
    JSValueRef exception = nullptr;
    engine().evaluateScript(m_context, source.get(), nullptr, nullptr, 1, &exception);
    if (exception)
        reportException(m_context, exception);
    return true;
}

bool SyntaxHighlighter::hasGrammar(const QString& language) const
{
    JSContextRef context = m_context;
    const JSObjectRef hljs = highlighterObject(context);
    if (!hljs)
        return false;
    const ScriptString languageName(language);
    const JSValueRef arguments[] = {engine().valueMakeString(context, languageName.get())};
    const JSValueRef grammar = callHighlighter(context, hljs, "getLanguage", arguments, 1);
    return grammar && !engine().valueIsUndefined(context, grammar) && !engine().valueIsNull(context, grammar);
}

QList<SyntaxToken> SyntaxHighlighter::parse(QStringView html)
{
    QList<SyntaxToken> tokens;
    const qsizetype size = html.size();
    if (size == 0)
        return tokens;

    std::vector<std::optional<SyntaxKind>> stack;
    // The current kind, kept as a flag and a value rather than an optional:
    // GCC's release build misreads the optional as possibly uninitialised.
    bool hasCurrent = false;
    SyntaxKind current = SyntaxKind::keyword;
    qsizetype position = 0;
    qsizetype runStart = 0;
    const auto closeRun = [&] {
        if (hasCurrent && runStart < position)
            tokens.append(SyntaxToken{runStart, position - runStart, current});
    };

    qsizetype i = 0;
    while (i < size) {
        const QChar unit = html[i];
        if (unit == u'&') {
            // A reference is at most nine units, "&" and ";" included.
            const qsizetype last = std::min(i + 8, size - 1);
            qsizetype semicolon = -1;
            for (qsizetype j = i + 1; j <= last; ++j) {
                if (html[j] == u';') {
                    semicolon = j;
                    break;
                }
            }
            if (semicolon < 0) {
                ++position;
                ++i;
                continue;
            }
            // Every reference, whichever character it names, stands for one
            // unit of the text.
            ++position;
            i = semicolon + 1;
            continue;
        }
        if (unit != u'<') {
            ++position;
            ++i;
            continue;
        }
        const qsizetype close = html.indexOf(u'>', i + 1);
        if (close < 0)
            break;
        closeRun();
        if (i + 1 < close && html[i + 1] == u'/') {
            if (!stack.empty())
                stack.pop_back();
        } else if (html[close - 1] != u'/') {
            stack.push_back(kind(html.sliced(i, close - i + 1)));
        }
        // The innermost span with a kind decides: text in a kind-less span
        // nested inside a string is still string.
        const auto innermost =
            std::find_if(stack.rbegin(), stack.rend(), [](const auto& entry) { return entry.has_value(); });
        hasCurrent = innermost != stack.rend();
        if (hasCurrent)
            current = **innermost;
        runStart = position;
        i = close + 1;
    }
    closeRun();
    return tokens;
}

std::optional<SyntaxKind> SyntaxHighlighter::kind(QStringView tag)
{
    static constexpr QStringView marker = u"class=\"";
    const qsizetype start = tag.indexOf(marker);
    if (start < 0)
        return std::nullopt;
    const qsizetype valueStart = start + marker.size();
    const qsizetype valueEnd = tag.indexOf(u'"', valueStart);
    if (valueEnd < 0)
        return std::nullopt;
    const QStringView value = tag.sliced(valueStart, valueEnd - valueStart);
    static constexpr QStringView prefix = u"hljs-";
    const auto& table = kinds();
    for (const QStringView piece : value.tokenize(u' ', Qt::SkipEmptyParts)) {
        if (!piece.startsWith(prefix))
            continue;
        const QStringView name = piece.sliced(prefix.size());
        const auto found = table.constFind(QString::fromRawData(name.data(), name.size()));
        if (found != table.cend())
            return found.value();
    }
    return std::nullopt;
}

const QHash<QString, SyntaxKind>& SyntaxHighlighter::kinds()
{
    static const QHash<QString, SyntaxKind> table = [] {
        QHash<QString, SyntaxKind> result;
        const auto add = [&result](SyntaxKind kind, std::initializer_list<const char16_t*> names) {
            for (const char16_t* name : names)
                result.insert(QString::fromUtf16(name), kind);
        };
        add(SyntaxKind::keyword, {u"keyword", u"built_in", u"literal", u"selector-tag", u"operator", u"doctag"});
        add(SyntaxKind::string, {u"string", u"regexp", u"char", u"template-tag"});
        add(SyntaxKind::comment, {u"quote", u"comment"});
        add(SyntaxKind::number, {u"number", u"numbers"});
        add(SyntaxKind::type,
            {u"title", u"class", u"type", u"name", u"function", u"selector-class", u"selector-id", u"tag"});
        add(SyntaxKind::attribute, {u"attr", u"attribute", u"meta", u"symbol", u"variable", u"property", u"params",
                                    u"bullet", u"link"});
        return result;
    }();
    return table;
}

} // namespace morwick

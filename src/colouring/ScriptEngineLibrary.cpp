/*
 * Fills a table of the JavaScript engine's C functions by looking each one up by name in a library
 * opened at run time. The first call of `get` opens the library and resolves every entry; later
 * calls return the same table. The table is handed out complete or not at all, so a caller that
 * has checked the pointer for null can use any entry.
 */
#include "colouring/ScriptEngineLibrary.h"

#include <QDebug>

#include <dlfcn.h>

#include <memory>

namespace morwick {

namespace {

// `Function` is deduced from the field passed in, so the untyped address is cast to the type that
// field declares. The name and the field must therefore belong together: nothing checks that they
// do.
template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::unique_ptr<ScriptEngineLibrary> open()
{
    // Lazy binding puts off resolving the library's own function calls until they are first made,
    // and local scope keeps its symbols from serving libraries loaded later.
    void* library = dlopen(ScriptEngineLibrary::fileName(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        qWarning().noquote() << QStringLiteral("Morwick syntax: cannot open the JavaScript engine: ")
                + QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    auto engine = std::make_unique<ScriptEngineLibrary>();
    ScriptEngineLibrary& e = *engine;
    // The chain stops at the first name not found, so the `dlerror` below still speaks of that
    // one.
    const bool complete = resolve(library, "JSContextGroupCreate", e.contextGroupCreate)
        && resolve(library, "JSGlobalContextCreateInGroup", e.globalContextCreateInGroup)
        && resolve(library, "JSGlobalContextRelease", e.globalContextRelease)
        && resolve(library, "JSContextGetGlobalObject", e.contextGetGlobalObject)
        && resolve(library, "JSEvaluateScript", e.evaluateScript)
        && resolve(library, "JSStringCreateWithCharacters", e.stringCreateWithCharacters)
        && resolve(library, "JSStringCreateWithUTF8CString", e.stringCreateWithUTF8CString)
        && resolve(library, "JSStringRelease", e.stringRelease)
        && resolve(library, "JSStringGetLength", e.stringGetLength)
        && resolve(library, "JSStringGetCharactersPtr", e.stringGetCharactersPtr)
        && resolve(library, "JSValueToObject", e.valueToObject)
        && resolve(library, "JSValueMakeString", e.valueMakeString)
        && resolve(library, "JSValueMakeBoolean", e.valueMakeBoolean)
        && resolve(library, "JSValueMakeNumber", e.valueMakeNumber)
        && resolve(library, "JSValueToNumber", e.valueToNumber)
        && resolve(library, "JSValueToStringCopy", e.valueToStringCopy)
        && resolve(library, "JSValueIsUndefined", e.valueIsUndefined)
        && resolve(library, "JSValueIsNull", e.valueIsNull)
        && resolve(library, "JSValueIsObject", e.valueIsObject)
        && resolve(library, "JSValueProtect", e.valueProtect)
        && resolve(library, "JSValueUnprotect", e.valueUnprotect)
        && resolve(library, "JSObjectGetProperty", e.objectGetProperty)
        && resolve(library, "JSObjectSetProperty", e.objectSetProperty)
        && resolve(library, "JSObjectCallAsFunction", e.objectCallAsFunction)
        && resolve(library, "JSObjectMake", e.objectMake)
        && resolve(library, "JSObjectMakeFunctionWithCallback", e.objectMakeFunctionWithCallback)
        && resolve(library, "jsc_options_set_boolean", e.optionsSetBoolean)
        && resolve(library, "jsc_options_set_uint", e.optionsSetUint);
    if (!complete) {
        qWarning().noquote() << QStringLiteral("Morwick syntax: the JavaScript engine lacks a function: ")
                + QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    // The library stays open: contexts made from it live until the end.
    return engine;
}

} // namespace

const ScriptEngineLibrary* ScriptEngineLibrary::get()
{
    // Initialising a local static is thread-safe: other threads wait for the first. A failure is
    // kept too, so the library is not tried again and the warning appears once.
    static const std::unique_ptr<ScriptEngineLibrary> engine = open();
    return engine.get();
}

const char* ScriptEngineLibrary::fileName()
{
    // Fixed by a macro when compiling, so another library name needs a new build.
    return MORWICK_JSC_LIBRARY;
}

} // namespace morwick

#pragma once

#include <JavaScriptCore/JavaScript.h>

extern "C" {
// The engine's options (its GLib interface, declared here without GLib's
// headers): they take effect only when set before the first context exists.
int jsc_options_set_boolean(const char* option, int value);
int jsc_options_set_uint(const char* option, unsigned value);
}

namespace morwick {

// The JavaScript engine's functions, from its library opened the first time
// a highlighter is made rather than when the application starts: the
// library is large, and loading and relocating it would delay the first
// window, which never needs it (colouring runs on a worker thread, after
// the text is shown).
class ScriptEngineLibrary final {
public:
    // The functions, or null when the library cannot be opened or lacks one
    // of them. Opened once, by whichever thread asks first; kept open for
    // the life of the process.
    static const ScriptEngineLibrary* get();

    decltype(&::JSContextGroupCreate) contextGroupCreate = nullptr;
    decltype(&::JSGlobalContextCreateInGroup) globalContextCreateInGroup = nullptr;
    decltype(&::JSGlobalContextRelease) globalContextRelease = nullptr;
    decltype(&::JSContextGetGlobalObject) contextGetGlobalObject = nullptr;
    decltype(&::JSEvaluateScript) evaluateScript = nullptr;
    decltype(&::JSStringCreateWithCharacters) stringCreateWithCharacters = nullptr;
    decltype(&::JSStringCreateWithUTF8CString) stringCreateWithUTF8CString = nullptr;
    decltype(&::JSStringRelease) stringRelease = nullptr;
    decltype(&::JSStringGetLength) stringGetLength = nullptr;
    decltype(&::JSStringGetCharactersPtr) stringGetCharactersPtr = nullptr;
    decltype(&::JSValueToObject) valueToObject = nullptr;
    decltype(&::JSValueMakeString) valueMakeString = nullptr;
    decltype(&::JSValueMakeBoolean) valueMakeBoolean = nullptr;
    decltype(&::JSValueMakeNumber) valueMakeNumber = nullptr;
    decltype(&::JSValueToNumber) valueToNumber = nullptr;
    decltype(&::JSValueToStringCopy) valueToStringCopy = nullptr;
    decltype(&::JSValueIsUndefined) valueIsUndefined = nullptr;
    decltype(&::JSValueIsNull) valueIsNull = nullptr;
    decltype(&::JSValueIsObject) valueIsObject = nullptr;
    decltype(&::JSValueProtect) valueProtect = nullptr;
    decltype(&::JSValueUnprotect) valueUnprotect = nullptr;
    decltype(&::JSObjectGetProperty) objectGetProperty = nullptr;
    decltype(&::JSObjectSetProperty) objectSetProperty = nullptr;
    decltype(&::JSObjectCallAsFunction) objectCallAsFunction = nullptr;
    decltype(&::JSObjectMake) objectMake = nullptr;
    decltype(&::JSObjectMakeFunctionWithCallback) objectMakeFunctionWithCallback = nullptr;
    decltype(&::jsc_options_set_boolean) optionsSetBoolean = nullptr;
    decltype(&::jsc_options_set_uint) optionsSetUint = nullptr;

    // The library's file name, as the loader looks it up.
    static const char* fileName();
};

} // namespace morwick

/*
 * Checks how functions are looked up in a shared library that is opened at run time rather than at
 * program start. With a real library, the pointer handed out must be the one the dynamic linker
 * gives, and an unknown name must give null. With a library name that cannot be found, lookups
 * give null, and a wrapper made by the macro answers with its fallback value.
 */
#include "platform/DeferredLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <vterm.h>

using namespace morwick;

namespace {

constexpr char missingLibraryName[] = "libmorwick-no-such-library.so.0";

DeferredLibrary& missingLibrary()
{
    static DeferredLibrary library(missingLibraryName);
    return library;
}

} // namespace

extern "C" {
int morwick_deferred_test_answer(int value);
// The last argument, -7, is the answer when the library cannot be opened, whatever value is passed
// in.
MORWICK_DEFERRED_FUNCTION(missingLibrary(), int, morwick_deferred_test_answer, (int value), (value), -7)
}

// The terminal's library: no platform code calls it, so nothing in this
// binary has it open at start.
TEST(DeferredLibrary, OpensTheLibraryWhenAFunctionIsFirstAskedForAndGivesTheLibrarysOwn)
{
    DeferredLibrary library(MORWICK_VTERM_LIBRARY);
    EXPECT_FALSE(library.isOpen());
    const auto made = library.function<decltype(&vterm_new)>("vterm_new");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(library.isOpen());
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so a non-null one shows
    // that the lookup above opened it. It also takes a reference, which the dlclose at the end
    // drops.
    void* handle = dlopen(MORWICK_VTERM_LIBRARY, RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(made), dlsym(handle, "vterm_new"));
    // The function works: a screen of the size asked for.
    VTerm* terminal = made(3, 7);
    ASSERT_NE(terminal, nullptr);
    int rows = 0;
    int columns = 0;
    library.function<decltype(&vterm_get_size)>("vterm_get_size")(terminal, &rows, &columns);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 7);
    library.function<decltype(&vterm_free)>("vterm_free")(terminal);
    dlclose(handle);
}

TEST(DeferredLibrary, AFunctionTheLibraryLacksIsNull)
{
    DeferredLibrary library(MORWICK_VTERM_LIBRARY);
    EXPECT_EQ(library.function<void (*)()>("morwick_no_such_function"), nullptr);
    EXPECT_TRUE(library.isOpen());
}

TEST(DeferredLibrary, WithoutTheLibraryEveryFunctionIsNullAndACallGetsTheFailedAnswer)
{
    DeferredLibrary library(missingLibraryName);
    EXPECT_EQ(library.function<void (*)()>("vterm_new"), nullptr);
    EXPECT_FALSE(library.isOpen());
    EXPECT_EQ(library.function<void (*)()>("vterm_free"), nullptr);
    EXPECT_EQ(morwick_deferred_test_answer(3), -7);
    EXPECT_EQ(morwick_deferred_test_answer(4), -7);
}

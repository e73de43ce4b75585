# Every outside library the project builds against. All of them come from
# Debian packages that scripts/setup installs.
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Widgets Network PrintSupport Concurrent Svg
  Pdf PdfWidgets Multimedia MultimediaWidgets DBus Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(JSC REQUIRED IMPORTED_TARGET javascriptcoregtk-4.1)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
pkg_check_modules(CMARKGFM REQUIRED IMPORTED_TARGET libcmark-gfm)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_library(CMARKGFM_EXTENSIONS_LIBRARY NAMES cmark-gfm-extensions REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
# The font configuration, read on a thread of its own before the application
# object exists (platform/LaunchWarmUp).
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Qt's speech module. Its package configuration asks for the QML integration,
# which this editor does not use (Debian packs that in the large QML
# development package), so the library and its headers are taken directly.
find_library(QT_TEXTTOSPEECH_LIBRARY NAMES Qt6TextToSpeech REQUIRED)
find_path(QT_TEXTTOSPEECH_INCLUDE_DIR QtTextToSpeech/qtexttospeech.h
  HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS} REQUIRED)
add_library(morwick_texttospeech INTERFACE)
target_include_directories(morwick_texttospeech SYSTEM INTERFACE
  ${QT_TEXTTOSPEECH_INCLUDE_DIR} ${QT_TEXTTOSPEECH_INCLUDE_DIR}/QtTextToSpeech)
target_link_libraries(morwick_texttospeech INTERFACE ${QT_TEXTTOSPEECH_LIBRARY} Qt6::Core)
# Its main header includes the QML integration's header for one macro that
# marks the class for QML and means nothing to the compiler; without that
# package a header of our own defines the macro the same way.
find_path(QT_QMLINTEGRATION_INCLUDE_DIR QtQmlIntegration/qqmlintegration.h
  HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS})
if(NOT QT_QMLINTEGRATION_INCLUDE_DIR)
  set(qml_integration "${PROJECT_BINARY_DIR}/include/qmlintegration")
  file(CONFIGURE OUTPUT "${qml_integration}/QtQmlIntegration/qqmlintegration.h"
    CONTENT "#pragma once\n#define QML_ELEMENT\n")
  target_include_directories(morwick_texttospeech SYSTEM INTERFACE "${qml_integration}")
endif()
# The sound server's client library, linked by the speech module alone: it
# asks the server whether it is there before making an engine that plays
# through the process's own sound output.
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
# Spell checking, with the Hunspell dictionaries the setup installs.
pkg_check_modules(ENCHANT REQUIRED IMPORTED_TARGET enchant-2)
# Linked by the preview panels' module alone, to look up media elements.
pkg_check_modules(GSTREAMER REQUIRED IMPORTED_TARGET gstreamer-1.0)

# One interface target carries Qt for every library of ours, so that all of
# them compile with the same definitions and can share one precompiled header.
add_library(morwick_qt INTERFACE)
# The multimedia, PDF, network, SVG, print support and speech libraries are
# not in it: only the preview panels' module (src/syntax/panels), the network
# module (src/settings/network) and the drawing, printing and speech modules
# (src/platform/drawing, printing, speech) link them.
target_link_libraries(morwick_qt INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Concurrent Qt6::DBus)
target_compile_definitions(morwick_qt INTERFACE
  QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
# Qt without its widgets, for the libraries that know no widget (the base
# and the text model): a widget header they included would not be found.
# Qt Core alone, for the colouring engine, which also runs in a process of
# its own.
add_library(morwick_qt_core INTERFACE)
target_link_libraries(morwick_qt_core INTERFACE Qt6::Core)
target_compile_definitions(morwick_qt_core INTERFACE
  QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
add_library(morwick_qt_gui INTERFACE)
target_link_libraries(morwick_qt_gui INTERFACE Qt6::Core Qt6::Gui)
target_compile_definitions(morwick_qt_gui INTERFACE
  QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)

add_library(morwick_thirdparty INTERFACE)
# The JavaScript engine is opened when first needed, not linked: its headers
# only (the name of its library is given to the file that opens it).
target_include_directories(morwick_thirdparty SYSTEM INTERFACE ${JSC_INCLUDE_DIRS})
target_link_libraries(morwick_thirdparty INTERFACE
  ${CMAKE_DL_LIBS} PkgConfig::ICU PkgConfig::FONTCONFIG)
# The terminal's, Markdown's, the update feed's and the spell checker's
# libraries are opened the first time they are called (platform/
# DeferredLibrary), not linked: their headers only, and the names the loader
# knows them by. Enchant's headers only too: its compile flags (-pthread)
# would differ from the precompiled header's.
target_include_directories(morwick_thirdparty SYSTEM INTERFACE
  ${VTERM_INCLUDE_DIRS} ${CMARKGFM_INCLUDE_DIRS} ${SODIUM_INCLUDE_DIRS} ${ENCHANT_INCLUDE_DIRS})

# The soname of a library file (what the dynamic loader opens it by) in `out`.
function(morwick_soname library_file out)
  execute_process(COMMAND objdump -p "${library_file}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed OR NOT dump MATCHES "SONAME +([^\n]+)")
    message(FATAL_ERROR "The library ${library_file} names no soname")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" soname)
  set(${out} "${soname}" PARENT_SCOPE)
endfunction()
morwick_soname("${pkgcfg_lib_VTERM_vterm}" MORWICK_VTERM_SONAME)
morwick_soname("${pkgcfg_lib_CMARKGFM_cmark-gfm}" MORWICK_CMARKGFM_SONAME)
morwick_soname("${CMARKGFM_EXTENSIONS_LIBRARY}" MORWICK_CMARKGFM_EXTENSIONS_SONAME)
morwick_soname("${pkgcfg_lib_SODIUM_sodium}" MORWICK_SODIUM_SONAME)
morwick_soname("${pkgcfg_lib_ENCHANT_enchant-2}" MORWICK_ENCHANT_SONAME)

# Qt Test's targets define the test's build and source folders as absolute
# paths (only QFINDTESTDATA reads them, and no test of ours does): they would
# make every test object differ between two clones and defeat the shared
# compiler cache.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

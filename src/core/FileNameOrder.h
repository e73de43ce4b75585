#pragma once

#include <QCollator>
#include <QLocale>

namespace morwick {

// The order of file names as a file browser shows them: the given locale
// (English standing in for the C locale, which collates by code unit, with
// capitals first and digits one at a time), case-insensitive, runs of digits
// compared by value ("file2" before "file10"), punctuation compared rather
// than skipped. The folder tree, the results of find in folder and a
// case-insensitive line sort all order by it.
// A collator must not be shared between threads: a caller off the main
// thread keeps one per thread.
namespace FileNameOrder {

QCollator collator(const QLocale& locale = QLocale());

} // namespace FileNameOrder

} // namespace morwick

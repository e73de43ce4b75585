/*
 * Keeps one process-wide factory in a function-local static; setFactory() replaces it, and
 * factory() returns it by const reference.
 */
#include "core/DocumentTextView.h"

namespace morwick {

namespace {

DocumentTextView::Factory& installedFactory()
{
    static DocumentTextView::Factory factory;
    return factory;
}

} // namespace

const DocumentTextView::Factory& DocumentTextView::factory()
{
    return installedFactory();
}

void DocumentTextView::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

} // namespace morwick

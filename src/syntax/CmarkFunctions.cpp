// The Markdown parser's libraries, opened the first time a Markdown text is
// rendered.
#include "platform/DeferredLibrary.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

namespace {

// Hands out one shared handle on the parser's own library. The functions further down name either
// this accessor or the extensions' one as their first argument, so a function added there must
// name the library that exports it. The last argument has to suit the return type, since it stands
// for the result when the library cannot be had: nullptr for a pointer, 0 for a count,
// CMARK_NODE_NONE for a node type, void() where nothing is returned.
morwick::DeferredLibrary& cmarkLibrary()
{
    // As a static inside the function, the object is constructed on the first call, not at program
    // start, and C++ makes that happen once even when several threads call together. Moved to file
    // scope, it would be constructed during start-up whether or not any Markdown is shown.
    static morwick::DeferredLibrary library(MORWICK_CMARKGFM_LIBRARY);
    return library;
}

// It needs the parser's library, which the loader then finds open.
morwick::DeferredLibrary& cmarkExtensionsLibrary()
{
    // A handle of its own, because the table and task list functions are exported by the
    // extensions' library and not by the parser's. The two still work on common data:
    // cmark_gfm_core_extensions_ensure_registered, reached through this handle, fills the registry
    // that cmark_find_syntax_extension, reached through the other, searches by name. Both must
    // therefore end up using the same loaded copy of the parser, and registering has to come
    // before finding.
    static morwick::DeferredLibrary library(MORWICK_CMARKGFM_EXTENSIONS_LIBRARY);
    return library;
}

} // namespace

extern "C" {

// Without the libraries no parser is made: a text parses to no document.
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), cmark_parser*, cmark_parser_new, (int options), (options), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), void, cmark_parser_free, (cmark_parser * parser), (parser), void())
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), void, cmark_parser_feed, (cmark_parser * parser, const char* buffer, size_t len),
                          (parser, buffer, len), void())
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), cmark_node*, cmark_parser_finish, (cmark_parser * parser), (parser), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), int, cmark_parser_attach_syntax_extension,
                          (cmark_parser * parser, cmark_syntax_extension* extension), (parser, extension), 0)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), cmark_syntax_extension*, cmark_find_syntax_extension, (const char* name),
                          (name), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), void, cmark_node_free, (cmark_node * node), (node), void())
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), cmark_node*, cmark_node_next, (cmark_node * node), (node), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), cmark_node*, cmark_node_previous, (cmark_node * node), (node), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), cmark_node*, cmark_node_parent, (cmark_node * node), (node), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), cmark_node*, cmark_node_first_child, (cmark_node * node), (node), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), cmark_node_type, cmark_node_get_type, (cmark_node * node), (node),
                          CMARK_NODE_NONE)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), const char*, cmark_node_get_type_string, (cmark_node * node), (node),
                          "<unknown>")
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), const char*, cmark_node_get_literal, (cmark_node * node), (node), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), int, cmark_node_get_heading_level, (cmark_node * node), (node), 0)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), cmark_list_type, cmark_node_get_list_type, (cmark_node * node), (node),
                          CMARK_NO_LIST)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), int, cmark_node_get_list_start, (cmark_node * node), (node), 0)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), const char*, cmark_node_get_fence_info, (cmark_node * node), (node), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), const char*, cmark_node_get_url, (cmark_node * node), (node), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), int, cmark_node_get_start_line, (cmark_node * node), (node), 0)
MORWICK_DEFERRED_FUNCTION(cmarkLibrary(), int, cmark_node_get_start_column, (cmark_node * node), (node), 0)

MORWICK_DEFERRED_FUNCTION(cmarkExtensionsLibrary(), void, cmark_gfm_core_extensions_ensure_registered, (void), (),
                          void())
MORWICK_DEFERRED_FUNCTION(cmarkExtensionsLibrary(), uint16_t, cmark_gfm_extensions_get_table_columns,
                          (cmark_node * node), (node), 0)
MORWICK_DEFERRED_FUNCTION(cmarkExtensionsLibrary(), uint8_t*, cmark_gfm_extensions_get_table_alignments,
                          (cmark_node * node), (node), nullptr)
MORWICK_DEFERRED_FUNCTION(cmarkExtensionsLibrary(), int, cmark_gfm_extensions_get_table_row_is_header,
                          (cmark_node * node), (node), 0)
MORWICK_DEFERRED_FUNCTION(cmarkExtensionsLibrary(), bool, cmark_gfm_extensions_get_tasklist_item_checked,
                          (cmark_node * node), (node), false)

} // extern "C"

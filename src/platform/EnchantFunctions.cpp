// The spell checker's library, opened the first time a word is checked.
#include "platform/DeferredLibrary.h"

#include <enchant.h>

namespace {

// Gives the forwarding functions below one library object to share. Each of them asks for it once,
// when its own static pointer is first set, and keeps the result even if it is null: after a
// failed lookup, that function goes on giving its fallback answer without trying again. The
// fallback for a word check is -1, Enchant's value for an error, because 0 would pass every word
// as correctly spelled.
morwick::DeferredLibrary& enchantLibrary()
{
    // Made on the first call; C++ guards a local static, so threads arriving together still get
    // the same object.
    static morwick::DeferredLibrary library(MORWICK_ENCHANT_LIBRARY);
    return library;
}

} // namespace

extern "C" {

// Without the library there is no broker, and so no dictionary.
MORWICK_DEFERRED_FUNCTION(enchantLibrary(), EnchantBroker*, enchant_broker_init, (void), (), nullptr)
MORWICK_DEFERRED_FUNCTION(enchantLibrary(), void, enchant_broker_free, (EnchantBroker * broker), (broker), void())
MORWICK_DEFERRED_FUNCTION(enchantLibrary(), EnchantDict*, enchant_broker_request_dict,
                          (EnchantBroker * broker, const char* const tag), (broker, tag), nullptr)
MORWICK_DEFERRED_FUNCTION(enchantLibrary(), void, enchant_broker_free_dict, (EnchantBroker * broker, EnchantDict* dict),
                          (broker, dict), void())
MORWICK_DEFERRED_FUNCTION(enchantLibrary(), int, enchant_broker_dict_exists,
                          (EnchantBroker * broker, const char* const tag), (broker, tag), 0)
MORWICK_DEFERRED_FUNCTION(enchantLibrary(), int, enchant_dict_check,
                          (EnchantDict * dict, const char* const word, ssize_t len), (dict, word, len), -1)
MORWICK_DEFERRED_FUNCTION(enchantLibrary(), char**, enchant_dict_suggest,
                          (EnchantDict * dict, const char* const word, ssize_t len, size_t* out_n_suggs),
                          (dict, word, len, out_n_suggs), nullptr)
MORWICK_DEFERRED_FUNCTION(enchantLibrary(), void, enchant_dict_add_to_session,
                          (EnchantDict * dict, const char* const word, ssize_t len), (dict, word, len), void())
MORWICK_DEFERRED_FUNCTION(enchantLibrary(), void, enchant_dict_free_string_list, (EnchantDict * dict, char** string_list),
                          (dict, string_list), void())

} // extern "C"

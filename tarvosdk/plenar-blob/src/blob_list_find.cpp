// Searching a list by format prefix.
#include "tarvo/support/blob/blob_list_find.h"

#include "tarvo/blob_list_like.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/support/log.h"

#include <cstring>

namespace Tarvo::Support {
namespace {

// True when the item's format begins with `prefix`, with a null format treated as empty. For
// example, prefix "video" matches format "video/h264". A prefix of length zero matches every item,
// because strncmp compares no characters.
bool _T_matches(const char* prefix, const blob_like& item)
{
    const char* format = item.getFormat();
    if (format == nullptr)
        format = "";
    // Only strlen(prefix) characters are compared, so a longer format still matches. A format
    // shorter than the prefix fails at its terminator.
    return std::strncmp(prefix, format, std::strlen(prefix)) == 0;
}

// The list's reader with its list-reader face, or nothing after logging on
// behalf of `function`.
struct list_reader {
    // Destroys the reader when the list_reader goes out of scope.
    destroyable_ptr<blob_reader_like> owner;
    // Points into the same object as owner, so it is usable only while owner holds the reader.
    blob_list_reader_like* items = nullptr;
};

// Returns with both members empty, after a warning logged under `function`, in three cases: a null
// list, a failed createReader, or a reader without the list-reader face. Callers only need to test
// `items`.
list_reader _T_open_list(const char* function, blob_like* list)
{
    list_reader result;
    if (list == nullptr) {
        TARVO_LOG_AS(function, kLOG_WARNING, "fail: kS_INVALID_PARAMS (aList)");
        return result;
    }
    result.owner.reset(list->createReader());
    if (result.owner)
        result.items = static_cast<blob_list_reader_like*>(result.owner->queryLike("blob_list_reader_like"));
    if (result.items == nullptr) {
        const char* format = list->getFormat();
        TARVO_LOG_AS(function, kLOG_WARNING, "fail: kS_UNSUPPORTED (blob_list_reader_like, ts:%lu, format:%s)",
                     static_cast<unsigned long>(list->getTs()), format != nullptr ? format : "");
        // A reader that lacks the list face is destroyed here, so the empty result owns nothing.
        result.owner.reset();
    }
    return result;
}

} // namespace

// Returns the first non-null item whose format starts with `format`. When `format` is null, it
// returns the first non-null item. *out is written only on success, so it keeps its old value when
// nothing matches.
bool BlobListFindFirst(blob_like* list, const char* format, blob_like** out)
{
    if (out == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: kS_INVALID_PARAMS (aOut)");
        return false;
    }
    list_reader reader = _T_open_list(__func__, list);
    if (reader.items == nullptr)
        return false;
    while (reader.items->moveNext()) {
        blob_like* item = reader.items->getCurrent();
        if (item != nullptr && (format == nullptr || _T_matches(format, *item))) {
            *out = item;
            return true;
        }
    }
    return false;
}

// Makes one pass over the list. Each item is stored in the first pair whose prefix matches it, and
// later items overwrite earlier ones, so each out ends with the last match. With prefixes "a" and
// "ab", an item "abc" goes only to out1. Pairs with a null prefix or null out are ignored. Outputs
// that are never matched keep their old values.
bool BlobListFindLast(blob_like* list,
                      const char* format1, blob_like** out1,
                      const char* format2, blob_like** out2,
                      const char* format3, blob_like** out3,
                      const char* format4, blob_like** out4)
{
    const struct {
        const char* prefix;
        blob_like** out;
    } wanted[] = {{format1, out1}, {format2, out2}, {format3, out3}, {format4, out4}};

    list_reader reader = _T_open_list(__func__, list);
    if (reader.items == nullptr)
        return false;
    bool stored = false;
    while (reader.items->moveNext()) {
        blob_like* item = reader.items->getCurrent();
        if (item == nullptr)
            continue;
        for (const auto& w : wanted) {
            if (w.prefix == nullptr || w.out == nullptr || !_T_matches(w.prefix, *item))
                continue;
            *w.out = item;
            stored = true;
            // Stopping at the first matching pair gives earlier pairs priority when prefixes
            // overlap.
            break;
        }
    }
    // True if at least one output was written, even when other outputs found nothing.
    return stored;
}

} // namespace Tarvo::Support

// BlobListCreate: a new list from up to three blobs, lists flattened one level.
#include "tarvo/support/blob/blob_list_create.h"

#include "tarvo/blob_list_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_formats.h"
#include "tarvo/support/blob/blob_list_builder.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/support/log.h"

#include <new>

namespace Tarvo::Support {
namespace {

const char* _T_format_of(const blob_like& item)
{
    const char* format = item.getFormat();
    return format != nullptr ? format : "";
}

// Pushes `item`, or its members when it is a list. False after logging.
bool _T_push_item(blob_list_builder& builder, blob_like& item)
{
    destroyable_ptr<blob_reader_like> reader(item.createReader());
    if (!reader) {
        TARVO_LOG_AS("BlobListCreate", kLOG_ERROR, "fail: createReader (item-ts:%lu, item-format:%s)",
                     static_cast<unsigned long>(item.getTs()), _T_format_of(item));
        return false;
    }
    auto pushed = [&](blob_like* member) {
        if (builder.pushBlob(member) == kS_OK)
            return true;
        TARVO_LOG_AS("BlobListCreate", kLOG_ERROR, "fail: pushBlob (item-ts:%lu, item-format:%s)",
                     static_cast<unsigned long>(item.getTs()), _T_format_of(item));
        return false;
    };
    auto* members = static_cast<blob_list_reader_like*>(reader->queryLike("blob_list_reader_like"));
    if (members == nullptr)
        return pushed(&item);
    while (members->moveNext()) {
        if (!pushed(members->getCurrent()))
            return false;
    }
    return true;
}

} // namespace

blob_like* BlobListCreate(std::uint64_t ts, blob_like* a, blob_like* b, blob_like* c)
{
    // The builder gives back every reference it took on every path.
    destroyable_ptr<blob_list_builder> builder(new (std::nothrow) blob_list_builder(ts, std::string(), kBLOB_LIST));
    if (!builder) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    // Events carry two or three blobs; one allocation for the items instead
    // of three rounds of growth.
    builder->reserve(4);
    for (blob_like* item : {a, b, c}) {
        if (item != nullptr && !_T_push_item(*builder, *item))
            return nullptr;
    }
    return builder->build();
}

} // namespace Tarvo::Support

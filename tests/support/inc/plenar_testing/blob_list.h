// What a blob list holds, for tests that check the lists a unit passes on.
//
// Header only; a test that includes it links tarvo_blob.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/blob_list_like.h"
#include "tarvo/support/blob/destroyable_ptr.h"

#include <string>
#include <vector>

namespace plenar_testing {

// Formats of the list's blobs in order; nothing for a blob that is no list.
inline std::vector<std::string> Formats(Tarvo::blob_like* list)
{
    std::vector<std::string> formats;
    Tarvo::Support::destroyable_ptr<Tarvo::blob_reader_like> reader(list->createReader());
    auto* items = reader ? static_cast<Tarvo::blob_list_reader_like*>(reader->queryLike("blob_list_reader_like"))
                         : nullptr;
    if (items == nullptr)
        return formats;
    while (items->moveNext())
        formats.emplace_back(items->getCurrent()->getFormat());
    return formats;
}

} // namespace plenar_testing

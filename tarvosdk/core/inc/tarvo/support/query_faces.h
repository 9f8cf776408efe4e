// Interface lookup driven by a table.
//
// A class that implements several interfaces has one sub-object ("face") per
// interface. Its query operations look the asked name up in a constant table
// of (name -> face) entries; the first entry whose name matches decides. The
// table lists every name the class answers, including "like" and the names of
// base interfaces, each mapped to the one face the class chooses for it.
//
//   namespace {
//   constexpr Tarvo::Support::face_entry<reader> kReaderFaces[] = {
//       {"blob_list_reader_like", &Tarvo::Support::face_of<reader, blob_list_reader_like>},
//       {"like",                  &Tarvo::Support::face_of<reader, blob_list_reader_like>},
//       {"blob_reader_like",      &Tarvo::Support::face_of<reader, blob_reader_like>},
//   };
//   }
//   const void* reader::queryConstLike(const char* n) const { return QueryFaces(this, n, kReaderFaces); }
//   void* reader::queryLike(const char* n) { return QueryFacesMutable(this, n, kReaderFaces); }
//
// A single C++ override of queryConstLike/queryLike serves every face, so any
// interface pointer of the object gives the same answers. Lookups read
// constant data only and are safe from any thread.
#pragma once

#include <cstddef>
#include <cstring>

namespace Tarvo::Support {

template <class Self>
struct face_entry {
    const char* name;
    const void* (*face)(const Self*) noexcept;
};

// The `Face` sub-object of `self`.
template <class Self, class Face>
const void* face_of(const Self* self) noexcept
{
    return static_cast<const Face*>(self);
}

template <class Self, std::size_t N>
const void* QueryFaces(const Self* self, const char* name, const face_entry<Self> (&table)[N]) noexcept
{
    if (name == nullptr)
        return nullptr;
    for (const auto& entry : table) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.face(self);
    }
    return nullptr;
}

// The non-const query answers the same faces; the object itself is mutable.
template <class Self, std::size_t N>
void* QueryFacesMutable(Self* self, const char* name, const face_entry<Self> (&table)[N]) noexcept
{
    return const_cast<void*>(QueryFaces(static_cast<const Self*>(self), name, table));
}

} // namespace Tarvo::Support

// The scene blob and its embedded reader.
#include "tarvo/support/anpr_unit/blob/vrpb_scene.h"

#include "tarvo/support/anpr_unit/blob/vrpb_scene_item_enumerator.h"
#include "tarvo/support/blob/blob_formats.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::AnprUnit {
namespace {

using scene_reader = vrpb_scene::scene_reader;

// Query names accepted by the scene reader: "like" is an alias of the scene-reader face, and
// "destroyable_like" gives the same blob_reader_like face as "blob_reader_like".
constexpr face_entry<scene_reader> kReaderFaces[] = {
    {"anpr_scene_reader_like", &face_of<scene_reader, anpr_scene_reader_like>},
    {"like", &face_of<scene_reader, anpr_scene_reader_like>},
    {"blob_reader_like", &face_of<scene_reader, blob_reader_like>},
    {"destroyable_like", &face_of<scene_reader, blob_reader_like>},
};

} // namespace

// The scene's items are moved into the blob, and mReader is built around *this, so the reader
// reads the blob's own fields and lives exactly as long as the blob.
vrpb_scene::vrpb_scene(std::uint64_t ts, std::string ref, vrp_scene scene) noexcept
    : blob(ts, std::move(ref), kBLOB_ANPR_SCENE)
    , mItems(std::move(scene.items))
    , mStat(scene.stat)
    , mEngineRef(scene.engine_ref)
    , mReader(*this)
{
}

// No allocation happens here: every call returns the address of the same embedded reader, and that
// pointer is valid only while the blob exists.
blob_reader_like* vrpb_scene::createReader()
{
    return &mReader;
}

const void* vrpb_scene::scene_reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* vrpb_scene::scene_reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

std::uint8_t vrpb_scene::scene_reader::getEngineRef() const
{
    return mScene.mEngineRef;
}

std::uint8_t vrpb_scene::scene_reader::getEngineStat() const
{
    return mScene.mStat;
}

anpr_scene_item_enumerator_like* vrpb_scene::scene_reader::getItems() const
{
    // Each call allocates a new enumerator over the blob's items. The nothrow new yields nullptr
    // when allocation fails. The caller owns the result and ends it with destroy(), which deletes
    // it.
    return new (std::nothrow) scene_item_enumerator(&mScene.mItems);
}

} // namespace Tarvo::Support::AnprUnit

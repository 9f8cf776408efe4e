// The ANPR scene and track interfaces are read by other plug-ins and by the
// host, which call them by slot: every interface is abstract, holds nothing
// but its vtable pointer, cannot be deleted through, and declares its
// operations in the fixed slot order.
#include "plenar_testing/vtable_slot.h"
#include "tarvo/alarm_enumerator_like.h"
#include "tarvo/anpr_scene_like.h"
#include "tarvo/anpr_track_like.h"

#include <type_traits>
#include <vector>

namespace {

using namespace Tarvo;
using plenar_testing::ExpectSlots;
using plenar_testing::kIsInterface;

// The scene side has four interfaces and the track side three. The alarm enumerator is checked
// with them because the track reader's getAlarms hands it out.
static_assert(kIsInterface<anpr_scene_reader_like>);
static_assert(kIsInterface<anpr_scene_item_enumerator_like>);
static_assert(kIsInterface<anpr_scene_item_like>);
static_assert(kIsInterface<anpr_scene_item_point_enumerator_like>);
static_assert(kIsInterface<anpr_track_reader_like>);
static_assert(kIsInterface<anpr_track_item_enumerator_like>);
static_assert(kIsInterface<anpr_track_item_like>);
static_assert(kIsInterface<alarm_enumerator_like>);
// The two readers are blob readers themselves; enumerators are enumerators.
static_assert(std::is_base_of_v<blob_reader_like, anpr_scene_reader_like>);
static_assert(std::is_base_of_v<blob_reader_like, anpr_track_reader_like>);
// Every enumerator here is also an enumerator_like, which is why the blob kit's
// expectEnumeratorNames expects each one to answer that name with itself.
static_assert(std::is_base_of_v<enumerator_like, anpr_scene_item_enumerator_like>);
static_assert(std::is_base_of_v<enumerator_like, anpr_scene_item_point_enumerator_like>);
static_assert(std::is_base_of_v<enumerator_like, anpr_track_item_enumerator_like>);
static_assert(std::is_base_of_v<enumerator_like, alarm_enumerator_like>);

// The scene reader's first three slots are queryConstLike, queryLike and destroy, and its own
// operations follow from slot 3. The enumerators share one layout: destroy at 2, then reset,
// moveNext and getCurrent at 3 to 5.
TEST(AnprBlobContracts, SceneSlotOrder)
{
    // A scene item has getPoints at slot 2, where a reader or an enumerator has destroy. The item
    // a caller gets from getCurrent is a view the tests never destroy, while the points enumerator
    // it hands out is held and destroyed on its own.
    ExpectSlots({
        SLOT(anpr_scene_reader_like, queryConstLike, 0),
        SLOT(anpr_scene_reader_like, queryLike, 1),
        SLOT(anpr_scene_reader_like, destroy, 2),
        SLOT(anpr_scene_reader_like, getEngineRef, 3),
        SLOT(anpr_scene_reader_like, getEngineStat, 4),
        SLOT(anpr_scene_reader_like, getItems, 5),
        SLOT(anpr_scene_item_enumerator_like, destroy, 2),
        SLOT(anpr_scene_item_enumerator_like, reset, 3),
        SLOT(anpr_scene_item_enumerator_like, moveNext, 4),
        SLOT(anpr_scene_item_enumerator_like, getCurrent, 5),
        SLOT(anpr_scene_item_like, getPoints, 2),
        SLOT(anpr_scene_item_like, getId, 3),
        SLOT(anpr_scene_item_like, getDirection, 4),
        SLOT(anpr_scene_item_like, getQuad, 5),
        SLOT(anpr_scene_item_like, getCarRect, 6),
        SLOT(anpr_scene_item_like, getText, 7),
        SLOT(anpr_scene_item_like, getTemplate, 8),
        SLOT(anpr_scene_item_like, getConfidence, 9),
        SLOT(anpr_scene_item_point_enumerator_like, reset, 3),
        SLOT(anpr_scene_item_point_enumerator_like, moveNext, 4),
        SLOT(anpr_scene_item_point_enumerator_like, getCurrent, 5),
    });
}

// The track reader keeps destroy at 2 and getEngineRef at 3, like the scene reader. Its
// statistics, alarms and items then take slots 4 to 6, so its getItems sits one slot later than
// the scene reader's.
TEST(AnprBlobContracts, TrackSlotOrder)
{
    // Only getCurrent is pinned for the track item enumerator. The track item view starts its own
    // operations at slot 2 with getTs, just as the scene item starts at 2 with getPoints, and the
    // rows use the country getters' names as declared.
    ExpectSlots({
        SLOT(anpr_track_reader_like, destroy, 2),
        SLOT(anpr_track_reader_like, getEngineRef, 3),
        SLOT(anpr_track_reader_like, getStat, 4),
        SLOT(anpr_track_reader_like, getAlarms, 5),
        SLOT(anpr_track_reader_like, getItems, 6),
        SLOT(anpr_track_reader_like, getSize, 7),
        SLOT(anpr_track_reader_like, getText, 8),
        SLOT(anpr_track_reader_like, getTemplate, 9),
        SLOT(anpr_track_reader_like, getCounry2, 10),
        SLOT(anpr_track_reader_like, getCounry3, 11),
        SLOT(anpr_track_reader_like, getConfidence, 12),
        SLOT(anpr_track_reader_like, getMinTs, 13),
        SLOT(anpr_track_reader_like, getMaxTs, 14),
        SLOT(anpr_track_reader_like, getQuad, 15),
        SLOT(anpr_track_reader_like, getVehicleRect, 16),
        SLOT(anpr_track_reader_like, getDirection, 17),
        SLOT(anpr_track_item_enumerator_like, getCurrent, 5),
        SLOT(anpr_track_item_like, getTs, 2),
        SLOT(anpr_track_item_like, getId, 3),
        SLOT(anpr_track_item_like, getQuad, 4),
        SLOT(anpr_track_item_like, getCarRect, 5),
        SLOT(anpr_track_item_like, getText, 6),
        SLOT(anpr_track_item_like, getTemplate, 7),
        SLOT(anpr_track_item_like, getWeight, 8),
        SLOT(anpr_track_item_like, getPlateDist, 9),
        SLOT(alarm_enumerator_like, reset, 3),
        SLOT(alarm_enumerator_like, moveNext, 4),
        SLOT(alarm_enumerator_like, getCurrent, 5),
    });
}

} // namespace

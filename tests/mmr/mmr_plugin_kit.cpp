/*
 * Builds the inputs the make/model tests feed a unit, and the fixture that drives one unit through
 * the loaded deliverable. Frame makes a grey or BGR frame, Track wraps one plate observation
 * around it, and Report lists the two. Script then registers that plate's expected reading in the
 * rask control layer and marks the report's frame, so it must run after Report and before the
 * report is fed. The fixture clears that script when it is built and when it is torn down, makes
 * the node lazily, creates the unit through it, then links the source, statistics collector and
 * recorder to it.
 */
#include "mmr_plugin_kit.h"

#include "tarvo/bgr_frame_builder_like.h"
#include "tarvo/blob_list_like.h"
#include "tarvo/mmr_track_like.h"
#include "tarvo/rask_image_reader_like.h"
#include "rask/rask_control.h"
#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/support/anpr_unit/blob/vrpb_track_create.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/blob_list_create.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/track_consumer_like.h"
#include "tarvo/video_frame_factory_like.h"
#include "tarvo/tx_pad_provider_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/set_like.h"

#include <cstring>
#include <stdexcept>

namespace mmr_testing {

using Tarvo::Support::destroyable_ptr;

// Splices the engines text in verbatim, so it must itself be valid JSON; the limits part is the
// same in every configuration built here.
std::string MmrConf(const std::string& engines)
{
    return R"({"engines":)" + engines + R"(,"limits":{"min-make-conf":50,"min-model-conf":50,"min-class-conf":50}})";
}

// Corners run clockwise from the top-left, and the +99 and +21 offsets count edges inclusively:
// PlateAt(270, 380) spans x 270..369 and y 380..401, which is 100 by 22 pixels.
Tarvo::quad2_i16 PlateAt(short x, short y)
{
    const short r = static_cast<short>(x + 99);
    const short b = static_cast<short>(y + 21);
    return Tarvo::quad2_i16{{{x, y}, {r, y}, {r, b}, {x, b}}};
}

blob_ptr Frame(const report_options& o)
{
    // The factory object is owned through destroyable_ptr and is released when the function
    // returns, after the blob has been built.
    destroyable_ptr<Tarvo::destroyable_like> owner(Tarvo::Support::BlobCreateVideoFrameFactory());
    auto* factory = static_cast<Tarvo::video_frame_factory_like*>(owner->queryLike("video_frame_factory_like"));
    std::uint16_t stride = 0;
    // A BGR frame gets a buffer, but its pixels are left as allocated; only the grey branch fills
    // them.
    if (o.bgr) {
        destroyable_ptr<Tarvo::blob_builder_like> builder(factory->createBgrFrameBuilder(o.ts, "cam-1", "FRAME/BGR"));
        auto* bgr = static_cast<Tarvo::bgr_frame_builder_like*>(builder->queryLike("bgr_frame_builder_like"));
        if (bgr->setup(o.width, o.height) != 0 || bgr->allocBuffer(&stride) == nullptr)
            throw std::runtime_error("cannot build a BGR frame");
        return blob_ptr::adopt(builder->build());
    }
    destroyable_ptr<Tarvo::blob_builder_like> builder(
        factory->createPlanarVideoFrameBuilder(o.ts, "cam-1", "FRAME/GREY"));
    auto* luma = static_cast<Tarvo::planar_y_video_frame_builder_like*>(
        builder->queryLike("planar_y_video_frame_builder_like"));
    // Setup must succeed before the luma buffer is allocated; either failure leaves pixels null
    // and ends in the throw below.
    std::uint8_t* pixels = luma->setupLuma(o.width, o.height) == 0 ? luma->allocBufferY(&stride) : nullptr;
    if (pixels == nullptr)
        throw std::runtime_error("cannot build a grey frame");
    // Fills stride times height bytes, so row padding beyond width is set too; for the default 640
    // by 480 frame that is at least 307200 bytes.
    std::memset(pixels, 0x80, static_cast<std::size_t>(stride) * o.height);
    return blob_ptr::adopt(builder->build());
}

namespace {

// The one primary observation carries the plate quad and is stamped observedAt, or ts when that is
// 0, so a test can place the plate at a time the frame does not have.
blob_ptr Track(const report_options& o, const blob_ptr& frame)
{
    Tarvo::Support::AnprUnit::vrp_track track;
    track.frame = frame;
    track.text = L"A123BC";
    track.confidence = 0.9f;
    track.stat = o.stat;
    Tarvo::Support::AnprUnit::vrp_static seen{};
    seen.ts = o.observedAt != 0 ? o.observedAt : o.ts;
    seen.id = 1;
    seen.quad = o.plate;
    // seen was value-initialised, so copying at most kTextLength - 1 characters leaves the last
    // one zero and the text terminated.
    std::wcsncpy(seen.text, L"A123BC", Tarvo::Support::AnprUnit::vrp_static::kTextLength - 1);
    seen.weight = 200;
    track.primary.push_back(seen);
    return blob_ptr::adopt(Tarvo::Support::AnprUnit::Blob__CreateAnprTrack(o.ts, std::move(track)));
}

} // namespace

blob_ptr Report(const report_options& o)
{
    // Builds a fresh frame only when the options ask for one; otherwise an empty pointer is passed
    // on and the list holds no frame.
    return Report(o, o.frame ? Frame(o) : blob_ptr());
}

blob_ptr Report(const report_options& o, const blob_ptr& frame)
{
    // The list is stamped listTs when that is nonzero, else ts, while the frame and track keep ts;
    // this lets tests tell the list's time from the frame's.
    const blob_ptr track = o.track ? Track(o, frame) : blob_ptr();
    return blob_ptr::adopt(
        Tarvo::Support::BlobListCreate(o.listTs != 0 ? o.listTs : o.ts, track.get(), frame.get(), nullptr));
}

void Script(Tarvo::blob_like* report, const report_options& o, const vehicle_reading& r)
{
    // Parts left unset in the value-initialised records stay zero, and a null make, model or class
    // text means that part is not recognised.
    rask_script_attributes attributes{};
    attributes.make = {r.make, r.makeConfidence};
    attributes.model = {r.model, r.modelConfidence};
    attributes.vehicle_class = {r.vehicleClass, r.classConfidence};
    rask_script_plate plate{};
    plate.text = "A123BC";
    // Flattens the four corners into x, y pairs, so corner i lands at indexes 2i and 2i+1.
    for (int i = 0; i < 4; ++i) {
        plate.quad[2 * i] = o.plate.points[i].x;
        plate.quad[2 * i + 1] = o.plate.points[i].y;
    }
    plate.confidence = 0.9f;
    plate.attributes = &attributes;
    // The error record points at text, so a failing control call writes its message there and the
    // throw carries it.
    char text[OBEL_ERROR_TEXT_SIZE] = "";
    obel_error error{0, 0, sizeof text, text};
    if (RaskControlScriptAdd(o.ts, &plate, &error) != 0)
        throw std::runtime_error(std::string("script: ") + text);
    destroyable_ptr<Tarvo::blob_reader_like> reader(FrameOf(report)->createReader());
    auto* image = static_cast<Tarvo::rask_image_reader_like*>(reader->queryLike("rask_image_reader_like"));
    // Marking needs the report's frame to answer the rask image face, and it counts as failed
    // unless at least one image is marked, so Script only suits reports built with a frame.
    if (image == nullptr || RaskControlScriptMarkImage(image->getRaskImage(), o.ts, &error) < 1)
        throw std::runtime_error(std::string("mark: ") + text);
}

std::optional<mmr_result> MmrResult(Tarvo::blob_like* list)
{
    // Takes the list's last MMR/TRACK blob; with none, or when its reader lacks the mmr face, the
    // result is empty. The time stamp and reference come from the blob itself.
    Tarvo::blob_like* blob = nullptr;
    if (!Tarvo::Support::BlobListFindLast(list, "MMR/TRACK", &blob))
        return std::nullopt;
    destroyable_ptr<Tarvo::blob_reader_like> reader(blob->createReader());
    auto* mmr = static_cast<Tarvo::mmr_track_reader_like*>(reader->queryLike("mmr_track_reader_like"));
    if (mmr == nullptr)
        return std::nullopt;
    return mmr_result{mmr->getMake(),           mmr->getModel(),           mmr->getClass(),
                      mmr->getMakeConfidence(), mmr->getModelConfidence(), mmr->getClassConfidence(),
                      blob->getTs(),            blob->getRef()};
}

Tarvo::blob_like* FrameOf(Tarvo::blob_like* report)
{
    Tarvo::blob_like* frame = nullptr;
    // The lookup's result is ignored, so a list without a frame returns the null set above.
    Tarvo::Support::BlobListFindLast(report, "FRAME", &frame);
    return frame;
}

MmrPluginTest::MmrPluginTest()
{
    // Starts every test with an empty script, so readings scripted by another test cannot match
    // this one's plates.
    RaskControlScriptClear();
}

MmrPluginTest::~MmrPluginTest()
{
    // The host's order: the collector lets go first, then the unit (its
    // worker stopped), then the node; the loader goes last.
    stats.clearProviders();
    // Both steps are skipped when create failed or a test already destroyed the unit and set the
    // pointer to null.
    if (unit != nullptr) {
        unit->shutdown();
        unit->destroy();
    }
    if (node != nullptr)
        node->destroy();
    // Clears the script again once the unit is gone, so no scripted reading outlives the test.
    RaskControlScriptClear();
}

Tarvo::unit_factory_like* MmrPluginTest::nodeFactory()
{
    // Made once per fixture and reused by later calls; a refused creation leaves node null, so the
    // next call tries again.
    if (node == nullptr)
        node = loader.createUnit("mmr", "mmr-node", "{}");
    return node != nullptr ? static_cast<Tarvo::unit_factory_like*>(node->queryLike("unit_factory_like")) : nullptr;
}

bool MmrPluginTest::create(const std::string& conf, const char* name)
{
    auto* factory = nodeFactory();
    if (factory == nullptr)
        return false;
    // Returns false when the node cannot be made or refuses the unit; the log then holds the
    // reason.
    unit = factory->createUnit("mmr~mmr", name, conf.c_str());
    return unit != nullptr;
}

void MmrPluginTest::linkAll()
{
    // The links name the test's source as the track producer and the collector as the statistics
    // sink; the recorder is attached separately, through the unit's transmit pad.
    plenar_host::link_set links{{"anpr_track_producer_like", &source}, {"stats_collector_like", &stats}};
    // A failed ASSERT returns from linkAll only, so callers such as start carry on after a failed
    // link.
    ASSERT_TRUE(face<Tarvo::rx_pad_provider_like>("rx_pad_provider_like")->link(&links));
    auto* pads = face<Tarvo::tx_pad_provider_like>("tx_pad_provider_like")->getTxPads();
    auto* producer = static_cast<Tarvo::anpr_track_producer_like*>(pads->get("anpr_track_producer_like"));
    ASSERT_NE(producer, nullptr);
    ASSERT_TRUE(producer->setupAnprTrackProducer(&recorder));
}

void MmrPluginTest::start(const std::string& conf)
{
    ASSERT_TRUE(create(conf)) << log.dump();
    linkAll();
    // The wait ends once the unit named by its like face reports started, or fails after kWait.
    unit->startup(&units);
    ASSERT_TRUE(units.waitStarted(identity(), kWait)) << log.dump();
}

bool MmrPluginTest::feed(Tarvo::blob_like* report, std::size_t n)
{
    // n is the total number of track events the recorder must hold, not the number this call adds,
    // so successive feeds pass 1, 2, 3.
    source.emit(report);
    return recorder.waitCount(plenar_host::event_kind::track, n, kWait);
}

std::vector<std::string> MmrPluginTest::collect()
{
    // Remembers how many lines the collector already had, so only the lines this collection added
    // are returned.
    const std::size_t before = stats.lines().size();
    stats.collectNow();
    const auto lines = stats.lines();
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
}

std::vector<blob_ptr> MmrPluginTest::received() const
{
    // Returns the kept track blobs by value, so a caller can index the result while later feeds go
    // on.
    return recorder.blobs(plenar_host::event_kind::track);
}

} // namespace mmr_testing

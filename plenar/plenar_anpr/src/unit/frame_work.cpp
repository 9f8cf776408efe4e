// One frame on the ANPR unit's worker: only planar frames are analysed; a
// new size or pixel format rebuilds the engine; in "alarm" activation the
// engine runs only while an alarm is pending; what the engine reports is
// emitted (tx_events); then expired alarms are closed - in "alarm" mode all
// at once together with a flush of the engine, so that tracks still open are
// reported while the alarms they may match are still in the table.
//
// Every line carries the function name "doMediaWork"; an exception ends the
// frame and is logged by the worker's loop.
#include "anpr_unit.h"

#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/support/log.h"

#include <limits>
#include <stdexcept>

namespace Tarvo::Support::AnprUnit {

namespace {

constexpr std::uint64_t kNoTs = std::numeric_limits<std::uint64_t>::max();

} // namespace

void anpr_unit::closeAlarms(const std::set<std::string>& expired)
{
    for (const std::string& text : expired) {
        if (Tarvo::alarm_log_like* log = alarm_log.load())
            log->closeAlarm(text.c_str());
        alarms.erase(text);
    }
}

void anpr_unit::doMediaWork(frame_task& t)
{
    stats.addTaken();
    Tarvo::blob_like* frame = t.frame.get();

    // Only planar frames carry the luma plane the engine reads.
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    {
        const destroyable_ptr<Tarvo::blob_reader_like> reader(frame->createReader());
        const auto* planar = reader ? static_cast<const Tarvo::planar_y_video_frame_reader_like*>(
                                          reader->queryLike("planar_y_video_frame_reader_like"))
                                    : nullptr;
        if (planar == nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_UNSUPPORTED (planar_y_video_frame_reader_like)");
            return;
        }
        width = planar->getWidth();
        height = planar->getHeight();
    }
    const char* formatText = frame->getFormat();
    if (formatText == nullptr)
        throw std::invalid_argument("frame without format");
    const std::string format(formatText);

    // A new size or pixel format needs an engine made for it.
    if (width != current_conf.stream_width || height != current_conf.stream_height ||
        format != current_conf.stream_format) {
        TARVO_LOG(kLOG_INFO, "stream changed (%ux%u/%s => %ux%u/%s)", unsigned{current_conf.stream_width},
                  unsigned{current_conf.stream_height}, current_conf.stream_format.c_str(), unsigned{width},
                  unsigned{height}, format.c_str());
        current_conf.stream_width = width;
        current_conf.stream_height = height;
        current_conf.stream_format = format;
        plate_engine.reset();
    }
    if (!plate_engine && !resetEngine(current_conf.engine, current_conf.stream_width, current_conf.stream_height)) {
        TARVO_LOG(kLOG_ERROR, "fail: create engine");
        return;
    }

    const std::uint8_t activation = current_conf.activation;
    if (activation == kActivationAlarm && alarms.empty())
        return;

    std::uint64_t min_ts = kNoTs;
    std::uint64_t max_ts = 0;
    {
        engine_scenes scenes;
        engine_tracks tracks;
        plate_engine->analyze(frame, scenes, tracks, &min_ts, &max_ts, false);
        TxEvents(std::move(scenes), std::move(tracks), alarms, activation, scene_observers, track_observers);
    }

    if (activation == kActivationAlarm) {
        // The engine runs only while some alarm is pending: when the last
        // one expires, the tracks still open are closed and reported while
        // the alarms they may match are still in the table.
        const std::set<std::string> expired = alarms.expiredBefore(frame->getTs());
        if (expired.empty() || expired.size() != alarms.size())
            return;
        engine_scenes scenes;
        engine_tracks tracks;
        min_ts = kNoTs;
        max_ts = 0;
        plate_engine->analyze(frame, scenes, tracks, &min_ts, &max_ts, true);
        TxEvents(std::move(scenes), std::move(tracks), alarms, activation, scene_observers, track_observers);
        TARVO_LOG(kLOG_INFO, "done: flush engine");
        closeAlarms(expired);
    } else if (min_ts != kNoTs) {
        // Measured against the engine's results, not the frame: an alarm
        // stays while tracks it may match can still be reported.
        closeAlarms(alarms.expiredBefore(min_ts));
    }
}

} // namespace Tarvo::Support::AnprUnit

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

#include "tarvo/support/anpr_unit/engine/frame_view.h"
#include "tarvo/support/log.h"

#include <optional>
#include <stdexcept>

namespace Tarvo::Support::AnprUnit {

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
    // One look at the frame serves the stream check and the engine.
    const frame_view frame = OpenFrame(t.frame.get());

    // Only planar frames carry the luma plane the engine reads.
    if (!frame.planar) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_UNSUPPORTED (planar_y_video_frame_reader_like)");
        return;
    }
    const char* formatText = frame.frame->getFormat();
    if (formatText == nullptr)
        throw std::invalid_argument("frame without format");
    const std::string format(formatText);

    // A new size or pixel format needs an engine made for it.
    if (frame.width != current_conf.stream_width || frame.height != current_conf.stream_height ||
        format != current_conf.stream_format) {
        TARVO_LOG(kLOG_INFO, "stream changed (%ux%u/%s => %ux%u/%s)", unsigned{current_conf.stream_width},
                  unsigned{current_conf.stream_height}, current_conf.stream_format.c_str(), unsigned{frame.width},
                  unsigned{frame.height}, format.c_str());
        current_conf.stream_width = frame.width;
        current_conf.stream_height = frame.height;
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

    engine_results found = plate_engine->analyze(frame);
    const std::optional<observed_span> span = found.span;
    TxEvents(std::move(found.scenes), std::move(found.tracks), alarms, activation, scene_observers, track_observers);

    if (activation == kActivationAlarm) {
        // The engine runs only while some alarm is pending: when the last
        // one expires, the tracks still open are closed and reported while
        // the alarms they may match are still in the table.
        const std::set<std::string> expired = alarms.expiredBefore(frame.ts);
        if (expired.empty() || expired.size() != alarms.size())
            return;
        engine_results flushed = plate_engine->flush(frame);
        TxEvents(std::move(flushed.scenes), std::move(flushed.tracks), alarms, activation, scene_observers,
                 track_observers);
        TARVO_LOG(kLOG_INFO, "done: flush engine");
        closeAlarms(expired);
    } else if (span) {
        // Measured against the engine's results, not the frame: an alarm
        // stays while tracks it may match can still be reported.
        closeAlarms(alarms.expiredBefore(span->first));
    }
}

} // namespace Tarvo::Support::AnprUnit

/*
 * Builds the JSON event lines by reading borrowed blob lists through short-lived typed readers.
 * Each line opens with Head's type and time fields. It then adds the fields of the first matching
 * member (ANPR/TRACK, MMR/TRACK, VSR/TRACK or ANPR/SCENE) whenever a reader for it can be had, and
 * ends with the formats of all members. A missing blob or reader only leaves its fields out, so a
 * line is still produced. StatsLine parses the unit's text strictly and then embeds it as it is,
 * writes it again in compact form, or keeps it as plain text.
 */
#include "event_lines.h"

#include "json_line.h"
#include "utf8_text.h"
#include "tarvo/anpr_scene_like.h"
#include "tarvo/anpr_states.h"
#include "tarvo/anpr_track_like.h"
#include "tarvo/blob_list_like.h"
#include "tarvo/mmr_track_like.h"
#include "tarvo/vsr_track_like.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/blob/destroyable_ptr.h"

#include <json/json.h>

#include <ctime>
#include <memory>

namespace plenar_host_program {

namespace {

using Tarvo::Support::destroyable_ptr;

// Time stamps are microseconds; the top 12 bits of a template code are the
// ISO 3166 numeric code of its country.
constexpr unsigned kCountryShift = 20;

// A blob's reader for the length of one line: list readers are objects of
// their own that must be destroyed, embedded readers ignore destroy(), so
// every reader is ended the same way.
template <class Face>
class typed_reader {
public:
    // Members are initialised in declaration order, mReader before mFace, which the second
    // initialiser needs; a null blob or a reader without the named face leaves get() null.
    typed_reader(Tarvo::blob_like* blob, const char* name)
        : mReader(blob != nullptr ? blob->createReader() : nullptr)
        , mFace(mReader ? static_cast<Face*>(mReader->queryLike(name)) : nullptr)
    {
    }
    Face* get() const noexcept { return mFace; }

private:
    destroyable_ptr<Tarvo::blob_reader_like> mReader;
    Face* mFace;
};

// Every line opens with these four fields so a reader can dispatch and sort without parsing
// further; "time" is the same ts rendered by IsoTime.
void Head(json_line& line, const char* type, std::string_view unit, std::uint64_t ts)
{
    line.field("type", type).field("unit", unit).field("ts", ts).field("time", IsoTime(ts));
}

// Writes JSON null rather than dropping the key, so the field is present on every line that
// reaches it.
void OptionalText(json_line& line, const char* name, const char* text)
{
    line.key(name);
    if (text != nullptr)
        line.string(text);
    else
        line.null();
}

// The country is the code shifted right by 20 bits; for example a code of 276 << 20 gives country
// 276, whatever the low 20 bits hold.
void Template(json_line& line, std::uint32_t code)
{
    line.field("template", code).field("country", code >> kCountryShift);
}

// "heading" repeats the direction as a name, "unknown" for any value HeadingName does not list.
void Direction(json_line& line, int direction)
{
    line.field("direction", direction).field("heading", HeadingName(direction));
}

// Flattens the four corners into eight numbers x0,y0 … x3,y3; int{} widens the 16-bit coordinates
// before they are written.
void Quad(json_line& line, const Tarvo::quad2_i16& q)
{
    line.key("quad").beginArray();
    for (const auto& p : q.points)
        line.number(int{p.x}).number(int{p.y});
    line.endArray();
}

void Rect(json_line& line, const char* name, const Tarvo::rect2_i16& r)
{
    line.key(name).beginArray();
    line.number(int{r.left}).number(int{r.top}).number(int{r.right}).number(int{r.bottom});
    line.endArray();
}

// The formats of the list's members, so that a reader sees what else a
// chained unit added (a make/model or seat-belt result).
void Members(json_line& line, Tarvo::blob_like* list)
{
    // The array is opened before the reader is tried, so a list that cannot be read still gets an
    // empty "blobs" array.
    line.key("blobs").beginArray();
    const typed_reader<Tarvo::blob_list_reader_like> items(list, "blob_list_reader_like");
    if (items.get() != nullptr) {
        items.get()->reset();
        while (items.get()->moveNext()) {
            Tarvo::blob_like* item = items.get()->getCurrent();
            const char* format = item != nullptr ? item->getFormat() : nullptr;
            // A null member or format is written as an empty string, so the array keeps one entry
            // per member.
            line.string(format != nullptr ? format : "");
        }
    }
    line.endArray();
}

void TrackFields(json_line& line, const Tarvo::anpr_track_reader_like& track)
{
    // The stat is read once and used both for the raw code and for the final flag.
    const std::uint8_t stat = track.getStat();
    line.field("engine_ref", unsigned{track.getEngineRef()})
        .field("stat", unsigned{stat})
        .field("final", Tarvo::AnprTrackIsFinal(stat))
        .field("text", Utf8FromWide(track.getText()));
    Template(line, track.getTemplate());
    OptionalText(line, "country2", track.getCounry2());
    OptionalText(line, "country3", track.getCounry3());
    line.key("confidence").real(track.getConfidence());
    line.field("first_ts", track.getMinTs()).field("last_ts", track.getMaxTs());
    Direction(line, track.getDirection());
    line.field("observations", unsigned{track.getSize()});
    line.key("alarms").beginArray();
    // The enumerator is owned here and destroyed at scope end; a null one yields an empty alarms
    // array.
    destroyable_ptr<Tarvo::alarm_enumerator_like> alarms(track.getAlarms());
    while (alarms && alarms->moveNext()) {
        const char* text = alarms->getCurrent();
        line.string(text != nullptr ? text : "");
    }
    line.endArray();
}

// What a make/model unit added to the track: make, model and class with
// their confidences (an attribute not recognised reads as an empty text with
// confidence -1).
void MmrFields(json_line& line, Tarvo::blob_like* list)
{
    Tarvo::blob_like* mmr = nullptr;
    // Without an MMR/TRACK member the line simply has no make/model fields.
    if (!Tarvo::Support::BlobListFindFirst(list, "MMR/TRACK", &mmr))
        return;
    const typed_reader<Tarvo::mmr_track_reader_like> reader(mmr, "mmr_track_reader_like");
    if (reader.get() == nullptr)
        return;
    const Tarvo::mmr_track_reader_like& r = *reader.get();
    line.field("make", r.getMake()).field("model", r.getModel()).field("class", r.getClass());
    line.key("make_confidence").real(r.getMakeConfidence());
    line.key("model_confidence").real(r.getModelConfidence());
    line.key("class_confidence").real(r.getClassConfidence());
}

// What a seat-belt unit added to the track: each seat it reported, with its
// box in the frame and the belt's status and confidence.
void SeatFields(json_line& line, Tarvo::blob_like* list)
{
    Tarvo::blob_like* vsr = nullptr;
    if (!Tarvo::Support::BlobListFindFirst(list, "VSR/TRACK", &vsr))
        return;
    const typed_reader<Tarvo::vsr_track_reader_like> reader(vsr, "vsr_track_reader_like");
    if (reader.get() == nullptr)
        return;
    line.key("seats").beginArray();
    destroyable_ptr<Tarvo::vsr_seat_enumerator_like> seats(reader.get()->getSeats());
    while (seats && seats->moveNext()) {
        const Tarvo::vsr_seat_like* seat = seats->getCurrent();
        // Null seats are skipped, so the array may hold fewer entries than the enumerator gave.
        if (seat == nullptr)
            continue;
        line.beginObject();
        Rect(line, "box", *seat->getBbox());
        line.field("status", unsigned{seat->getBeltStatus()});
        line.key("confidence").real(seat->getBeltWeight());
        line.endObject();
    }
    line.endArray();
}

void SceneFields(json_line& line, Tarvo::blob_like* scene, const Tarvo::anpr_scene_reader_like& reader)
{
    const char* ref = scene->getRef();
    line.field("ref", ref != nullptr ? ref : "")
        .field("engine_ref", unsigned{reader.getEngineRef()})
        .field("stat", unsigned{reader.getEngineStat()});
    line.key("plates").beginArray();
    destroyable_ptr<Tarvo::anpr_scene_item_enumerator_like> items(reader.getItems());
    while (items && items->moveNext()) {
        const Tarvo::anpr_scene_item_like* item = items->getCurrent();
        if (item == nullptr)
            continue;
        line.beginObject();
        line.field("id", item->getId()).field("text", Utf8FromWide(item->getText()));
        Template(line, item->getTemplate());
        line.key("confidence").real(item->getConfidence());
        Direction(line, item->getDirection());
        // Zero-initialised so that a getter that fills nothing writes zeros rather than
        // indeterminate values.
        Tarvo::quad2_i16 quad{};
        item->getQuad(&quad);
        Quad(line, quad);
        Tarvo::rect2_i16 car{};
        item->getCarRect(&car);
        Rect(line, "vehicle", car);
        line.endObject();
    }
    line.endArray();
}

} // namespace

// *final is cleared first, so it stays false unless an ANPR/TRACK member with a readable track was
// found and its stat is final; list must not be null, because its time stamp is read first.
std::string TrackLine(std::string_view unit, Tarvo::blob_like* list, bool* final)
{
    if (final != nullptr)
        *final = false;
    json_line line;
    Head(line, "track", unit, list->getTs());
    Tarvo::blob_like* track = nullptr;
    if (Tarvo::Support::BlobListFindFirst(list, "ANPR/TRACK", &track)) {
        const typed_reader<Tarvo::anpr_track_reader_like> reader(track, "anpr_track_reader_like");
        if (reader.get() != nullptr) {
            TrackFields(line, *reader.get());
            if (final != nullptr)
                *final = Tarvo::AnprTrackIsFinal(reader.get()->getStat());
        }
    }
    // The order of these calls fixes the field order: track fields, then make/model, then seats,
    // then blobs.
    MmrFields(line, list);
    SeatFields(line, list);
    Members(line, list);
    return line.finish();
}

std::string SceneLine(std::string_view unit, Tarvo::blob_like* list)
{
    json_line line;
    Head(line, "scene", unit, list->getTs());
    Tarvo::blob_like* scene = nullptr;
    if (Tarvo::Support::BlobListFindFirst(list, "ANPR/SCENE", &scene)) {
        const typed_reader<Tarvo::anpr_scene_reader_like> reader(scene, "anpr_scene_reader_like");
        if (reader.get() != nullptr)
            SceneFields(line, scene, *reader.get());
    }
    Members(line, list);
    return line.finish();
}

std::string StatsLine(std::string_view text, std::uint64_t ts)
{
    json_line line;
    line.field("type", "stats").field("ts", ts).field("time", IsoTime(ts));
    // With strict parsing, trailing content after the value or a repeated key makes the text count
    // as not an object.
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    const bool object = reader->parse(text.data(), text.data() + text.size(), &value, &errors) && value.isObject();
    if (!object) {
        // Non-JSON text, or JSON that is not an object, is kept as an escaped string under "text".
        line.field("text", text);
    } else if (text.find_first_of("\r\n") == std::string_view::npos && ValidUtf8(text) == text) {
        // Kept byte for byte: the line is the unit's own text.
        line.key("line").raw(text);
    } else {
        // Text that spans lines, or whose bytes ValidUtf8 would change, is written again from the
        // parsed value; empty indentation keeps it on one line, so the output stays one JSON value
        // per line.
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        line.key("line").raw(Json::writeString(writer, value));
    }
    return line.finish();
}

std::string IsoTime(std::uint64_t ts)
{
    // Whole seconds go to gmtime_r and the remainder is the microsecond fraction; for example ts %
    // 1000000 = 40000 gives ".040000Z".
    const std::time_t seconds = static_cast<std::time_t>(ts / 1000000);
    std::tm utc{};
    // A time that gmtime_r cannot convert gives an empty string.
    if (gmtime_r(&seconds, &utc) == nullptr)
        return {};
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // snprintf appends after the strftime output, within what remains of the 64-byte buffer.
    std::snprintf(text + n, sizeof text - n, ".%06uZ", static_cast<unsigned>(ts % 1000000));
    return text;
}

const char* HeadingName(int direction)
{
    switch (direction) {
    case Tarvo::kAnprDirectionDown:
        return "down";
    case Tarvo::kAnprDirectionUp:
        return "up";
    case Tarvo::kAnprDirectionNone:
        return "none";
    default:
        return "unknown";
    }
}

} // namespace plenar_host_program

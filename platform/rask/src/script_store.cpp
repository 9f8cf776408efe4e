/*
 * Holds the process's one current plate script and the control API that fills it. The
 * mutex-guarded script_store returned by Store answers ScriptPlatesAt. The control calls build and
 * check a whole script, a plate or a vehicle outside the lock, then apply it through edit, which
 * also marks the script as set by the program. LoadEnvironmentScript reads the file named in
 * RASK_SCRIPT until that succeeds or finds the variable unset, and never after such an edit. Each
 * extern "C" call catches every exception, and all of them except RaskControlScriptClear report it
 * as a refusal or -1.
 */
#include "script_store.h"

#include "error_text.h"
#include "plate_text.h"
#include "script_parser.h"
#include "vehicle_attributes.h"

#include "rask/rask_control.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace rask_internal {

namespace {

constexpr char kScriptVariable[] = "RASK_SCRIPT";
constexpr uint64_t kScriptFileMax = 16ull << 20;

class script_store {
public:
    void platesAt(uint64_t ts, uint64_t origin, std::vector<plate_detection>& out)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // With a relative clock, script times count from origin: ts 5000000 with origin 2000000
        // asks for the plates at 3000000, and a ts before origin yields none.
        if (mScript.clock == script_clock::absolute)
            mScript.platesAt(ts, out);
        else if (ts >= origin)
            mScript.platesAt(ts - origin, out);
    }

    // Changes the script with `change`, which must not throw once it has
    // changed anything; the program has now set the script itself.
    template <class F>
    void edit(F&& change)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        change(mScript);
        // From now on loadEnvironment does nothing, so the environment file never replaces what
        // the program set, even after a clear.
        mSetByProgram = true;
    }

    int64_t loadEnvironment(obel_error* error);

private:
    std::mutex mMutex;
    plate_script mScript;          // guarded by mMutex
    bool mSetByProgram = false;    // guarded by mMutex
    bool mEnvironmentRead = false; // guarded by mMutex
};

script_store& Store()
{
    // A function-local static is built on the first call, and C++ makes that first construction
    // thread-safe.
    static script_store store;
    return store;
}

// Reads a script file whole; false with the reason.
bool ReadFile(const char* path, std::string& text, std::string& error)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // fstat on the already open file checks the very file that will be read, and refuses
    // directories, devices and pipes.
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        error = std::string(path) + " is not a regular file";
        return false;
    }
    // An early refusal by size; the read loop checks again because the file can grow after fstat.
    if (static_cast<uint64_t>(info.st_size) > kScriptFileMax) {
        std::fclose(file);
        error = std::string(path) + " is larger than 16 MiB";
        return false;
    }
    text.clear();
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (text.size() > kScriptFileMax) {
            std::fclose(file);
            error = std::string(path) + " is larger than 16 MiB";
            return false;
        }
    }
    // fread returns 0 both at end of file and on error; ferror tells the two apart.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = std::string("cannot read ") + path;
        return false;
    }
    return true;
}

bool ParseFile(const char* path, plate_script& out, std::string& error)
{
    std::string text;
    // Parsing runs only if the read succeeded, and error holds the reason from whichever step
    // failed.
    return ReadFile(path, text, error) && ParseScript(text, path, out, error);
}

int64_t script_store::loadEnvironment(obel_error* error)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mEnvironmentRead || mSetByProgram)
        return 0;
    const char* path = std::getenv(kScriptVariable);
    // An unset or empty variable counts as read, so it is not looked up again.
    if (path == nullptr || *path == '\0') {
        mEnvironmentRead = true;
        return 0;
    }
    plate_script script;
    std::string why;
    // On failure mEnvironmentRead stays false and mScript is untouched, so the next call tries the
    // file again.
    if (!ParseFile(path, script, why))
        return SetError(error, kErrRefused, "%s: %s", kScriptVariable, why.c_str());
    mScript = std::move(script);
    mEnvironmentRead = true;
    return 0;
}

int Refused(obel_error* error, const std::string& why)
{
    // Passing why as a "%s" argument keeps any '%' in it from being read as a format.
    SetError(error, kErrRefused, "%s", why.c_str());
    return -1;
}

// The look of a scripted plate: text and confidences checked.
bool MakeLook(const char* text, float confidence, const float* confidences, uint32_t templateCode,
              plate_detection& look, std::string& why)
{
    if (text == nullptr) {
        why = "null text";
        return false;
    }
    if (!PlateTextFromUtf8(text, look, why))
        return false;
    look.templateCode = templateCode;
    // Passes the text's length as the count, so a non-null confidences array must hold one value
    // per character.
    return SetCharConfidences(look, confidences, look.length, confidence, why);
}

void CopyAttribute(const rask_script_attr& in, attribute_reading& out)
{
    // A null text means the attribute is absent, and its confidence is ignored.
    out.found = in.text != nullptr;
    if (out.found) {
        out.text = in.text;
        out.confidence = in.confidence;
    }
}

// What a test gives about a plate's vehicle, checked as a script line's
// vehicle keys are. Null `in`: nothing beyond the plate.
bool MakeAttributes(const rask_script_attributes* in, std::shared_ptr<const vehicle_attributes>& out,
                    std::string& why)
{
    if (in == nullptr)
        return true;
    if (in->windscreen != 0 && in->windscreen != 1) {
        why = "windscreen " + std::to_string(in->windscreen) + ", expected 0 or 1";
        return false;
    }
    auto attributes = std::make_shared<vehicle_attributes>();
    CopyAttribute(in->make, attributes->makeModel.make);
    CopyAttribute(in->model, attributes->makeModel.model);
    CopyAttribute(in->vehicle_class, attributes->makeModel.vehicleClass);
    attributes->belts.windscreen = in->windscreen == 1;
    // Seat records are taken only when a windscreen was reported; otherwise they keep their
    // defaults.
    if (attributes->belts.windscreen) {
        attributes->belts.left = in->left;
        attributes->belts.right = in->right;
    }
    if (why = CheckVehicleAttributes(*attributes); !why.empty())
        return false;
    // out is assigned only after CheckVehicleAttributes has passed, so on refusal it keeps what it
    // held.
    out = std::move(attributes);
    return true;
}

int ReplaceWith(bool parsed, plate_script&& script, const std::string& why, obel_error* error)
{
    // On a failed parse the stored script is left as it was.
    if (!parsed)
        return Refused(error, why);
    // Replaces the whole script rather than merging; going through edit also blocks any later
    // environment load.
    Store().edit([&](plate_script& s) { s = std::move(script); });
    return 0;
}

} // namespace

void ScriptPlatesAt(uint64_t ts, uint64_t origin, std::vector<plate_detection>& out)
{
    Store().platesAt(ts, origin, out);
}

int64_t LoadEnvironmentScript(obel_error* error) noexcept
{
    try {
        return Store().loadEnvironment(error);
    } catch (...) {
        return SetError(error, kErrNoMemory, "%s: out of memory", kScriptVariable);
    }
}

} // namespace rask_internal

extern "C" {

using namespace rask_internal;

RASK_API void RaskControlScriptClear(void)
{
    try {
        // A clear counts as the program setting the script too, so RASK_SCRIPT is not loaded
        // afterwards.
        Store().edit([](plate_script& s) { s = plate_script{}; });
    } catch (...) {
    }
}

RASK_API int RaskControlScriptAdd(uint64_t ts, const rask_script_plate* plate, obel_error* error)
{
    if (plate == nullptr)
        return Refused(error, "null plate");
    try {
        plate_detection detection;
        std::string why;
        if (!MakeLook(plate->text, plate->confidence, plate->confidences, plate->template_code, detection, why))
            return Refused(error, why);
        // The quad and vehicle values are copied unchecked; CheckPlate then validates the
        // assembled plate.
        std::copy(std::begin(plate->quad), std::end(plate->quad), detection.quad);
        std::copy(std::begin(plate->vehicle), std::end(plate->vehicle), detection.vehicle);
        if (why = CheckPlate(detection); !why.empty())
            return Refused(error, why);
        if (!MakeAttributes(plate->attributes, detection.attributes, why))
            return Refused(error, why);
        // All checks are done before this, so the lock is held only for the push.
        Store().edit([&](plate_script& s) { s.plates[ts].push_back(detection); });
        return 0;
    } catch (...) {
        return Refused(error, "out of memory");
    }
}

RASK_API int RaskControlScriptAddVehicle(const rask_script_vehicle* vehicle, obel_error* error)
{
    if (vehicle == nullptr)
        return Refused(error, "null vehicle");
    try {
        plate_detection look;
        std::string why;
        if (!MakeLook(vehicle->text, vehicle->confidence, vehicle->confidences, vehicle->template_code, look, why))
            return Refused(error, why);
        if (!MakeAttributes(vehicle->attributes, look.attributes, why))
            return Refused(error, why);
        vehicle_spec spec;
        // These fields are copied as given; MakeVehiclePath judges them together.
        spec.from = vehicle->from_ts;
        std::copy(std::begin(vehicle->start), std::end(vehicle->start), spec.start);
        std::copy(std::begin(vehicle->end), std::end(vehicle->end), spec.end);
        spec.speed = vehicle->speed;
        spec.duration = vehicle->duration;
        std::copy(std::begin(vehicle->width), std::end(vehicle->width), spec.width);
        spec.aspect = vehicle->aspect;
        vehicle_path path;
        if (why = MakeVehiclePath(spec, look, path); !why.empty())
            return Refused(error, why);
        Store().edit([&](plate_script& s) { s.vehicles.push_back(path); });
        return 0;
    } catch (...) {
        return Refused(error, "out of memory");
    }
}

RASK_API int RaskControlScriptSetClock(uint32_t clock)
{
    // Refuses any other value with -1 and writes no error record.
    if (clock != RASK_SCRIPT_CLOCK_ABSOLUTE && clock != RASK_SCRIPT_CLOCK_RELATIVE)
        return -1;
    try {
        Store().edit([&](plate_script& s) {
            s.clock = clock == RASK_SCRIPT_CLOCK_RELATIVE ? script_clock::relative : script_clock::absolute;
        });
        return 0;
    } catch (...) {
        return -1;
    }
}

RASK_API int RaskControlScriptLoad(const char* path, obel_error* error)
{
    if (path == nullptr)
        return Refused(error, "null path");
    try {
        plate_script script;
        std::string why;
        // The file is parsed in full before anything is replaced, and a bad file changes nothing.
        const bool parsed = ParseFile(path, script, why);
        return ReplaceWith(parsed, std::move(script), why, error);
    } catch (...) {
        return Refused(error, "out of memory");
    }
}

RASK_API int RaskControlScriptLoadText(const char* text, obel_error* error)
{
    if (text == nullptr)
        return Refused(error, "null text");
    try {
        plate_script script;
        std::string why;
        // Messages about this text name "<text>" as its origin.
        const bool parsed = ParseScript(text, "<text>", script, why);
        return ReplaceWith(parsed, std::move(script), why, error);
    } catch (...) {
        return Refused(error, "out of memory");
    }
}

} // extern "C"

// One object of a detection script (script_parser.h) and the keys read from
// it: typed access that refuses a missing, mistyped or non-finite value
// with a reason naming the key, and that remembers which keys were read so
// that an unknown (misspelt) key is refused rather than ignored.
//
// Objects nested in a line ("seatbelt": {"left": {...}}) are read the same
// way, their keys named by their path ("seatbelt.left.rect"). A refusal is
// thrown as line_error; the parser adds the line number.
#pragma once

#include <json/json.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

namespace rask_internal {

// A refused line; the reason, without the line number.
struct line_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Refuse(const std::string& reason)
{
    throw line_error(reason);
}

class line_object {
public:
    // `path` names the object inside its line: "" for the line itself,
    // "seatbelt." for the object under "seatbelt".
    explicit line_object(const Json::Value& value, std::string path = {})
        : mValue(value)
        , mPath(std::move(path))
    {
    }

    bool has(const char* key) const { return mValue.isMember(key); }

    // The key as messages name it, quoted.
    std::string name(const char* key) const { return "\"" + mPath + key + "\""; }

    const Json::Value& get(const char* key)
    {
        mRead.insert(key);
        if (!mValue.isMember(key))
            Refuse(name(key) + " is missing");
        return mValue[key];
    }

    std::string string(const char* key)
    {
        const Json::Value& v = get(key);
        if (!v.isString())
            Refuse(name(key) + " must be a text");
        return v.asString();
    }

    bool boolean(const char* key)
    {
        const Json::Value& v = get(key);
        if (!v.isBool())
            Refuse(name(key) + " must be true or false");
        return v.asBool();
    }

    uint64_t time(const char* key)
    {
        const Json::Value& v = get(key);
        if (!v.isUInt64())
            Refuse(name(key) + " must be a whole number of microseconds, 0 or more");
        return v.asUInt64();
    }

    double number(const char* key) { return Number(get(key), name(key)); }

    // A list of exactly `count` numbers.
    void numbers(const char* key, double* out, unsigned count)
    {
        const Json::Value& v = get(key);
        if (!v.isArray() || v.size() != count)
            Refuse(name(key) + " must be a list of " + std::to_string(count) + " numbers");
        for (unsigned i = 0; i < count; ++i)
            out[i] = Number(v[i], name(key));
    }

    // The object under `key`, read with its own set of keys.
    line_object object(const char* key)
    {
        const Json::Value& v = get(key);
        if (!v.isObject())
            Refuse(name(key) + " must be an object");
        return line_object(v, mPath + key + ".");
    }

    // Keys present but never read.
    void refuseUnknownKeys() const
    {
        for (const std::string& key : mValue.getMemberNames()) {
            if (mRead.count(key) == 0)
                Refuse("unknown key " + name(key.c_str()));
        }
    }

    // `quoted` is the key's name as name() gives it.
    static double Number(const Json::Value& v, const std::string& quoted)
    {
        if (!v.isNumeric() || v.isBool())
            Refuse(quoted + " must hold numbers");
        const double d = v.asDouble();
        if (!std::isfinite(d))
            Refuse(quoted + " must hold finite numbers");
        return d;
    }

private:
    const Json::Value& mValue;
    const std::string mPath;
    std::set<std::string> mRead;
};

} // namespace rask_internal

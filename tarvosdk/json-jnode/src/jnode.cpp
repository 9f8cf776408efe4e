// jnode construction, assignment and kind-checked access.
//
// The payload union has no constructor or destructor of its own that knows
// the active member; every path here pairs a placement-new of the member
// named by mType with exactly one destroy_data().
#include "tarvo/support/jnode.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace Tarvo::Support {

jnode::jnode() noexcept : mType(kJ_NULL) {}

jnode::jnode(std::nullptr_t) noexcept : mType(kJ_NULL) {}

jnode::jnode(bool value) noexcept : mType(kJ_BOOL)
{
    mData.b = value;
}

jnode::jnode(int value) noexcept : mType(kJ_INT)
{
    mData.i = value;
}

jnode::jnode(unsigned int value) noexcept : mType(kJ_INT)
{
    mData.i = value;
}

jnode::jnode(long value) noexcept : mType(kJ_INT)
{
    mData.i = value;
}

jnode::jnode(unsigned long value) noexcept : mType(kJ_INT)
{
    mData.i = static_cast<std::int64_t>(value);
}

jnode::jnode(unsigned short value) noexcept : mType(kJ_INT)
{
    mData.i = value;
}

jnode::jnode(double value) noexcept : mType(kJ_DOUBLE)
{
    mData.d = value;
}

// The string is built before the kind is set, so a null text (which throws)
// leaves no half-made node behind.
jnode::jnode(const char* text) : jnode(std::string(text)) {}

jnode::jnode(const std::string& text) : mType(kJ_STRING)
{
    new (&mData.s) std::string(text);
}

jnode::jnode(std::string&& text) noexcept : mType(kJ_STRING)
{
    new (&mData.s) std::string(std::move(text));
}

jnode::jnode(const std::vector<jnode>& items) : mType(kJ_VECTOR)
{
    new (&mData.v) std::vector<jnode>(items);
}

jnode::jnode(std::vector<jnode>&& items) noexcept : mType(kJ_VECTOR)
{
    new (&mData.v) std::vector<jnode>(std::move(items));
}

jnode::jnode(const std::map<std::string, jnode>& members) : mType(kJ_MAP)
{
    new (&mData.m) std::map<std::string, jnode>(members);
}

jnode::jnode(std::map<std::string, jnode>&& members) noexcept : mType(kJ_MAP)
{
    new (&mData.m) std::map<std::string, jnode>(std::move(members));
}

jnode::jnode(const jnode& other) : mType(other.mType)
{
    init_copy_data(other);
}

jnode::jnode(jnode&& other) noexcept : mType(other.mType)
{
    init_move_data(other);
}

jnode& jnode::operator=(const jnode& other)
{
    if (this == &other)
        return *this;
    if (mType == other.mType) {
        copy_data(other);
        return *this;
    }
    // `other` may live inside this node's subtree: copy it out before the
    // subtree goes.
    jnode copy(other);
    destroy_data();
    mType = copy.mType;
    init_move_data(copy);
    return *this;
}

jnode& jnode::operator=(jnode&& other) noexcept
{
    if (this == &other)
        return *this;
    if (mType == other.mType) {
        move_data(other);
        return *this;
    }
    // As above: take the payload out of `other` before releasing ours, which
    // may own it.
    jnode taken(std::move(other));
    destroy_data();
    mType = taken.mType;
    init_move_data(taken);
    return *this;
}

jnode::~jnode()
{
    destroy_data();
}

void jnode::init_copy_data(const jnode& other)
{
    switch (other.mType) {
    case kJ_BOOL:
        mData.b = other.mData.b;
        break;
    case kJ_INT:
        mData.i = other.mData.i;
        break;
    case kJ_DOUBLE:
        mData.d = other.mData.d;
        break;
    case kJ_MAP:
        new (&mData.m) std::map<std::string, jnode>(other.mData.m);
        break;
    case kJ_VECTOR:
        new (&mData.v) std::vector<jnode>(other.mData.v);
        break;
    case kJ_STRING:
        new (&mData.s) std::string(other.mData.s);
        break;
    case kJ_NULL:
        break;
    }
}

// The moved-from containers are cleared explicitly: the source must end up
// empty, which the standard does not promise for every container move.
void jnode::init_move_data(jnode& other) noexcept
{
    switch (other.mType) {
    case kJ_BOOL:
        mData.b = other.mData.b;
        break;
    case kJ_INT:
        mData.i = other.mData.i;
        break;
    case kJ_DOUBLE:
        mData.d = other.mData.d;
        break;
    case kJ_MAP:
        new (&mData.m) std::map<std::string, jnode>(std::move(other.mData.m));
        other.mData.m.clear();
        break;
    case kJ_VECTOR:
        new (&mData.v) std::vector<jnode>(std::move(other.mData.v));
        other.mData.v.clear();
        break;
    case kJ_STRING:
        new (&mData.s) std::string(std::move(other.mData.s));
        other.mData.s.clear();
        break;
    case kJ_NULL:
        break;
    }
}

// Maps and vectors are copied aside first: container assignment recycles the
// target's nodes while it reads the source, which breaks when the source is
// one of the target's own descendants.
void jnode::copy_data(const jnode& other)
{
    switch (mType) {
    case kJ_BOOL:
        mData.b = other.mData.b;
        break;
    case kJ_INT:
        mData.i = other.mData.i;
        break;
    case kJ_DOUBLE:
        mData.d = other.mData.d;
        break;
    case kJ_MAP: {
        std::map<std::string, jnode> copy(other.mData.m);
        mData.m = std::move(copy);
        break;
    }
    case kJ_VECTOR: {
        std::vector<jnode> copy(other.mData.v);
        mData.v = std::move(copy);
        break;
    }
    case kJ_STRING:
        mData.s = other.mData.s;
        break;
    case kJ_NULL:
        break;
    }
}

// The source's container is emptied into a local before ours is replaced, for
// the same reason as in copy_data.
void jnode::move_data(jnode& other) noexcept
{
    switch (mType) {
    case kJ_BOOL:
        mData.b = other.mData.b;
        break;
    case kJ_INT:
        mData.i = other.mData.i;
        break;
    case kJ_DOUBLE:
        mData.d = other.mData.d;
        break;
    case kJ_MAP: {
        std::map<std::string, jnode> taken(std::move(other.mData.m));
        other.mData.m.clear();
        mData.m = std::move(taken);
        break;
    }
    case kJ_VECTOR: {
        std::vector<jnode> taken(std::move(other.mData.v));
        other.mData.v.clear();
        mData.v = std::move(taken);
        break;
    }
    case kJ_STRING:
        mData.s = std::move(other.mData.s);
        other.mData.s.clear();
        break;
    case kJ_NULL:
        break;
    }
}

void jnode::destroy_data() noexcept
{
    using map_type = std::map<std::string, jnode>;
    using vector_type = std::vector<jnode>;
    using string_type = std::string;
    switch (mType) {
    case kJ_MAP:
        mData.m.~map_type();
        break;
    case kJ_VECTOR:
        mData.v.~vector_type();
        break;
    case kJ_STRING:
        mData.s.~string_type();
        break;
    default:
        break;
    }
}

namespace {

[[noreturn]] void _T_throw_wrong_type(const char* text)
{
    throw std::runtime_error(text);
}

} // namespace

bool& jnode::asBoolRef()
{
    if (mType != kJ_BOOL)
        _T_throw_wrong_type("variant::asBoolRef(): wrong type");
    return mData.b;
}

const bool& jnode::asBoolRef() const
{
    if (mType != kJ_BOOL)
        _T_throw_wrong_type("variant::asBoolRef(): wrong type");
    return mData.b;
}

std::int64_t& jnode::asIntRef()
{
    if (mType != kJ_INT)
        _T_throw_wrong_type("variant::asIntRef(): wrong type");
    return mData.i;
}

const std::int64_t& jnode::asIntRef() const
{
    if (mType != kJ_INT)
        _T_throw_wrong_type("variant::asIntRef(): wrong type");
    return mData.i;
}

double& jnode::asDoubleRef()
{
    if (mType != kJ_DOUBLE)
        _T_throw_wrong_type("variant::asDoubleRef(): wrong type");
    return mData.d;
}

const double& jnode::asDoubleRef() const
{
    if (mType != kJ_DOUBLE)
        _T_throw_wrong_type("variant::asDoubleRef(): wrong type");
    return mData.d;
}

std::map<std::string, jnode>& jnode::asMapRef()
{
    if (mType != kJ_MAP)
        _T_throw_wrong_type("variant::asMapRef(): wrong type");
    return mData.m;
}

const std::map<std::string, jnode>& jnode::asMapRef() const
{
    if (mType != kJ_MAP)
        _T_throw_wrong_type("variant::asMapRef(): wrong type");
    return mData.m;
}

std::vector<jnode>& jnode::asVectorRef()
{
    if (mType != kJ_VECTOR)
        _T_throw_wrong_type("variant::asVectorRef(): wrong type");
    return mData.v;
}

const std::vector<jnode>& jnode::asVectorRef() const
{
    if (mType != kJ_VECTOR)
        _T_throw_wrong_type("variant::asVectorRef(): wrong type");
    return mData.v;
}

std::string& jnode::asStringRef()
{
    if (mType != kJ_STRING)
        _T_throw_wrong_type("variant::asStringRef(): wrong type");
    return mData.s;
}

const std::string& jnode::asStringRef() const
{
    if (mType != kJ_STRING)
        _T_throw_wrong_type("variant::asStringRef(): wrong type");
    return mData.s;
}

double jnode::asDouble() const
{
    if (mType == kJ_INT)
        return static_cast<double>(mData.i);
    if (mType == kJ_DOUBLE)
        return mData.d;
    _T_throw_wrong_type("variant::as_int_val(): wrong type");
}

} // namespace Tarvo::Support

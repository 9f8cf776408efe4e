// jnode construction, assignment and kind-checked access.
//
// The payload union has no constructor or destructor of its own that knows
// the active member; every path here pairs a placement-new of the member
// named by mType with exactly one destroy_data().
#include "tarvo/support/jnode.h"

#include <new>
#include <stdexcept>
#include <type_traits>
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

template <class F>
void jnode::visit_payload(jnode_type kind, F&& f)
{
    switch (kind) {
    case kJ_BOOL:
        f(&jnode_data::b);
        break;
    case kJ_INT:
        f(&jnode_data::i);
        break;
    case kJ_DOUBLE:
        f(&jnode_data::d);
        break;
    case kJ_MAP:
        f(&jnode_data::m);
        break;
    case kJ_VECTOR:
        f(&jnode_data::v);
        break;
    case kJ_STRING:
        f(&jnode_data::s);
        break;
    case kJ_NULL:
        break;
    }
}

namespace {

// Whether a payload travels from `Source` by hand-over (an rvalue node) rather
// than by copy.
template <class Source>
constexpr bool kHandsOver = !std::is_lvalue_reference_v<Source>;

// What a hand-over leaves behind: an empty container (the standard does not
// promise that every container move empties its source); scalars keep their
// value.
template <class T>
void _T_leave_empty(T& moved) noexcept
{
    if constexpr (std::is_class_v<T>)
        moved.clear();
}

} // namespace

template <class Source>
void jnode::init_data(Source&& other)
{
    visit_payload(other.mType, [&](auto member) {
        using payload = std::remove_reference_t<decltype(mData.*member)>;
        new (&(mData.*member)) payload(std::forward<Source>(other).mData.*member);
        if constexpr (kHandsOver<Source>)
            _T_leave_empty(other.mData.*member);
    });
}

// The new payload is built aside first: container assignment recycles the
// target's nodes while it reads the source, which breaks when the source is
// one of the target's own descendants.
template <class Source>
void jnode::assign_data(Source&& other)
{
    visit_payload(mType, [&](auto member) {
        using payload = std::remove_reference_t<decltype(mData.*member)>;
        payload taken(std::forward<Source>(other).mData.*member);
        if constexpr (kHandsOver<Source>)
            _T_leave_empty(other.mData.*member);
        mData.*member = std::move(taken);
    });
}

jnode::jnode(const jnode& other) : mType(other.mType)
{
    init_data(other);
}

jnode::jnode(jnode&& other) noexcept : mType(other.mType)
{
    init_data(std::move(other));
}

// A node may be assigned one of its own descendants: the new payload is
// taken out of `other` (copied, or handed over from an rvalue) before this
// node's subtree goes.
template <class Source>
jnode& jnode::assign(Source&& other)
{
    if (this == &other)
        return *this;
    if (mType == other.mType) {
        assign_data(std::forward<Source>(other));
        return *this;
    }
    jnode aside(std::forward<Source>(other));
    destroy_data();
    mType = aside.mType;
    init_data(std::move(aside));
    return *this;
}

jnode& jnode::operator=(const jnode& other)
{
    return assign(other);
}

jnode& jnode::operator=(jnode&& other) noexcept
{
    return assign(std::move(other));
}

jnode::~jnode()
{
    destroy_data();
}

void jnode::destroy_data() noexcept
{
    visit_payload(mType, [&](auto member) {
        using payload = std::remove_reference_t<decltype(mData.*member)>;
        if constexpr (std::is_class_v<payload>)
            (mData.*member).~payload();
    });
}

template <class Self, class T>
auto& jnode::checked_ref(Self& self, jnode_type kind, T jnode_data::*member, const char* text)
{
    if (self.mType != kind)
        throw std::runtime_error(text);
    return self.mData.*member;
}

bool& jnode::asBoolRef()
{
    return checked_ref(*this, kJ_BOOL, &jnode_data::b, "variant::asBoolRef(): wrong type");
}

const bool& jnode::asBoolRef() const
{
    return checked_ref(*this, kJ_BOOL, &jnode_data::b, "variant::asBoolRef(): wrong type");
}

std::int64_t& jnode::asIntRef()
{
    return checked_ref(*this, kJ_INT, &jnode_data::i, "variant::asIntRef(): wrong type");
}

const std::int64_t& jnode::asIntRef() const
{
    return checked_ref(*this, kJ_INT, &jnode_data::i, "variant::asIntRef(): wrong type");
}

double& jnode::asDoubleRef()
{
    return checked_ref(*this, kJ_DOUBLE, &jnode_data::d, "variant::asDoubleRef(): wrong type");
}

const double& jnode::asDoubleRef() const
{
    return checked_ref(*this, kJ_DOUBLE, &jnode_data::d, "variant::asDoubleRef(): wrong type");
}

std::map<std::string, jnode>& jnode::asMapRef()
{
    return checked_ref(*this, kJ_MAP, &jnode_data::m, "variant::asMapRef(): wrong type");
}

const std::map<std::string, jnode>& jnode::asMapRef() const
{
    return checked_ref(*this, kJ_MAP, &jnode_data::m, "variant::asMapRef(): wrong type");
}

std::vector<jnode>& jnode::asVectorRef()
{
    return checked_ref(*this, kJ_VECTOR, &jnode_data::v, "variant::asVectorRef(): wrong type");
}

const std::vector<jnode>& jnode::asVectorRef() const
{
    return checked_ref(*this, kJ_VECTOR, &jnode_data::v, "variant::asVectorRef(): wrong type");
}

std::string& jnode::asStringRef()
{
    return checked_ref(*this, kJ_STRING, &jnode_data::s, "variant::asStringRef(): wrong type");
}

const std::string& jnode::asStringRef() const
{
    return checked_ref(*this, kJ_STRING, &jnode_data::s, "variant::asStringRef(): wrong type");
}

double jnode::asDouble() const
{
    if (mType == kJ_INT)
        return static_cast<double>(mData.i);
    if (mType == kJ_DOUBLE)
        return mData.d;
    throw std::runtime_error("variant::as_int_val(): wrong type");
}

} // namespace Tarvo::Support

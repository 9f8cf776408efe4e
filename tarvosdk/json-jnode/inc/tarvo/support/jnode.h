// jnode: the JSON value every unit reads its configuration through.
//
// A jnode is a tagged union: a one-byte kind code followed by the payload.
// A node owns its whole subtree by value (no sharing, no parent link), so a
// copy is a deep copy and a tree dies with its root. The kind codes are fixed
// numbers that configuration readers compare against.
//
// There is exactly one integer kind, a signed 64-bit value; every integral
// argument is widened (or, for unsigned long, reinterpreted) into it.
//
// Moving a node hands its payload over; the source keeps its kind and a
// string, map or vector payload in it is left empty.
//
// Accessors verify the kind and throw std::runtime_error on a mismatch. They
// are meant for use inside a component; nothing here may throw across an
// interface, so boundary code catches.
//
// Text conversion lives in jnode_io.h, the range-checked readers in
// jnode_params.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tarvo::Support {

enum jnode_type : std::uint8_t {
    kJ_BOOL = 0,
    kJ_INT = 1,
    kJ_DOUBLE = 2,
    kJ_MAP = 3,
    kJ_VECTOR = 4,
    kJ_STRING = 5,
    kJ_NULL = 6,
};

class jnode {
public:
    jnode() noexcept;
    jnode(std::nullptr_t) noexcept;
    jnode(bool value) noexcept;
    jnode(int value) noexcept;
    jnode(unsigned int value) noexcept;
    jnode(long value) noexcept;
    // Stored by bit pattern: values above 2^63 - 1 read back negative.
    jnode(unsigned long value) noexcept;
    jnode(unsigned short value) noexcept;
    jnode(double value) noexcept;
    // A null pointer raises std::logic_error (from std::string).
    jnode(const char* text);
    jnode(const std::string& text);
    jnode(std::string&& text) noexcept;
    jnode(const std::vector<jnode>& items);
    jnode(std::vector<jnode>&& items) noexcept;
    jnode(const std::map<std::string, jnode>& members);
    jnode(std::map<std::string, jnode>&& members) noexcept;

    jnode(const jnode& other);
    jnode(jnode&& other) noexcept;

    // A node may be assigned one of its own descendants (`n = n.asMapRef()["x"]`):
    // the new payload is taken before the old one is released.
    jnode& operator=(const jnode& other);
    jnode& operator=(jnode&& other) noexcept;

    ~jnode();

    jnode_type get_type() const noexcept { return mType; }

    bool& asBoolRef();
    const bool& asBoolRef() const;
    std::int64_t& asIntRef();
    const std::int64_t& asIntRef() const;
    double& asDoubleRef();
    const double& asDoubleRef() const;
    std::map<std::string, jnode>& asMapRef();
    const std::map<std::string, jnode>& asMapRef() const;
    std::vector<jnode>& asVectorRef();
    const std::vector<jnode>& asVectorRef() const;
    std::string& asStringRef();
    const std::string& asStringRef() const;

    // The only conversion between kinds: an int or a double as a double.
    double asDouble() const;

private:
    // Active member selected by mType; constructed and destroyed by hand.
    union jnode_data {
        jnode_data() noexcept {}
        ~jnode_data() {}

        bool b;
        std::int64_t i;
        double d;
        std::map<std::string, jnode> m;
        std::vector<jnode> v;
        std::string s;
    };

    // Calls `f` with the pointer to the payload member of `kind`; not at all
    // for null.
    template <class F>
    static void visit_payload(jnode_type kind, F&& f);
    // The payload member of `self`, or std::runtime_error(`text`) when the
    // node is of another kind.
    template <class Self, class T>
    static auto& checked_ref(Self& self, jnode_type kind, T jnode_data::*member, const char* text);

    // In the three below, a const source is copied and an rvalue source
    // hands its payload over (a container in it is left empty).
    //
    // Both assignment operators.
    template <class Source>
    jnode& assign(Source&& other);
    // Build the payload of a node whose mType is already set to other's kind.
    template <class Source>
    void init_data(Source&& other);
    // Assign between nodes of the same kind, in place.
    template <class Source>
    void assign_data(Source&& other);
    // Release string, map or vector storage; leaves the payload unconstructed.
    void destroy_data() noexcept;

    jnode_type mType;
    jnode_data mData;
};

using jnode_map = std::map<std::string, jnode>;
using jnode_vector = std::vector<jnode>;

} // namespace Tarvo::Support

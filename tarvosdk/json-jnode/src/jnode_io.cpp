// Text conversion for jnode trees, through jsoncpp. Each call makes its own
// reader or writer, so conversions on distinct trees may run on any threads.
#include "tarvo/support/jnode_io.h"

#include "jnode_json_value.h"

#include <json/reader.h>
#include <json/writer.h>

#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace Tarvo::Support {

namespace {

std::string _T_write_json_value(const Json::Value& value, bool pretty)
{
    if (pretty) {
        Json::StyledWriter writer;
        return writer.write(value);
    }
    Json::FastWriter writer;
    writer.omitEndingLineFeed();
    return writer.write(value);
}

} // namespace

std::string to_string(const jnode& node, bool pretty)
{
    return _T_write_json_value(_T_jnode_to_json_value(node), pretty);
}

std::string to_string(const std::map<std::string, jnode>& members, bool pretty)
{
    return _T_write_json_value(_T_jnode_to_json_value(members), pretty);
}

std::string to_string(const std::vector<jnode>& items, bool pretty)
{
    return _T_write_json_value(_T_jnode_to_json_value(items), pretty);
}

std::ostream& operator<<(std::ostream& out, const jnode& node)
{
    return out << to_string(node, false);
}

std::ostream& operator<<(std::ostream& out, const std::map<std::string, jnode>& members)
{
    return out << to_string(members, false);
}

std::ostream& operator<<(std::ostream& out, const std::vector<jnode>& items)
{
    return out << to_string(items, false);
}

jnode from_string(const std::string& aJsonString)
{
    Json::Reader reader;
    Json::Value value;
    if (!reader.parse(aJsonString, value, true))
        throw std::runtime_error("from_string(std::string_ aJsonString): " + reader.getFormattedErrorMessages());
    return _T_json_from_value(value);
}

jnode from_file(const std::string& path)
{
    std::ifstream file(path);
    if (file.fail() || file.bad())
        return jnode(std::map<std::string, jnode>{});
    std::ostringstream content;
    content << file.rdbuf();
    return from_string(content.str());
}

std::istream& operator>>(std::istream& in, jnode& target)
{
    Json::Value value;
    in >> value;
    // Converted aside first: a value out of 64-bit range throws here and
    // must leave the target as it was.
    jnode converted = _T_json_from_value(value);
    target = std::move(converted);
    return in;
}

} // namespace Tarvo::Support

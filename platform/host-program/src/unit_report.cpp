/*
 * Turns the host's per-channel frame counters and the per-thread analysis tallies into one report
 * per unit, then judges those reports and writes them into the summary line. UnitReports joins a
 * unit to its media channel by name and adds up the tallies of every thread listed as an asker of
 * that channel; Judge and WriteUnitReports only read the result. failed() and failures() merge the
 * frame side and the analysis side, so the summary's counts and the verdict's texts come from the
 * same sums. ByWhat and Append only format the texts Judge builds.
 */
#include "unit_report.h"

#include <algorithm>

namespace plenar_host_program {

namespace {

// "allocBuffer 200, RaskensGet 3"
std::string ByWhat(const std::map<std::string, std::uint64_t>& counts)
{
    // Iterates in map key order, which for std::string is byte order, so names starting with an
    // upper-case letter come before lower-case ones; an empty map gives an empty text, which
    // leaves empty parentheses in Judge's messages.
    std::string text;
    for (const auto& [what, n] : counts)
        text += (text.empty() ? "" : ", ") + what + " " + std::to_string(n);
    return text;
}

void Append(std::string& to, const std::string& text)
{
    // Joins the messages of several units with "; ", so one error text can name each failing unit
    // in report order.
    to += (to.empty() ? "" : "; ") + text;
}

} // namespace

std::uint64_t unit_report::failed() const
{
    return frames.unbuilt + analyses.failed;
}

std::map<std::string, std::uint64_t> unit_report::failures() const
{
    // Starts from the frame failures and adds the analysis failures name by name: unbuilt_by
    // {allocBuffer: 3} with failed_by {allocBuffer: 2, RaskensGet: 1} gives {allocBuffer: 5,
    // RaskensGet: 1}.
    std::map<std::string, std::uint64_t> all = unbuilt_by;
    for (const auto& [call, n] : analyses.failed_by)
        all[call] += n;
    return all;
}

std::vector<unit_report> UnitReports(const plenar_host::pipeline_description& description,
                                     const std::vector<plenar_host::media_channel_report>& channels,
                                     const std::map<std::thread::id, analysis_tally>& analyses)
{
    std::vector<unit_report> reports;
    for (const plenar_host::unit_description& unit : description.units) {
        // A linear search by name; a unit with no channel of its name is skipped, which is how
        // units that asked for no video are left out.
        const auto channel = std::find_if(channels.begin(), channels.end(),
                                          [&](const plenar_host::media_channel_report& c) { return c.name == unit.name; });
        if (channel == channels.end())
            continue;
        unit_report report{unit.name, channel->counters, channel->unbuilt_by, {}};
        // A thread listed as an asker of several channels adds its whole tally to each of those
        // units' reports; an asker thread with no tally adds nothing.
        for (const std::thread::id& thread : channel->askers) {
            if (const auto tally = analyses.find(thread); tally != analyses.end())
                report.analyses += tally->second;
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

report_verdict Judge(const std::vector<unit_report>& reports)
{
    report_verdict verdict;
    for (const unit_report& r : reports) {
        const std::string unit = "unit \"" + r.unit + "\": ";
        // The three branches exclude each other, so a unit gets at most one message, and the first
        // that fits wins: with 75 offered, 0 delivered and 75 unbuilt, the frame error is given
        // even if analyses failed too. A unit offered no frames at all (0 delivered, 0 unbuilt)
        // never takes this branch.
        if (r.frames.delivered == 0 && r.frames.unbuilt > 0) {
            Append(verdict.error, unit + "no frame could be delivered: " + std::to_string(r.frames.unbuilt) + " of " +
                                      std::to_string(r.frames.offered) + " frames could not be built (" +
                                      ByWhat(r.unbuilt_by) + ")");
        } else if (r.analyses.failed > 0 && r.analyses.with_results == 0) {
            // Reached only when some frame was delivered or none failed to build; with, say, 10
            // analysed, 10 failed and 0 with results, the run fails.
            Append(verdict.error, unit + "no analysis gave a result: " + std::to_string(r.analyses.failed) + " of " +
                                      std::to_string(r.analyses.analysed) + " analyses failed (" +
                                      ByWhat(r.analyses.failed_by) + ")");
        } else if (r.failed() > 0) {
            // Any remaining failure only warns, e.g. 2 of 200 frames unbuilt and 1 of 150 analyses
            // failed; the parentheses list both kinds, merged by failures().
            Append(verdict.warning, unit + std::to_string(r.frames.unbuilt) + " of " + std::to_string(r.frames.offered) +
                                        " frames could not be built, " + std::to_string(r.analyses.failed) + " of " +
                                        std::to_string(r.analyses.analysed) + " analyses failed (" +
                                        ByWhat(r.failures()) + ")");
        }
    }
    return verdict;
}

void WriteUnitReports(json_line& line, const std::vector<unit_report>& reports)
{
    // Expects `line` to be open at its top object; each unit becomes an object holding its counts
    // and a nested "failures" object, which is empty when nothing failed.
    line.key("units").beginArray();
    for (const unit_report& r : reports) {
        line.beginObject()
            .field("unit", r.unit)
            .field("offered", r.frames.offered)
            .field("delivered", r.frames.delivered)
            .field("analysed", r.analyses.analysed)
            .field("failed", r.failed());
        line.key("failures").beginObject();
        for (const auto& [what, n] : r.failures())
            line.field(what, n);
        // The first endObject closes "failures" and the second closes the unit's object; the order
        // must mirror the begins above.
        line.endObject().endObject();
    }
    line.endArray();
}

} // namespace plenar_host_program

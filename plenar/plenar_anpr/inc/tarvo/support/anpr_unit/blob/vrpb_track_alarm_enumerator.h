// vrpb_track::alarm_enumerator: walks the alarm names of a track blob with a
// 16-bit position (65535 before the first). New per getAlarms(), ended by the
// caller's destroy(); the names are borrowed from the blob. One thread at a
// time.
//
// Answers "alarm_enumerator_like", "enumerator_like", "destroyable_like" and
// "like".
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_track.h"

#include <string>
#include <vector>

namespace Tarvo::Support::AnprUnit {

class vrpb_track::alarm_enumerator final : public alarm_enumerator_like {
public:
    explicit alarm_enumerator(const std::vector<std::string>& alarms) noexcept : mAlarms(alarms) {}
    alarm_enumerator(const alarm_enumerator&) = delete;
    alarm_enumerator& operator=(const alarm_enumerator&) = delete;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void destroy() override;
    void reset() override;
    bool moveNext() override;
    const char* getCurrent() override;

private:
    ~alarm_enumerator() = default;

    std::size_t count() const noexcept;

    const std::vector<std::string>& mAlarms;
    Tarvo::Support::Internal::enum_position<std::uint16_t> mPosition;
};

} // namespace Tarvo::Support::AnprUnit

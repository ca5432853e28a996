/*
 * Writes time points as text: UTC stamps assembled from calendar parts, and compact local stamps
 * left to the C library.
 */
#include "core/timestamps.hpp"

#include <fmt/format.h>

#include <ctime>

namespace rk {

namespace {

// Uses the shortest of three widths that loses nothing: 500'000'000 gives ".500" and 1'500'000
// gives ".001500". Since "+" sorts before "." and the digits, stamps of different widths still
// compare correctly as text.
std::string format_fraction(long long nanos) {
    if (nanos == 0) return {};
    if (nanos % 1'000'000 == 0) return fmt::format(".{:03}", nanos / 1'000'000);
    if (nanos % 1'000 == 0) return fmt::format(".{:06}", nanos / 1'000);
    return fmt::format(".{:09}", nanos);
}

}  // namespace

std::string format_timestamp(Timestamp time) {
    using namespace std::chrono;
    // floor rounds towards the past, so a time before 1970 gets its own date and a clock part that
    // is not negative.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<nanoseconds>(time - day)};
    // Nanosecond time points span the years 1677 to 2262, so four digits hold every year.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}+00:00", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count(), format_fraction(clock.subseconds().count()));
}

std::string now_timestamp() {
    return format_timestamp(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

std::string local_compact_time(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace rk

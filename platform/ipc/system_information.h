#pragma once

// The machine and the log-in the program runs under, built once per process.
//
// platform and platformCode are the identifiers the companion applications
// expect ("Win64", 2) and stay as they are. The version numbers are the
// kernel's release numbers and osName is the distribution's name.

#include "base/types.h"

#include <string>
#include <string_view>

namespace Halvorn {

struct SystemInformation
{
    std::string userName;     // UTF-8
    std::string computerName; // UTF-8
    std::string platform;     // "Win64"
    std::string osName;
    int32 platformCode = 2;
    int32 majorVersion = 0;
    int32 minorVersion = 0;
    int32 buildNumber = 0;
    std::string accountName; // the log-in name again (a second query)
};

// Any thread; the first call builds the record, which never changes after.
const SystemInformation& systemInformation();

// The log-in name of the user running the process; empty on failure.
std::string queryUserName();
// The host name; empty on failure.
std::string queryComputerName();
// The distribution's display name ("Debian GNU/Linux 12 (bookworm)"); when
// the system does not say, "Linux" and the version numbers.
std::string osDisplayName(int32 major, int32 minor, int32 build);
// PRETTY_NAME, else NAME, of an os-release text; empty when neither is there.
std::string osReleaseName(std::string_view osReleaseText);
// Whether the user asked applications for a dark appearance: a GTK_THEME
// variant ":dark", else gtk-application-prefer-dark-theme in the user's
// GTK 3 settings. False when neither says so.
bool isDarkAppTheme();

} // namespace Halvorn

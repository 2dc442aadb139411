#pragma once

// The error of a file-system operation: a code in the generic or the system
// category and a UTF-8 message (often empty). On this platform the system
// category holds errno values, so code.message() reads right.

#include "platform/files/expected.h"

#include <string>
#include <string_view>
#include <system_error>

namespace Halvorn::FS {

struct IOError
{
    std::error_code code {0, std::system_category()};
    std::string message;

    // The message when there is one, else the text of the code.
    std::string text() const;
};

template <class T>
using Expected = Halvorn::Core::Expected<T, IOError>;

// Code 1 in the generic category with one of the library's fixed messages.
IOError libraryError(std::string_view message);
inline constexpr std::string_view kNoFilesystemMessage = "no filesystem registered to handle URI";
inline constexpr std::string_view kNoMonitorMessage = "no monitor available";
inline constexpr std::string_view kUnableToOpenMessage = "unable to open file";

// The calling thread's errno in the system category, empty message.
IOError errorFromLastError();
IOError errorFromErrno(int errnoValue);

// A failure of a standard file-system call, with the text
// "operation: system message: "path"" (and ", "second"" for two paths).
IOError errorFromFilesystem(std::error_code code, std::string_view operation, std::string_view path1,
                            std::string_view path2 = {});

} // namespace Halvorn::FS

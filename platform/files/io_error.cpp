#include "platform/files/io_error.h"

#include <cerrno>

namespace Halvorn::FS {

std::string IOError::text() const
{
    return message.empty() ? code.message() : message;
}

IOError libraryError(std::string_view message)
{
    return IOError {std::error_code(1, std::generic_category()), std::string(message)};
}

IOError errorFromErrno(int errnoValue)
{
    return IOError {std::error_code(errnoValue, std::system_category()), {}};
}

IOError errorFromLastError()
{
    return errorFromErrno(errno);
}

IOError errorFromFilesystem(std::error_code code, std::string_view operation, std::string_view path1,
                            std::string_view path2)
{
    std::string text(operation);
    text += ": ";
    text += code.message();
    text += ": \"";
    text += path1;
    text += '"';
    if (!path2.empty()) {
        text += ", \"";
        text += path2;
        text += '"';
    }
    return IOError {code, std::move(text)};
}

} // namespace Halvorn::FS

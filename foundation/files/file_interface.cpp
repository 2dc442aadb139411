#include "foundation/files/file_interface.h"

QString FileNameOf(const IFile* file)
{
    return file ? file->name() : QStringLiteral("No File");
}
